// The chat's receipt mode: a conversation in receipt mode sends its next
// message as a receipt message (its receivers are asked for read receipts).
// A banner over the message list shows the mode; a tap on it, or the first
// message handed to the session layer, ends it. The part owns the mode's
// flag and its banner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {
class Button;
}  // namespace platform::ui

namespace conv {

class ChatHost;

class ChatReceiptMode {
 public:
  explicit ChatReceiptMode(ChatHost& host);
  ~ChatReceiptMode();

  // The banner, added to the screen's root view (hidden).
  void build();
  // Told when the banner shows (true) or goes (false): the group-name bar
  // gives way to it.
  std::function<void(bool shown)> onBanner;

  // 1 while the conversation's next message goes as a receipt message.
  int32_t flag() const { return flag_; }
  platform::ui::Button* banner() const { return banner_.get(); }
  // Reads the conversation's stored receipt mode and shows or hides the
  // banner (mass messages have none).
  void initYhby();
  // Ends receipt mode while its banner shows: stores 0 and puts the input
  // bar down.
  void changeConvStatusAction();
  // Leaving the chat ends its receipt mode (stored 0 when the banner shows).
  void leave();

 private:
  ChatHost& host_;
  int32_t flag_ = 0;
  std::shared_ptr<platform::ui::Button> banner_;
};

}  // namespace conv
