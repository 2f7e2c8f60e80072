/*
 * Lays out a compose screen whose two actions lead to send and cancel, each of which tells the
 * delegate its result. The modes and the sent messages are static, shared by all composers, until
 * reset.
 */
#include "platform/ui/message_compose_view_controller.h"

#include "platform/ui/compose_screen.h"

namespace platform::ui {

MessageComposeViewController::Modes& MessageComposeViewController::modes() {
  static Modes m;  // main thread only, like the composer
  return m;
}

std::vector<SentMessage>& MessageComposeViewController::sentMessages() {
  static std::vector<SentMessage> sent;
  return sent;
}

void MessageComposeViewController::reset() {
  modes() = Modes{};
  sentMessages().clear();
}

void MessageComposeViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  layOutComposeScreen(*this, "新信息", to_, [this] { cancel(); }, [this] { send(); });
}

void MessageComposeViewController::send() {
  // Recorded with or without a delegate, and before the delegate is told, so it already finds the
  // message in the list.
  sentMessages().push_back(SentMessage{to_});
  if (messageComposeDelegate) {
    messageComposeDelegate->messageComposeViewControllerDidFinishWithResult(*this, MessageComposeResult::Sent);
  }
}

void MessageComposeViewController::cancel() {
  if (messageComposeDelegate) {
    messageComposeDelegate->messageComposeViewControllerDidFinishWithResult(*this, MessageComposeResult::Cancelled);
  }
}

}  // namespace platform::ui
