// The bar over a new group's chat that offers to name the group: it shows
// on the first visit after the group was made (unless the receipt banner
// takes its place) and opens the rename screen. The part owns the bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class Button;
}  // namespace platform::ui

namespace conv {

class ChatHost;

class ChatGroupNameBar {
 public:
  // What the bar asks of the screen beyond the host.
  struct Screen {
    // The group's name as the title bar shows it.
    std::function<std::string()> title;
    std::function<int32_t()> lastMsgId;
    // Whether the receipt banner shows where the bar would.
    std::function<bool()> receiptBannerShown;
    // The group's new name after a rename on the device; the title shows it
    // when the chat appears again.
    std::function<void(const std::string&)> renamed;
  };
  ChatGroupNameBar(ChatHost& host, Screen screen);
  ~ChatGroupNameBar();

  // The bar (hidden) at the top of the screen's view.
  void build();
  platform::ui::Button* button() const { return modifyGroupNameButton_.get(); }
  // Shown for a group whose name was not changed since it was made.
  void showModifyGroupNameButton();
  // The same, unless the receipt banner shows.
  void displayModifyGroupNameButton();
  void hideModifyGroupNameButton();
  // The bar's tap: the rename screen of the group.
  void openModifyGroupNameVC();

 private:
  ChatHost& host_;
  Screen screen_;
  std::shared_ptr<platform::ui::Button> modifyGroupNameButton_;
};

}  // namespace conv
