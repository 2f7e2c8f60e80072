// The emoticon board of the chat's input bar: 140 slots in board order, 32
// a page, the last slot of each of the first four pages the delete key
// "sc"; what the delete key does to the input text; and the chat's board
// itself (conv::ChatEmoticons).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"

namespace platform::ui {
class PageControl;
class View;
}  // namespace platform::ui

namespace conv {

class ChatHost;

constexpr size_t kBoardSlots = 140;
constexpr size_t kBoardSlotsPerPage = 32;
constexpr size_t kBoardColumns = 8;
constexpr size_t kBoardRowsPerPage = 4;

// The codes in board order, "sc" in the delete slots.
const std::vector<std::string>& boardCodes();
// Whether the slot (its tag) is a delete key: 31, 63, 95, 127.
bool isDeleteSlot(size_t slot);
// The text after the delete key: a whole "[/code]" token when the text ends
// in one of a board code, else its last character (never half of one).
std::string deleteFromEnd(const std::string& text);


// The emoticon board under the chat's input bar: its pages of emoticon
// keys with the page control below them, the key's tap typed into the
// input, and whether the keyboard went down to make way for a board (the
// bar then stays where the board put it). The part owns the board, its
// page control and that flag.
class ChatEmoticons : private platform::ui::ScrollViewDelegate {
 public:
  explicit ChatEmoticons(ChatHost& host);
  ~ChatEmoticons() override;

  // The page control goes into the bar below the view given (the send
  // key, which overlaps it), the board on top of the bar's views.
  void build(platform::ui::View& bar, const platform::ui::View* below);
  platform::ui::ScrollView* board() const { return faceScrollview_.get(); }
  platform::ui::PageControl* pageControl() const { return pageControl_.get(); }
  // The board's keys anew, on its first page.
  void updateScrollview();
  // A key of the board tapped: its code at the end of the input (wherever
  // the cursor stands), or, for a delete key, the input's last emoticon or
  // character gone.
  void choosefacePic(size_t slot);
  // A board or panel comes up: a keyboard that shows goes down for it.
  void keyboardGivesWay();
  // Whether the keyboard went down for a board or panel since last asked.
  bool takeKeyboardGaveWay();

 private:
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scroll) override;

  ChatHost& host_;
  std::shared_ptr<platform::ui::ScrollView> faceScrollview_;
  std::shared_ptr<platform::ui::PageControl> pageControl_;
  bool isEmtiom_ = false;
};

}  // namespace conv
