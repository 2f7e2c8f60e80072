// The meeting-room home: scan a room's code to see its day or to check in,
// check out of a running meeting, open one's own bookings (with a count
// badge), the exact search form, and the rooms still free today by shaking
// the phone.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "hybrid/scan/qz_scan_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/motion_event.h"
#include "shell/qz_view_controller.h"

class QZMeetingViewController : public QZViewController,
                                public QZNetworkDelegate,
                                public QRScanDelegate,
                                public QZWaitingViewDelegate,
                                public platform::ui::MotionResponder {
 public:
  // Messages of the home last this long (the warnings of the other pages two seconds).
  static constexpr double kMessageSeconds = 1.5;
  static constexpr double kShakeMessageSeconds = 1.0;

  QZMeetingViewController(const std::string& url = "vivuruza://QZMeetingViewController",
                          const shell::Query& query = std::nullopt);
  ~QZMeetingViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The bottom bar and the navigation bar's search button.
  void showSweepView();
  void meetingSing();
  void myBooking();
  void exactSearching();
  void clickImageView();
  void motionBeganWithEvent(platform::ui::EventSubtype motion, const platform::ui::Event& event) override;

  void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object, const std::string& type) override;
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override;
  void networkFailedInPasswordWithType(const std::string& type) override;
  void qrScanControllerDidScanResult(QZScanViewController& screen, const std::string& text) override;
  void qrScanControllerDidCancel(QZScanViewController& screen) override;
  void cancleActive() override;

  // The badge of the "我的预定" button; nothing for 0.
  void addInfomationToMyBook(int count);
  // The first booking whose meeting runs (it is checked out, not checked in).
  std::optional<nlohmann::json> canBeSignIn() const;
  void alertCantUseCamera();

  std::unique_ptr<QZNetwork> netCore;
  std::shared_ptr<QZWaitingView> waitingView;
  bool canShark = false;
  bool isHaveImageView = false;
  std::shared_ptr<platform::ui::ImageView> imageView;
  bool goBooking = false;
  bool goSignOut = false;
  bool fetchBookingNum = false;
  bool isCheckIn = false;
  std::string checkInResult;
  nlohmann::json myBookingArr = nlohmann::json::array();
  nlohmann::json currentBookingInfo = nlohmann::json::object();
  std::shared_ptr<platform::ui::ImageView> myBookingIndicator;
  std::shared_ptr<QZScanViewController> scanVC;

  // The bottom bar's buttons and the search button (tests, console).
  std::shared_ptr<platform::ui::Button> sweepButton, signButton, bookingButton, searchButton;

 private:
  void showWaiting();
  void hideWaiting();
  // A text alone over the key window for the given time.
  void showMessage(const std::string& text, double seconds = kMessageSeconds);
  // Pushes the screen on the page's navigator, animated, unless a screen of
  // its class is the visible one already.
  template <typename T>
  bool isVisible() const;
  void push(const std::shared_ptr<platform::ui::ViewController>& screen, bool animated = true);
  void popScanner();
  bool openScanner(const std::string& prompt, const std::string& description);
  void bookingsArrived(const nlohmann::json& bookings);
  void checkInBookingsArrived(const nlohmann::json& bookings);
  void openSignOut();
  void shakeAnswer(const nlohmann::json& body);
  void roomDetailAnswer(const nlohmann::json& body);
  void searchCaseAnswer(const nlohmann::json& body);
  void checkInAnswer(const std::optional<nlohmann::json>& body);
  platform::ui::Window* keyWindow() const;
};
