// QZUtils: what the device can do (call, reach the internet, take pictures)
// and the label filled only for a value that is there.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Utils/interval_formatters.h"
#include "Utils/qz_utils.h"
#include "platform/app_info.h"
#include "platform/checked_numbers.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/label.h"

namespace {

// One lock guards both reader slots below. The slot functions return a bare reference and lock
// nothing themselves, so a caller must hold this mutex while it reads or assigns through them.
std::mutex g_reachability_mutex;
std::function<bool()>& reachabilitySlot() {
  static std::function<bool()> reader;
  return reader;
}

std::function<QZUtils::ClientFacts()>& clientFactsSlot() {
  static std::function<QZUtils::ClientFacts()> reader;
  return reader;
}

// For "  12 " the first non-blank is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are kept.
// Text of nothing but blanks returns early, before npos could enter that sum.
std::string trimmedBlanks(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool QZUtils::canTel(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::string number = trimmedBlanks(*text);
  if (number.empty()) return false;
  return platform::ui::Application::shared().canOpenURL("tel://" + number);
}

bool QZUtils::isNetworkReachable() {
  std::function<bool()> reader;
  {
    // The reader is copied under the lock and called after it is released. The mutex is not
    // recursive, so a reader that called one of the setters with the lock still held would
    // deadlock.
    std::lock_guard<std::mutex> lock(g_reachability_mutex);
    reader = reachabilitySlot();
  }
  // With no reader set the network counts as reachable.
  return reader ? reader() : true;
}

void QZUtils::setReachabilityReader(std::function<bool()> reader) {
  std::lock_guard<std::mutex> lock(g_reachability_mutex);
  reachabilitySlot() = std::move(reader);
}

void QZUtils::setClientFactsReader(std::function<ClientFacts()> reader) {
  std::lock_guard<std::mutex> lock(g_reachability_mutex);
  clientFactsSlot() = std::move(reader);
}

std::string QZUtils::userAgentForAppWebView() {
  std::function<ClientFacts()> reader;
  {
    std::lock_guard<std::mutex> lock(g_reachability_mutex);
    reader = clientFactsSlot();
  }
  const ClientFacts facts = reader ? reader() : ClientFacts{};
  const platform::AppInfo& app = platform::AppInfo::current();
  // The system version as a number: its major and minor part ("7.0.4" is 7.0).
  const float version = static_cast<float>(platform::leadingNumber(platform::ui::Device::current().systemVersion, 0.0));
  char system[48];
  // %f prints six decimals, so 7.0 gives "(iOS 7.000000;", which follows the app version without a
  // space.
  std::snprintf(system, sizeof system, "(iOS %f;", static_cast<double>(version));
  return app.bundleIdentifier + "/" + app.shortVersion + system + facts.localLanguages + ";" + facts.modelName +
         ")" + facts.screenSize + " " + facts.modelName;
}

void QZUtils::setUserAgentForAppWebView() {
  // The string is built at this moment; facts that change later reach the setting only through
  // another call.
  platform::UserDefaults::standard().setString("UserAgent", userAgentForAppWebView());
}

bool QZUtils::isCaptureDevice() {
  // The camera the scanning screens read: there is one and access to it is
  // not denied or restricted.
  return platform::ui::CaptureDevice::canMakeInput();
}

bool QZUtils::safeFormatWithObjectLabelText(const nlohmann::json* value, platform::ui::Label& label,
                                            const std::string& text) {
  // The value is just tested here: what the label shows is the caller's text, and the result tells
  // whether it was filled.
  if (safeFormatString(value).empty()) {
    label.text = "";
    return false;
  }
  label.text = text;
  return true;
}

bool QZUtils::safeFormatWithObjectLabelFormat(const nlohmann::json* value, platform::ui::Label& label,
                                              const std::string& format, const std::vector<std::string>& args) {
  return safeFormatWithObjectLabelText(value, label, utils::fillFormat(format, args));
}
