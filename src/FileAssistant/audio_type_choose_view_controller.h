// The small menu that chooses how voice is sent in a chat: clips recorded
// while a button is held, or long voice. Each choice is posted as a
// notification; the chat that observes it switches its input bar.
#pragma once

#include <memory>

#include "platform/ui/view_controller.h"

namespace platform::ui {
class Button;
}

namespace fileassistant {

inline constexpr const char* kShortAudioNotification = "SHORT_AUDIO_NOTIFICATION";
inline constexpr const char* kLongAudioNotification = "LONG_AUDIO_NOTIFICATION";

class audioTypeChooseViewController : public platform::ui::ViewController {
 public:
  void viewDidLoad() override;
  void shortAction();
  void longAction();
  platform::ui::Button* shortButton() const { return short_.get(); }
  platform::ui::Button* longButton() const { return long_.get(); }

 private:
  std::shared_ptr<platform::ui::Button> short_;
  std::shared_ptr<platform::ui::Button> long_;
};

}  // namespace fileassistant
