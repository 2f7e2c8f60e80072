// Emoticons (faces) inside message texts. A face is written as "[/", its
// code and "]"; a body is cut into an ordered list of text runs and face runs,
// and every screen that draws, measures or flattens message text works on
// those runs. MessageView is the shared object that owns the two token
// operations; its drawing operations come with the message views.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

class ConvRecord;
class Emp;

namespace platform::ui {
class View;
}

namespace conv {

// The codes the emoticon picker offers, in picker order.
constexpr size_t kFaceCodeCount = 136;
std::span<const std::string_view> faceCodes();

// The picker's pages: 32 cells each; the first four hold 31 faces and, in the
// last cell, the delete key; the fifth holds the last 12 faces.
constexpr size_t kFacePageCells = 32;
constexpr size_t kFacePageCount = 5;
// The face codes of one page (0-based); empty past the last page.
std::vector<std::string_view> facePage(size_t page);
// Whether the page ends with the delete key (shown with the picture of
// kDeleteKeyCode, which is never inserted).
bool facePageHasDeleteKey(size_t page);
inline constexpr std::string_view kDeleteKeyCode = "sc";

// "[/code]".
std::string faceToken(std::string_view code);
// A run is a face run when it begins with "[/" and ends with "]".
bool isFaceRun(std::string_view run);
// The characters between a face run's first two and its last character.
std::string_view faceCodeOfRun(std::string_view run);

// Face codes name resource files, and a received message can carry any
// code: only ASCII letters, digits and "_" are allowed (the empty code too).
bool isSafeFaceCode(std::string_view code);
// The picture file of a face: "rtx_face_<rest>.gif" for a code that begins
// with "r_", else "face_<code>.png". Empty for a code that is not safe: that
// face keeps its place and shows nothing.
std::string facePictureName(std::string_view code);

// The plain-text stand-in for every face.
inline constexpr std::string_view kFacePlainText = "[表情]";

class MessageView {
 public:
  // The one shared instance, made on first use. This one turns search
  // highlighting on for previews and gives them 180 points.
  static MessageView& getMessageView();
  // The same instance, highlighting off and 200 points for previews.
  static MessageView& getLastMessageView();

  int viewFlag() const { return view_flag_.load(); }
  void setViewFlag(int flag) { view_flag_ = flag; }
  int max_width() const { return max_width_.load(); }
  void setMax_width(int width) { max_width_ = width; }
  std::string searchStr() const;
  void setSearchStr(std::string text);

  // One "0" or "1" per UTF-16 unit of the text run: "1" inside a match of
  // searchStr, ignoring case, matches not overlapping. None while
  // highlighting is off or there is no search text.
  std::optional<std::vector<std::string>> getColorArray(std::string_view run) const;
  // The text on one line 20 points high: faces as 20-point pictures, text
  // one 14-point unit at a time, matches in red. What does not fit in
  // max_width is left out (the rest of a text run; every run after a face).
  std::shared_ptr<::platform::ui::View> lastRecord(std::string_view text) const;
  std::shared_ptr<::platform::ui::View> bubbleViewFrom(std::string_view text, bool /*unused*/) const {
    return lastRecord(text);
  }

  // The sender's head picture: the stored logo file of the employee id and
  // logo, else, without a logo or when its file does not load, the picture
  // of the sex ("male.png" for a non-zero sex, else "female.png").
  static ::platform::ui::ImagePtr getEmpLogo(int32_t empId, const std::string& empLogo, int32_t empSex);
  static ::platform::ui::ImagePtr getEmpLogo(const ConvRecord& record);
  static ::platform::ui::ImagePtr getEmpLogo(const Emp& emp);
  // The image made stretchable with the cap insets (top, left, bottom,
  // right); none for none.
  static ::platform::ui::ImagePtr resizeImageWithCapInsets(::platform::ui::EdgeInsets insets,
                                                            const ::platform::ui::ImagePtr& image);

  // Appends the runs of the text, in order. An empty text appends nothing
  // (a user sees nothing there either).
  void getImageRange(std::string_view text, std::vector<std::string>& runs) const;
  // The text with every face run replaced by "[表情]".
  std::string replaceFaceStrWithText(std::string_view text) const;

 private:
  MessageView() = default;

  std::atomic<int> view_flag_{0};
  std::atomic<int> max_width_{0};
  mutable std::mutex search_mutex_;
  std::string search_str_;
};

}  // namespace conv
