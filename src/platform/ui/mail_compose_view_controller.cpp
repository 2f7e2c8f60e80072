/*
 * Lays out a compose screen whose two actions lead to send and cancel, and reports the outcome to
 * the delegate if there is one. The modes and the sent mails are static, shared by all composers,
 * and last until reset.
 */
#include "platform/ui/mail_compose_view_controller.h"

#include "platform/ui/compose_screen.h"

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
  layOutComposeScreen(*this, "新邮件", to_, [this] { cancel(); }, [this] { send(); });
}

void MailComposeViewController::send() {
  MailComposeResult result = MailComposeResult::Failed;
  // A failing send records no mail, yet the delegate is still called, with Failed.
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
