// The one-line preview of a message with its faces as small pictures and
// the search text in red, and the highlight flags it draws from.
#include <unicode/uchar.h>

#include "Conv/render/face_tokens.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"

namespace conv {

namespace {

// Both the height of the preview line and the side of each square face picture, in the same units
// as the label widths.
constexpr double kPreviewLine = 20;
constexpr double kPreviewFontSize = 14;

// Lowers one UTF-16 unit at a time, so the result has as many units as the input and a position
// found in it is valid in the original. Surrogate halves map to themselves, so characters stored
// as pairs keep their case.
std::u16string previewLowered(std::u16string_view text) {
  std::u16string out(text);
  for (auto& unit : out) unit = static_cast<char16_t>(u_tolower(unit));
  return out;
}

}  // namespace

// A logo whose path is empty or whose file gives no image falls through to the bundled picture, as
// does an empty logo name. Any nonzero sex value picks "male.png".
platform::ui::ImagePtr MessageView::getEmpLogo(int32_t empId, const std::string& empLogo, int32_t empSex) {
  if (!empLogo.empty()) {
    const std::string path = StringUtil::getLogoFilePathByAndLogo(std::to_string(empId), empLogo);
    if (auto image = path.empty() ? nullptr : platform::ui::Image::fromFile(path)) return image;
  }
  return platform::ui::Image::pictureNamed(empSex != 0 ? "male.png" : "female.png");
}

platform::ui::ImagePtr MessageView::getEmpLogo(const ConvRecord& record) {
  return getEmpLogo(record.emp_id.get(), record.emp_logo.get(), record.emp_sex.get());
}

platform::ui::ImagePtr MessageView::getEmpLogo(const Emp& emp) {
  return getEmpLogo(emp.emp_id(), emp.emp_logo(), emp.emp_sex);
}

platform::ui::ImagePtr MessageView::resizeImageWithCapInsets(platform::ui::EdgeInsets insets,
                                                             const platform::ui::ImagePtr& image) {
  return image ? image->resizableImageWithCapInsets(insets) : nullptr;
}

// Hands out one shared view and resets its flag and width on each call. With flag 0 getColorArray
// gives no flags, so a caller who wants red matches must set the flag after this call. The search
// text is not reset.
MessageView& MessageView::getLastMessageView() {
  static MessageView view;
  view.setViewFlag(0);
  view.setMax_width(200);
  return view;
}

// Returns a copy made under the lock, so a later setSearchStr cannot change the string a caller is
// reading.
std::string MessageView::searchStr() const {
  std::lock_guard lock(search_mutex_);
  return search_str_;
}

void MessageView::setSearchStr(std::string text) {
  std::lock_guard lock(search_mutex_);
  search_str_ = std::move(text);
}

// Gives one flag per UTF-16 unit of the run, or nullopt when highlighting is off. Matches ignore
// case and do not overlap: the run "Abcab" with search "AB" gives 1, 1, 0, 1, 1.
std::optional<std::vector<std::string>> MessageView::getColorArray(std::string_view run) const {
  const std::string search = searchStr();
  // An empty search must leave here, since an empty needle would match at the same place forever
  // in the loop below.
  if (viewFlag() == 0 || search.empty()) return std::nullopt;
  const std::u16string text = previewLowered(platform::ui::toUtf16(run));
  const std::u16string needle = previewLowered(platform::ui::toUtf16(search));
  std::vector<std::string> flags(text.size(), "0");
  for (size_t at = text.find(needle); at != std::u16string::npos; at = text.find(needle, at + needle.size())) {
    for (size_t i = at; i < at + needle.size(); ++i) flags[i] = "1";
  }
  return flags;
}

std::shared_ptr<platform::ui::View> MessageView::lastRecord(std::string_view text) const {
  using platform::ui::Rect;
  auto line = std::make_shared<platform::ui::View>(Rect(0, 0, 0, kPreviewLine));
  const double limit = max_width();
  const platform::ui::Font font = platform::ui::Font::systemFont(kPreviewFontSize);
  const auto& measurer = platform::ui::TextMeasurer::current();
  std::vector<std::string> runs;
  getImageRange(text, runs);
  double x = 0;
  for (const auto& run : runs) {
    if (isFaceRun(run)) {
      // A face that would cross the limit ends the whole line: with limit 200 and x at 185, the
      // face would reach 205.
      if (x + kPreviewLine > limit) break;
      const std::string picture = facePictureName(faceCodeOfRun(run));
      auto face = std::make_shared<platform::ui::ImageView>(Rect(x, 0, kPreviewLine, kPreviewLine));
      // A face without a picture name keeps its empty view and still takes its 20 points of width.
      if (!picture.empty()) face->image = renderServices().bundleImage(picture);
      line->addSubview(face);
      x += kPreviewLine;
      continue;
    }
    const auto flags = getColorArray(run);
    const std::u16string units = platform::ui::toUtf16(run);
    size_t i = 0;
    for (size_t n = 1; i < units.size(); i += n) {
      // The two halves of a surrogate pair are one character on screen.
      n = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() ? 2 : 1;
      const std::u16string unit = units.substr(i, n);
      const auto size = measurer.sizeOfLine(platform::ui::toUtf8(unit), font);
      if (x + size.width > limit) break;
      // Centres the character in the line: a height of 17 puts it at y = 1.5.
      auto label = std::make_shared<platform::ui::Label>(
          Rect(x, (kPreviewLine - size.height) / 2, size.width, size.height));
      label->text = platform::ui::toUtf8(unit);
      label->font = font;
      label->backgroundColor = platform::ui::Color::clear();
      // Both halves of a pair share one label, and the flag of the first half decides its colour.
      if (flags && (*flags)[i] == "1") label->textColor = platform::ui::Color::rgb255(255, 0, 0);
      line->addSubview(label);
      x += size.width;
    }
  }
  // The line was made with zero width; it now gets the width its views really take.
  line->setFrame(Rect(0, 0, x, kPreviewLine));
  return line;
}

}  // namespace conv
