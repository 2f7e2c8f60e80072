// The meeting-room home and the pages it opens, against the test portal's
// meeting-room book: a window whose root is the page router, the manual
// clock at the real time (the book lays its demo bookings out around the
// server's clock), the meeting-room client logged in as the book's demo
// user, and the device stand-ins (camera, shake, sounds) back to a fresh
// phone.
#pragma once

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NetWorks/meeting/qz_network.h"
#include "NetWorks/portal_context.h"
#include "office/meeting/qz_meeting_view_controller.h"
#include "office/office_pages.h"
#include "platform/run_loop.h"
#include "platform/system_sounds.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/motion_event.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"
#include "portal-server/portal_server.h"
#include "shell/app_delegate.h"
#include "shell/portal_config.h"
#include "shell/rez_account.h"
#include "shell/shell_portal_context.h"
#include "shell/sdk_navigation_controller.h"
#include "support/screen_fixture.h"

namespace roomshome {

// Where the client reaches the book and who it logs in as.
class RoomsHomeContext : public networks::MeetingRoomContext {
 public:
  std::string serverBase(int type) override { return type == 3 ? base : ""; }
  std::string loginName() override { return "demo"; }
  std::optional<std::string> encryptedPassword() override { return passwd; }
  std::string base;
  // What goes as "passwd": the book takes any encrypted text but the clear
  // password; with none it answers without a session id.
  std::string passwd = "RSA-ENCRYPTED-PASSWORD";
};

inline std::filesystem::path roomCodePicture(const std::string& code) {
  return std::filesystem::path(ORVIX_RESOURCES_DIR) / ".." / "tools" / "portal-server" / "fixtures" / "meeting" /
         (code + ".png");
}

class RoomsHomeFixture : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    clock->setWallMillis(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count());
    platform::ui::CaptureDevice::reset();
    platform::ui::MotionEvents::reset();
    platform::SystemSounds::shared().reset();
    ASSERT_GT(server.start(), 0);
    server.setLoginPassword("demo", "demo");
    context = std::make_shared<RoomsHomeContext>();
    context->base = server.baseUrl() + "/mobileOffice_if_v1_2/meeting/";
    office::installOfficePages();
    AppDelegate app;
    app.mappingQZControllers();
    app.mappingOAControllers();
    networks::MeetingRoomContext::install(context);
    router = SDKNavigationController::initWithRootViewController(
        std::make_shared<SDKViewController>("vivuruza://Root", std::nullopt));
    window().setRootViewController(router);
    settle();
  }
  void TearDown() override {
    router->popToRootViewControllerAnimated(false);
    settle();
    window().setRootViewController(nullptr);
    router.reset();
    settle();
    // The shell's singletons and the contexts they installed go too, so the
    // next suite starts from the process as it found it.
    REZAAccountManager::releaseInstance();
    REZAConfigManager::releaseInstance();
    networks::PortalContext::install(nullptr);
    shell::uninstallPortalReceivers();
    platform::ui::CaptureDevice::reset();
    platform::ui::ImagePickerController::setCameraImageFile({});
    platform::ui::MotionEvents::reset();
    server.stop();
    ScreenFixture::TearDown();
  }

  // The home opened by its page address, with its first badge answer in.
  QZMeetingViewController* openHome() {
    const size_t before = requestsTo("myBooking");
    router->openURLWithQueryAnimate("vivuruza://QZMeetingViewController", std::nullopt, false);
    auto* home = dynamic_cast<QZMeetingViewController*>(router->topViewController());
    EXPECT_NE(home, nullptr);
    EXPECT_TRUE(waitFor([&] { return requestsTo("myBooking") > before && home && home->netCore->queue.empty(); }));
    return home;
  }
  // The guide of a first visit tapped away.
  QZMeetingViewController* openHomeWithoutGuide() {
    QZMeetingViewController* home = openHome();
    if (home && home->imageView) tap(*home->imageView);
    return home;
  }

  // Serves the main loop until the condition holds (10 s of real time at most).
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    settle();
    return true;
  }
  // Until the page's client has no request left.
  bool answered(QZNetwork& client) {
    return waitFor([&] { return client.queue.empty(); });
  }
  // The camera sees the room's door code until the scanner reads it.
  // (What the console's `camera FILE` does: the phone then has a camera.)
  void showCameraRoom(const std::string& code) {
    ASSERT_TRUE(platform::ui::CaptureDevice::setFrameSource(roomCodePicture(code))) << code;
    platform::ui::ImagePickerController::setCameraImageFile(roomCodePicture(code));
  }
  // A finger on the overlay's cancel button, where it lies over the box.
  bool tapCancel(QZWaitingView& overlay) {
    platform::ui::Button& b = overlay.cancelButton();
    const platform::ui::View& box = *b.superview();
    const platform::ui::Rect r = b.convertRectToView(b.bounds(), nullptr);
    const platform::ui::Rect o = box.convertRectToView(box.bounds(), nullptr);
    const bool ok = window().tap({(std::max(r.minX(), o.minX()) + std::min(r.maxX(), o.maxX())) / 2,
                                  (std::max(r.minY(), o.minY()) + std::min(r.maxY(), o.maxY())) / 2});
    settle();
    return ok;
  }
  // Lets the scanner see frames.
  void runCamera() {
    for (int i = 0; i < 40; ++i) advance(std::chrono::milliseconds(20));
  }
  void shake() {
    platform::ui::MotionEvents::shake();
    settle();
  }

  // The texts of the overlays shown over the window now.
  std::vector<std::string> messages() {
    std::vector<std::string> found;
    std::function<void(platform::ui::View&)> walk = [&](platform::ui::View& v) {
      if (auto* hud = dynamic_cast<platform::ui::ProgressHUD*>(&v); hud && hud->isShown()) {
        found.push_back(hud->labelText);
      }
      for (const auto& sub : v.subviews()) walk(*sub);
    };
    walk(window());
    return found;
  }
  bool showsMessage(const std::string& text) {
    for (const auto& m : messages()) {
      if (m == text) return true;
    }
    return false;
  }
  // Lets the messages go (they last two seconds at most).
  void letMessagesGo() {
    for (int i = 0; i < 30; ++i) advance(std::chrono::milliseconds(100));
    settle();
  }
  bool waitingShown(QZWaitingView* overlay) { return overlay && overlay->superview() == &window(); }

  size_t requestsTo(const std::string& operation) const {
    size_t n = 0;
    for (const auto& r : server.requests()) {
      if (r.path == "/mobileOffice_if_v1_2/meeting/" + operation) ++n;
    }
    return n;
  }
  // The book's answer to a direct request of the demo user (read without a screen).
  nlohmann::json bookAnswer(const std::string& operation) {
    struct Recorder : QZNetworkDelegate {
      void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& o, const std::string&) override {
        answer = o.value_or(nlohmann::json());
        done = true;
      }
      void networkFailedWithErrorCodeAndType(int64_t, const std::string&) override { done = true; }
      nlohmann::json answer;
      bool done = false;
    } recorder;
    QZNetwork client;
    client.delegate = &recorder;
    if (operation == "myBooking") client.fetchMyBookingInfo();
    EXPECT_TRUE(waitFor([&] { return recorder.done; }));
    return recorder.answer;
  }
  platform::ui::ViewController* top() const { return router->topViewController(); }
  static std::string alertTitle() {
    auto* alert = dynamic_cast<platform::ui::AlertView*>(platform::ui::ModalPanel::frontPanel().get());
    return alert ? alert->title : "";
  }


 public:  // the tables of cases arrange them
  portalserver::PortalServer server;
  std::shared_ptr<RoomsHomeContext> context;
  std::shared_ptr<SDKNavigationController> router;
};

}  // namespace roomshome
