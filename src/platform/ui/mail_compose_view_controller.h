// The system's mail composer. Whether the system has one at all and
// whether a mail account is set up are fed by a test or the console; a
// sent mail is recorded. "发送" sends (or fails, in the failing mode),
// "取消" drops the mail; the delegate hears the result and closes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace platform::ui {

class MailComposeViewController;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
 public:
  virtual ~MailComposeViewControllerDelegate() = default;
  virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController& composer, MailComposeResult result,
                                                        const std::optional<std::string>& error) = 0;
};

struct SentMail {
  std::vector<std::string> to;
};

class MailComposeViewController : public ViewController {
 public:
  // What the device is fed.
  struct Modes {
    bool available = true;   // the system has the composer
    bool canSendMail = true;  // a mail account is set up
    bool sendingFails = false;
  };
  static Modes& modes();
  static bool isAvailable() { return modes().available; }
  static bool canSendMail() { return modes().canSendMail; }
  static std::vector<SentMail>& sentMails();
  static void reset();

  MailComposeViewControllerDelegate* mailComposeDelegate = nullptr;  // not owned
  void setToRecipients(std::vector<std::string> to) { to_ = std::move(to); }
  const std::vector<std::string>& toRecipients() const { return to_; }

  void viewDidLoad() override;
  void send();
  void cancel();

 private:
  std::vector<std::string> to_;
};

}  // namespace platform::ui
