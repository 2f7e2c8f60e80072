// The chat's input bar: its views (the bar, the text input, the
// hold-to-talk button and the three toggles beside the input: voice,
// emoticon board, add panel, and the send button) and their layout.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/run_loop.h"

namespace platform::ui {
class Button;
class View;
}  // namespace platform::ui

namespace conv {
class InputTextView;

struct ChatInputBar {
  std::shared_ptr<platform::ui::View> footerView;
  std::shared_ptr<platform::ui::View> subfooterView;
  std::shared_ptr<platform::ui::Button> talkButton;
  std::shared_ptr<InputTextView> messageTextField;
  std::shared_ptr<platform::ui::Button> pressButton;
  std::shared_ptr<platform::ui::Button> iconButton;
  std::shared_ptr<platform::ui::Button> picButton;
  std::shared_ptr<platform::ui::Button> sendButton;
  double messageTextFieldX = 10;
  double messageTextFieldWidth = 220;
  // The input's length in UTF-16 units.
  int32_t messageLen = 0;
  // The bar follows the keyboard a moment after it moves.
  platform::Cancelable keyboardMove;
};

}  // namespace conv
