/*
 * Registers console commands that stand in for the phone's hardware, its other applications and
 * the person's hand on pickers. Most commands check their argument, change a shared platform
 * service or the screen in front, and answer false when they cannot act. The lambdas capture
 * nothing, so what must last between commands lives in those services or, for the Wi-Fi login, in
 * function statics. Where an effect may arrive through the main loop, as with rotation, shaking or
 * a network change, the command runs the loop until idle before it returns. The installer also
 * fills the map service with fixed places and one address.
 */
#include "app/console_devices.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/console.h"
#include "app/console_lists.h"
#include "app/console_motion.h"
#include "hybrid/device/wifi_portal_manager.h"
#include "hybrid/hybrid_root_view_controller.h"
#include "platform/checked_numbers.h"
#include "platform/date_format.h"
#include "platform/deployment_settings.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/pickers.h"
#include "platform/ui/preview_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/navigation_controller.h"
#include "platform/carrier.h"
#include "platform/installed_applications.h"
#include "platform/location_services.h"
#include "platform/share_sdks.h"
#include "platform/run_loop.h"
#include "platform/system_sounds.h"
#include "platform/telephone.h"
#include "platform/ui/motion_event.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "session/manager/net_manger.h"
#include "shell/app_delegate.h"

namespace app {
namespace {

const char* objectName(platform::WXMediaMessage::Object o) {
  switch (o) {
    case platform::WXMediaMessage::Object::WebPage:
      return "web page";
    case platform::WXMediaMessage::Object::Music:
      return "music";
    case platform::WXMediaMessage::Object::Image:
      return "image";
    default:
      return "none";
  }
}

// Prints the outcome of "wifi-login". The command itself prints nothing, so these two callbacks
// are the only place where its result shows; std::endl flushes each line at once.
class ConsoleWifiDelegate : public wifiportalManagerDelegate {
 public:
  void wifiportalManagerAuthResult(wifiportalManager&, bool ok) override {
    std::cout << "wifi: portal login " << (ok ? "succeeded" : "failed") << std::endl;
  }
  void wifiportalManagerNetwrokCheckResult(wifiportalManager&, bool open) override {
    std::cout << "wifi: the internet is " << (open ? "open" : "behind a portal") << std::endl;
  }
};

}  // namespace

namespace {
// Searches depth first, in subview order, and returns the first picker met, or nullptr. A hidden
// view ends the search of its whole branch, so a picker inside a hidden container is not found
// even if it is not hidden itself. The pointer is borrowed from the view tree: use it at once and
// do not keep it.
platform::ui::PickerView* consolePickerViewIn(platform::ui::View& v) {
  if (v.hidden) return nullptr;
  if (auto* p = dynamic_cast<platform::ui::PickerView*>(&v)) return p;
  for (auto& sub : v.subviews()) {
    if (auto* p = consolePickerViewIn(*sub)) return p;
  }
  return nullptr;
}

// The same search for a date picker, with the same rule for hidden branches. It is separate from
// consolePickerViewIn() because "date" needs a DatePicker to spin to a time, while "spin" needs
// rows and wheels.
platform::ui::DatePicker* consoleDatePickerIn(platform::ui::View& v) {
  if (v.hidden) return nullptr;
  if (auto* d = dynamic_cast<platform::ui::DatePicker*>(&v)) return d;
  for (const auto& sub : v.subviews()) {
    if (auto* d = consoleDatePickerIn(*sub)) return d;
  }
  return nullptr;
}
}  // namespace

void installDeviceConsoleCommands() {
  // What the console's map service knows: a few places and one address.
  std::vector<platform::PoiInfo> cafes;
  // The places move away from one point in equal steps so that each differs in name, address and
  // position: number 1 is at street number 10 and 39.9097, 116.3985, number 14 at street number
  // 140 and 39.9227, 116.4115.
  for (int i = 1; i <= 14; ++i) {
    cafes.push_back({"咖啡馆 " + std::to_string(i), "长安街 " + std::to_string(i * 10) + " 号",
                     {39.9087 + i * 0.001, 116.3975 + i * 0.001}});
  }
  platform::PoiSearch::setPlaces("咖啡", cafes);
  platform::ReverseGeoCodeResult here;
  here.address = "北京市东城区长安街1号";
  here.addressDetail = {"北京市", "北京市", "东城区", "长安街", "1号"};
  // The same point the cafés above are counted from, so the address and the places belong to one
  // neighbourhood.
  here.location = {39.9087, 116.3975};
  platform::GeoCodeSearch::setAnswer(here);
  Console::addCommand("web", "web PATH|URL (open a page of the portal, such as /web/devices.html, in the page host)",
                      [](platform::ui::ViewController* front, const std::string& arg) {
                        auto* nav = front ? front->navigationController() : nullptr;
                        // The page is pushed, so the screen in front must sit on a navigation
                        // stack; without one, or without an argument, nothing opens.
                        if (!nav || arg.empty()) return false;
                        std::string url = arg;
                        // A leading slash marks a path on the portal. Anything else is handed to
                        // the page host unchanged.
                        if (arg[0] == '/') {
                          const auto& bases = platform::DeploymentSettings::current().portalBaseUrls;
                          auto it = bases.find("production");
                          if (it == bases.end()) return false;
                          std::string base = it->second;
                          // The search starts three characters after the start of "://", so the
                          // two slashes of the scheme are not taken for the path. The base is then
                          // cut to scheme and host: one that ends in "/app" loses that part before
                          // the argument is added. A base without a path gives npos, and substr
                          // keeps it whole.
                          const size_t path = base.find('/', base.find("://") + 3);
                          url = base.substr(0, path) + arg;
                        }
                        nav->pushViewController(std::make_shared<HybridRootViewController>(url), true);
                        return true;
                      });
  Console::addCommand(
      "rotate", "rotate left|right|portrait|upside-down (turn the phone: the screen in front says whether it turns)",
      [](platform::ui::ViewController*, const std::string& arg) {
        using platform::ui::InterfaceOrientation;
        struct Turn {
          const char* name;
          InterfaceOrientation orientation;
          const char* words;
        };
        // One table serves both ways: the typed name finds the orientation to turn to, and the
        // orientation the window ends up with finds the words to print.
        static const Turn turns[] = {{"left", InterfaceOrientation::LandscapeLeft, "landscape left"},
                                     {"right", InterfaceOrientation::LandscapeRight, "landscape right"},
                                     {"portrait", InterfaceOrientation::Portrait, "portrait"},
                                     {"upside-down", InterfaceOrientation::PortraitUpsideDown, "upside down"}};
        platform::ui::Window* window = platform::ui::Application::shared().keyWindow();
        if (!window) return false;
        for (const Turn& turn : turns) {
          if (arg != turn.name) continue;
          window->deviceDidRotateTo(turn.orientation);
          // The loop must run before the orientation is read, so that work the turn has queued is
          // done and the printed answer is the settled one.
          platform::RunLoop::main().runUntilIdle();
          const char* now = "portrait";
          for (const Turn& t : turns) {
            if (t.orientation == window->interfaceOrientation()) now = t.words;
          }
          // The window may keep its old orientation. "rotate left" then prints "the screen is
          // still portrait" instead of "the screen is landscape left", and the command counts as
          // done in both cases.
          const bool turned = window->interfaceOrientation() == turn.orientation;
          std::cout << "the screen is " << (turned ? "" : "still ") << now << "\n";
          std::cout.flush();
          return true;
        }
        return false;
      });
  Console::addCommand("shake", "shake (shake the phone: the screen in front feels it; a vibration it answers with is printed)",
                      [](platform::ui::ViewController*, const std::string&) {
                        // The record of played sounds goes on growing, so its length before the
                        // shake marks where new entries begin: with 3 before and 5 after, only
                        // indexes 3 and 4 are looked at. Older vibrations are not printed again.
                        const size_t before = platform::SystemSounds::shared().played().size();
                        // The screen that became first responder for motions feels it.
                        platform::ui::MotionEvents::shake();
                        // Runs queued work before the record is read a second time, so a vibration
                        // started from the main loop is counted too.
                        platform::RunLoop::main().runUntilIdle();
                        const auto played = platform::SystemSounds::shared().played();
                        for (size_t i = before; i < played.size(); ++i) {
                          if (played[i] == platform::SystemSounds::kVibrate) std::cout << "the phone vibrates\n";
                        }
                        std::cout.flush();
                        return true;
                      });
  Console::addCommand("installed", "installed NAME (an application on the phone: wechat, qq, weibo, baidu, gaode, google)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        // Without a name the command lists what is installed instead of adding to
                        // it.
                        if (arg.empty()) {
                          for (const auto& s : platform::InstalledApplications::shared().installed()) std::cout << s << "\n";
                          return true;
                        }
                        platform::InstalledApplications::shared().install(arg);
                        return true;
                      });
  Console::addCommand("phone", "phone calls|none (the phone part: a device without one dials nothing)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        if (arg != "calls" && arg != "none") return false;
                        platform::Telephone::shared().setCanCall(arg == "calls");
                        return true;
                      });
  Console::addCommand("sim", "sim MCC,MNC|none (puts a SIM of that carrier in, \"460,00\", or takes it out)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        if (arg == "none") {
                          platform::Carrier::shared().setSubscriberCellularProvider(std::nullopt);
                          return true;
                        }
                        const size_t comma = arg.find(',');
                        // Both parts must have text: a comma that is missing, first or last is
                        // refused. "460,00" splits at index 3 into "460" and "00", which stay
                        // text, so leading zeros are kept.
                        if (comma == std::string::npos || comma == 0 || comma + 1 == arg.size()) return false;
                        platform::Carrier::shared().setSubscriberCellularProvider(
                            platform::CarrierCodes{arg.substr(0, comma), arg.substr(comma + 1)});
                        return true;
                      });
  Console::addCommand("openin", "openin NAME (an application that opens files: the file viewer's share menu lists it)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        auto apps = platform::ui::DocumentInteractionController::installedApplications();
                        if (arg.empty()) {
                          for (const auto& a : apps) std::cout << a << "\n";
                          return true;
                        }
                        // The list is a copy. A name already on it is not added twice, and the
                        // change takes effect only when the list is set back below.
                        if (std::find(apps.begin(), apps.end(), arg) == apps.end()) apps.push_back(arg);
                        platform::ui::DocumentInteractionController::setInstalledApplications(apps);
                        return true;
                      });
  Console::addCommand("spin", "spin ROW [WHEEL] (spins the picker in front, on a sheet or the screen, to that row; rows count from 0)",
                      [](platform::ui::ViewController* front, const std::string& arg) {
                        platform::ui::PickerView* picker = nullptr;
                        // A panel in front hides the screen, so it decides alone: if it is not an
                        // action sheet with content, or holds no picker, the command fails rather
                        // than spin a picker behind it.
                        if (auto panel = platform::ui::ModalPanel::frontPanel()) {
                          auto* sheet = dynamic_cast<platform::ui::ActionSheet*>(panel.get());
                          if (sheet && sheet->hasContent()) {
                            picker = consolePickerViewIn(sheet->contentHost(platform::ui::Screen::bounds()));
                          }
                        } else if (front && front->view()) {
                          picker = consolePickerViewIn(*front->view());
                        }
                        int row = -1, wheel = 0;
                        // sscanf answers how many numbers it read. "spin 3" reads one and leaves
                        // the wheel at 0, "spin 3 1" reads two, and an empty argument reads none
                        // and is refused.
                        const int read = std::sscanf(arg.c_str(), "%d %d", &row, &wheel);
                        // The order of the tests matters: the picker is checked before it is used,
                        // and the wheel's range before that wheel is asked for its number of rows.
                        // Rows and wheels count from 0, so a value equal to the count is already
                        // too large.
                        if (!picker || read < 1 || row < 0 || wheel < 0 || wheel >= picker->numberOfComponents() ||
                            row >= picker->numberOfRowsInComponent(wheel)) {
                          return false;
                        }
                        picker->spinToRowInComponent(row, wheel);
                        return true;
                      });
  Console::addCommand("date", "date YYYY-MM-DD [HH:MM] (spins the date picker in front, on a sheet or the screen, to that time)",
                      [](platform::ui::ViewController* front, const std::string& arg) {
                        platform::ui::DatePicker* picker = nullptr;
                        // As for "spin", a panel in front is the only place searched; the screen's
                        // own view is looked at only when there is no panel.
                        if (auto panel = platform::ui::ModalPanel::frontPanel()) {
                          auto* sheet = dynamic_cast<platform::ui::ActionSheet*>(panel.get());
                          if (sheet && sheet->hasContent()) {
                            picker = consoleDatePickerIn(sheet->contentHost(platform::ui::Screen::bounds()));
                          }
                        } else if (front && front->view()) {
                          picker = consoleDatePickerIn(*front->view());
                        }
                        if (!picker) return false;
                        // A day written as YYYY-MM-DD has exactly ten characters, so anything
                        // longer must carry a time and is parsed with the longer pattern.
                        const bool withTime = arg.size() > 10;
                        // The text is read in the picker's own locale and time zone, so the hour
                        // typed is the hour its wheels show, whatever zone the machine runs in.
                        const auto millis = platform::parseDate(arg, withTime ? "yyyy-MM-dd HH:mm" : "yyyy-MM-dd",
                                                                picker->locale, picker->timeZone);
                        if (!millis) return false;
                        // A day alone lands at its noon, well inside it whatever the wheels round to.
                        picker->spinToDate(*millis + (withTime ? 0 : 12 * 3600000LL));
                        return true;
                      });
  Console::addCommand("location", "location LAT,LON|fail (the phone's position fix, or a failure)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        if (arg == "fail") {
                          platform::LocationService::feedFailure();
                          return true;
                        }
                        double lat = 0, lon = 0;
                        // Both numbers must be read, with the comma right after the first:
                        // "39.9,116.4" gives 2, while "39.9 116.4" stops after one and is refused.
                        if (std::sscanf(arg.c_str(), "%lf,%lf", &lat, &lon) != 2) return false;
                        // Two readable numbers may still lie outside the range of a coordinate;
                        // such a pair never reaches the location service.
                        if (!platform::isValidCoordinate({lat, lon})) return false;
                        platform::LocationService::feedFix({lat, lon});
                        return true;
                      });
  Console::addCommand("shared", "shared (the requests handed to WeChat and QQ, and the addresses opened)",
                      [](platform::ui::ViewController*, const std::string&) {
                        for (const auto& r : platform::WXApi::shared().sentRequests()) {
                          // Scene 0 is printed as a chat and any other value as the timeline. A
                          // text request shows only its text; the others show the kind of object,
                          // its title, description and link, and the thumbnail as a size in bytes,
                          // since its content cannot be read in a terminal.
                          std::cout << "wechat " << (r.scene == 0 ? "chat" : "timeline") << ": "
                                    << (r.bText ? "text \"" + r.text + "\""
                                                : std::string(objectName(r.message.object)) + " title \"" +
                                                      r.message.title + "\" description \"" + r.message.description +
                                                      "\" link \"" + r.message.webpageUrl + "\" thumbnail " +
                                                      std::to_string(r.message.thumbData.size()) + " bytes")
                                    << "\n";
                        }
                        for (const auto& m : platform::QQApiInterface::shared().sentRequests()) {
                          std::cout << "qq: title \"" << m.title << "\" description \"" << m.description << "\" link \""
                                    << m.url << "\"\n";
                        }
                        for (const auto& u : platform::ui::Application::shared().openedURLs()) std::cout << "opened " << u << "\n";
                        std::cout.flush();
                        return true;
                      });
  Console::addCommand("wechat-answer", "wechat-answer CODE (WeChat comes back with its answer; 0 is success)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        const int code = arg.empty() ? 0 : platform::leadingInteger<int>(arg, 0);
                        // Code 0 goes back with an empty message and any other code with the text
                        // for a cancelled request.
                        const std::string url =
                            platform::WXApi::shared().answerUrl(code, code == 0 ? "" : "用户取消");
                        AppDelegate* d = AppDelegate::getAppDelegate();
                        // The answer takes the road of a URL opened by another application, so it
                        // passes through the delegate's own handling. Unlike "openurl", the
                        // command fails when the delegate does not accept the URL.
                        return d && d->applicationOpenURLSourceApplicationAnnotation(url, "com.tencent.xin");
                      });
  Console::addCommand("wifi-login", "wifi-login [check] (sign in to the venue Wi-Fi's portal, or check the internet)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        static ConsoleWifiDelegate delegate;
                        // Static, so the manager and its delegate outlive the command and can
                        // still report after it returns. Each use replaces the manager, which
                        // destroys the one from the previous command.
                        static std::unique_ptr<wifiportalManager> manager;
                        manager = std::make_unique<wifiportalManager>();
                        // Set before either call below, so that an answer given at once already
                        // finds its listener.
                        manager->setDelegate(&delegate);
                        if (arg == "check") {
                          manager->checkNetwork();
                        } else {
                          manager->startProtalAuth();
                        }
                        return true;
                      });
  Console::addCommand("network", "network wifi|cellular|off|auto (the phone's network: Wi-Fi, mobile data, none, or as read)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        // The status is forced on the Reachability object the network manager
                        // itself holds, so the application's own watcher sees the change. Without
                        // that object there is nothing to force.
                        platform::Reachability* watch = NetManger::getManger()->reachability();
                        if (!watch) return false;
                        if (arg == "wifi") {
                          watch->forceStatus(platform::NetworkStatus::ViaWiFi);
                        } else if (arg == "cellular") {
                          watch->forceStatus(platform::NetworkStatus::ViaWWAN);
                        } else if (arg == "off") {
                          watch->forceStatus(platform::NetworkStatus::NotReachable);
                        } else if (arg == "auto") {
                          // An empty status lifts the forced one, and the network counts as read
                          // from the system again.
                          watch->forceStatus(std::nullopt);
                        } else {
                          return false;
                        }
                        // Lets the listeners that wait on the main loop hear the change before the
                        // next command runs.
                        platform::RunLoop::main().runUntilIdle();
                        return true;
                      });
  Console::addCommand("memory-warning", "memory-warning (the phone runs short of memory: every screen hears it)",
                      [](platform::ui::ViewController*, const std::string& arg) {
                        // The command takes no argument; refusing one keeps a mistyped line from
                        // sending the warning.
                        if (!arg.empty()) return false;
                        platform::ui::ViewController::sendMemoryWarning();
                        platform::RunLoop::main().runUntilIdle();
                        return true;
                      });
  // The motion and list commands are registered from here too, so one call to this installer
  // brings in all three groups.
  installMotionConsoleCommands();
  installListConsoleCommands();
}

}  // namespace app
