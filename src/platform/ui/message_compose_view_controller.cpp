#include "platform/ui/message_compose_view_controller.h"

#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"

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
  setTitle("新信息");
  view()->backgroundColor = Color::white();
  navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle("取消", BarButtonItemStyle::Plain, [this](BarButtonItem&) { cancel(); })};
  navigationItem().rightBarButtonItems = {
      BarButtonItem::withTitle("发送", BarButtonItemStyle::Done, [this](BarButtonItem&) { send(); })};
  std::string to;
  for (const std::string& r : to_) to += (to.empty() ? "" : ", ") + r;
  auto label = std::make_shared<Label>(Rect(15, 20, view()->bounds().width() - 30, 30));
  label->text = "收件人: " + to;
  label->font = Font::systemFont(16);
  view()->addSubview(label);
}

void MessageComposeViewController::send() {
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
