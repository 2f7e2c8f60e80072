// The chat screen as the small interfaces of Conv/chat_opener.h, which the
// screens that open or poke a chat use instead of its header, and as the
// forwarding other screens forward into.
#include "Conv/talk_session_view_controller.h"

#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat_opener.h"
#include "platform/notification_center.h"

namespace {
constexpr const char* kChatHandedOver = "BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE";
}  // namespace

std::shared_ptr<conv::ChatInputSink> conv::chatInputSink() { return talkSessionViewController::getTalkSession(); }

std::shared_ptr<conv::PortalChat> conv::portalChat() { return talkSessionViewController::getTalkSession(); }

std::shared_ptr<conv::OpenableChat> conv::makeChat() { return std::make_shared<talkSessionViewController>(); }

conv::OpenableChat* conv::asChat(platform::ui::ViewController* screen) {
  return dynamic_cast<talkSessionViewController*>(screen);
}

conv::ChatControls* conv::chatControlsOf(platform::ui::ViewController* screen) {
  return dynamic_cast<talkSessionViewController*>(screen);
}

void conv::handOverChat(OpenableChat& chat) {
  // The notice carries the chat screen itself, as its observers read it.
  platform::NotificationCenter::defaultCenter().post(
      kChatHandedOver, std::dynamic_pointer_cast<talkSessionViewController>(chat.page()));
}

std::shared_ptr<platform::ui::ViewController> conv::handedOverChat(const platform::Notification& note) {
  const auto* chat = std::any_cast<std::shared_ptr<talkSessionViewController>>(&note.object);
  if (!chat || !*chat) return nullptr;
  return *chat;
}

void talkSessionViewController::appendToInput(const std::string& text) {
  if (!bar_.messageTextField) return;
  bar_.messageTextField->setText(bar_.messageTextField->text() + text);
}

void talkSessionViewController::takeDraft(const std::string& convId, const std::string& text) {
  if (!bar_.messageTextField || convId_ != convId) return;
  bar_.messageTextField->setText(text);
  textViewDidChange(*bar_.messageTextField);
}

conv::ChatForwarding& conv::chatForwarding() { return talkSessionViewController::getTalkSession()->forwarding(); }
