// The system's text-message composer. Whether the system has one and
// whether the device can send texts are fed by a test or the console; a
// sent message is recorded. "发送" sends, "取消" drops the message; the
// delegate hears the result and closes it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace platform::ui {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& composer,
                                                               MessageComposeResult result) = 0;
};

struct SentMessage {
  std::vector<std::string> recipients;
};

class MessageComposeViewController : public ViewController {
 public:
  struct Modes {
    bool available = true;  // the system has the composer
    bool canSendText = true;  // the device has a text-message service
  };
  static Modes& modes();
  static bool isAvailable() { return modes().available; }
  static bool canSendText() { return modes().canSendText; }
  static std::vector<SentMessage>& sentMessages();
  static void reset();

  MessageComposeViewControllerDelegate* messageComposeDelegate = nullptr;  // not owned
  void setRecipients(std::vector<std::string> to) { to_ = std::move(to); }
  const std::vector<std::string>& recipients() const { return to_; }

  void viewDidLoad() override;
  void send();
  void cancel();

 private:
  std::vector<std::string> to_;
};

}  // namespace platform::ui
