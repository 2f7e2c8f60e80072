#include "platform/ui/mail_compose_view_controller.h"

#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"

namespace platform::ui {

MailComposeViewController::Modes& MailComposeViewController::modes() {
  static Modes m;  // main thread only, like the composer
  return m;
}

std::vector<SentMail>& MailComposeViewController::sentMails() {
  static std::vector<SentMail> sent;
  return sent;
}

void MailComposeViewController::reset() {
  modes() = Modes{};
  sentMails().clear();
}

void MailComposeViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("新邮件");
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

void MailComposeViewController::send() {
  MailComposeResult result = MailComposeResult::Failed;
  if (!modes().sendingFails) {
    sentMails().push_back(SentMail{to_});
    result = MailComposeResult::Sent;
  }
  if (mailComposeDelegate) mailComposeDelegate->mailComposeControllerDidFinishWithResult(*this, result, std::nullopt);
}

void MailComposeViewController::cancel() {
  if (mailComposeDelegate)
    mailComposeDelegate->mailComposeControllerDidFinishWithResult(*this, MailComposeResult::Cancelled, std::nullopt);
}

}  // namespace platform::ui
