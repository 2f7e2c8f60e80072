// A complaint about a booking of a meeting room: one text of up to 1,000
// characters, sent to the meeting-room server. The text stays until the
// server took it, so a failure can be sent again.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "shell/qz_view_controller.h"

class QZComplaintViewController : public QZViewController,
                                  public QZNetworkDelegate,
                                  public QZWaitingViewDelegate,
                                  public platform::ui::TextViewDelegate {
 public:
  // Lengths count UTF-16 units, as the server's form does.
  static constexpr size_t kMaxLength = 1000;
  static constexpr double kPopDelaySeconds = 1.7;

  QZComplaintViewController(const std::string& url = "vivuruza://QZComplaintViewController",
                            const shell::Query& query = {});
  ~QZComplaintViewController() override;
  // The booking complained about and its room (a text or a number, sent
  // as its text).
  static std::shared_ptr<QZComplaintViewController> initWithBookingIdWithRoomId(const std::string& bookingId,
                                                                               const nlohmann::json& roomId);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void submitAction();

  void textViewDidBeginEditing(platform::ui::TextView&) override;
  void textViewDidEndEditing(platform::ui::TextView&) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView&, platform::ui::TextRange range,
                                                      const std::string& text) override;

  void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                        const std::string& type) override;
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override;
  void networkFailedInPasswordWithType(const std::string& type) override;
  void cancleActive() override;

  std::string bookingId;
  nlohmann::json roomId;
  std::unique_ptr<QZNetwork> netCore;
  std::shared_ptr<QZWaitingView> waitingView;
  std::shared_ptr<platform::ui::TextView> complaintTextView;
  std::shared_ptr<platform::ui::Label> placeholderLabel;
  std::shared_ptr<platform::ui::Button> submitButton;

 private:
  void hideWaiting();
  void updatePlaceholder();
};
