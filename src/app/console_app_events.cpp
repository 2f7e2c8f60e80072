/*
 * Gives the console commands that play the phone's system to the application delegate: pushes,
 * local notifications, the way to the background and back, a push token and an opened URL. A
 * command fetches the delegate, checks its argument, then calls the delegate's application methods
 * in the order a phone would. Opening something from the notification centre shares one helper,
 * which wraps the delivery in the background and foreground calls. Results go to std::cout,
 * because a command is handed the front screen and its argument but no stream.
 */
#include "app/console_app_events.h"

#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/console.h"
#include "platform/checked_numbers.h"
#include "platform/local_notifications.h"
#include "platform/ui/application.h"
#include "shell/app_delegate.h"

namespace app {

namespace {

// A payload given as JSON, or a bare link that becomes {"url": link}.
nlohmann::json payloadOf(const std::string& text) {
  if (!text.empty() && text.front() == '{') {
    // Exceptions are off, so broken JSON yields a discarded value, which is no object. The caller
    // then gets null and push() refuses the command.
    nlohmann::json payload = nlohmann::json::parse(text, nullptr, false);
    return payload.is_object() ? payload : nlohmann::json();
  }
  return text.empty() ? nlohmann::json() : nlohmann::json{{"url", text}};
}

void printBadge() {
  std::cout << "badge " << platform::ui::Application::shared().applicationIconBadgeNumber << "\n";
  std::cout.flush();
}

// The user opens a notification from the notification centre, which
// brings the application back to the front around its delivery.
template <typename Deliver>
void openFromNotificationCentre(AppDelegate& app, Deliver deliver) {
  // Only an active application has to leave first. One already in the background skips these two
  // calls, so it is not sent there twice.
  if (app.applicationState == ApplicationState::Active) {
    app.applicationWillResignActive();
    app.applicationDidEnterBackground();
  }
  app.applicationWillEnterForeground();
  // The delivery runs between the two foreground calls, so the application handles the
  // notification before it hears that it is active.
  deliver();
  app.applicationDidBecomeActive();
}

// "push PAYLOAD": it arrives while the application is in front; "push open
// PAYLOAD": the user opens it from the notification centre, which brings
// the application back to the front.
bool push(platform::ui::ViewController*, const std::string& arg) {
  AppDelegate* app = AppDelegate::getAppDelegate();
  if (!app) return false;
  // Only a leading "open " with its blank counts. "open" alone is taken as a link, and "open "
  // with nothing after it gives an empty payload, which is refused below.
  const bool opened = arg.rfind("open ", 0) == 0;
  const nlohmann::json payload = payloadOf(opened ? arg.substr(5) : arg);
  if (!payload.is_object()) return false;
  if (opened) {
    openFromNotificationCentre(*app, [&] { app->applicationDidReceiveRemoteNotification(payload); });
  } else {
    app->applicationDidReceiveRemoteNotification(payload);
  }
  printBadge();
  return true;
}

// "notification": the local notifications in the notification centre,
// numbered from 1, oldest first; "notification open [N]": the user opens
// the N-th (the newest when no number is given).
bool notification(platform::ui::ViewController*, const std::string& arg) {
  AppDelegate* app = AppDelegate::getAppDelegate();
  if (!app) return false;
  auto& centre = platform::LocalNotifications::shared();
  const std::vector<platform::LocalNotification> shown = centre.presented();
  if (arg.empty()) {
    std::cout << "notifications " << shown.size() << "\n";
    for (size_t i = 0; i < shown.size(); ++i) std::cout << (i + 1) << ". " << shown[i].alertBody << "\n";
    std::cout.flush();
    return true;
  }
  if (arg != "open" && arg.rfind("open ", 0) != 0) return false;
  // The list is oldest first, so its size is the number of the newest. With no notifications this
  // is 0 and is refused below.
  size_t number = shown.size();
  if (arg.size() > 5) {
    const std::optional<size_t> n = platform::integerInText<size_t>(arg.substr(5));
    if (!n) return false;
    number = *n;
  }
  // Numbers count from 1 and centre.open() from 0: "open 2" asks for index 1. Without this check 0
  // would wrap round to the largest size_t.
  if (number == 0) return false;
  const std::optional<platform::LocalNotification> opened = centre.open(number - 1);
  // A notification that could not be opened ends the command here, before the application is sent
  // through the background.
  if (!opened) return false;
  openFromNotificationCentre(*app, [&] { app->applicationDidReceiveLocalNotification(opened->userInfo); });
  printBadge();
  return true;
}

bool background(platform::ui::ViewController*, const std::string&) {
  AppDelegate* app = AppDelegate::getAppDelegate();
  if (!app || app->applicationState == ApplicationState::Background) return false;
  app->applicationWillResignActive();
  app->applicationDidEnterBackground();
  return true;
}

bool foreground(platform::ui::ViewController*, const std::string&) {
  AppDelegate* app = AppDelegate::getAppDelegate();
  // Works only from the background, the counterpart of background(), which refuses when the
  // application is there already.
  if (!app || app->applicationState != ApplicationState::Background) return false;
  app->applicationWillEnterForeground();
  app->applicationDidBecomeActive();
  return true;
}

// The token as hexadecimal digits (blanks and "<", ">" between them allowed).
bool pushToken(platform::ui::ViewController*, const std::string& arg) {
  AppDelegate* app = AppDelegate::getAppDelegate();
  if (!app) return false;
  std::string digits;
  for (char c : arg) {
    if (c == ' ' || c == '<' || c == '>') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  // Two digits make one byte, so an odd count is refused: "<0a 1b>" leaves "0a1b" and becomes the
  // bytes 10 and 27.
  if (digits.empty() || digits.size() % 2 != 0) return false;
  std::vector<uint8_t> token;
  for (size_t i = 0; i < digits.size(); i += 2) {
    token.push_back(platform::hexIntegerInText<uint8_t>(std::string_view(digits).substr(i, 2)).value_or(0));
  }
  app->applicationDidRegisterForRemoteNotificationsWithDeviceToken(token);
  return true;
}

bool openUrl(platform::ui::ViewController*, const std::string& arg) {
  AppDelegate* app = AppDelegate::getAppDelegate();
  if (!app || arg.empty()) return false;
  const bool handled = app->applicationOpenURLSourceApplicationAnnotation(arg, "console");
  std::cout << (handled ? "accepted" : "refused") << "\n";
  std::cout.flush();
  // A refused URL still counts as a command that ran; false is kept for a missing delegate or an
  // empty argument.
  return true;
}

}  // namespace

void installAppEventCommands() {
  Console::addCommand("push",
                      "push [open] LINK|JSON (a push arrives while the app is in front, or the user opens it from "
                      "the notification centre; the icon's badge is printed)",
                      push);
  Console::addCommand("notification",
                      "notification [open [N]] (the local notifications in the notification centre, or the user "
                      "opens the N-th, the newest when no number is given; the icon's badge is printed)",
                      notification);
  Console::addCommand("background", "background (the app goes to the background)", background);
  Console::addCommand("foreground", "foreground (the app comes back to the front)", foreground);
  Console::addCommand("pushtoken", "pushtoken HEX (the system hands the app its push token)", pushToken);
  Console::addCommand("openurl", "openurl URL (another app opens a URL of this app; accepted or refused is printed)",
                      openUrl);
}

}  // namespace app
