// The meeting running in a booked room: its room, time and subject, and the
// slider that checks the user out of the room.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "office/meeting/qz_silde_view.h"
#include "shell/qz_view_controller.h"

class QZMeetingSignOutViewController : public QZViewController, public QZNetworkDelegate, public QZSildeViewDelegate {
 public:
  // After a check-out the screen goes back this long after saying so.
  static constexpr double kPopDelaySeconds = 1.2;

  // The booking record may also come as the query's dictionary.
  QZMeetingSignOutViewController(const std::string& url = "vivuruza://QZMeetingSignOutViewController",
                                 const shell::Query& query = std::nullopt);
  ~QZMeetingSignOutViewController() override;
  static std::shared_ptr<QZMeetingSignOutViewController> initWithBookingInfoDict(const nlohmann::json& booking);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void initMeetingTitle();
  void popUpView();

  void QZSildeViewslideToEnd(QZSildeView& slider) override;
  void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object, const std::string& type) override;
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override;
  void networkFailedInPasswordWithType(const std::string& type) override;

  // "09:05-10:30" of a booking, in the device's calendar.
  static std::string spanText(const nlohmann::json& booking);

  nlohmann::json myDict = nlohmann::json::object();
  std::unique_ptr<QZNetwork> _netCore;
  std::shared_ptr<QZSildeView> _slideView;
  // The header's texts (tests, console).
  std::shared_ptr<platform::ui::Label> buildingLabel, roomLabel, timeLabel, subjectLabel;

 private:
  // A check-out is under way: a second slide to the stop sends nothing.
  bool checkingOut_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
