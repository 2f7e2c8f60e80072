// QZUtils: what the device can do (call, reach the internet, take pictures)
// and the label filled only for a value that is there.
#include <mutex>

#include "Utils/qz_utils.h"
#include "platform/ui/application.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"

namespace {

std::mutex g_reachability_mutex;
std::function<bool()>& reachabilitySlot() {
  static std::function<bool()> reader;
  return reader;
}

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
    std::lock_guard<std::mutex> lock(g_reachability_mutex);
    reader = reachabilitySlot();
  }
  return reader ? reader() : true;
}

void QZUtils::setReachabilityReader(std::function<bool()> reader) {
  std::lock_guard<std::mutex> lock(g_reachability_mutex);
  reachabilitySlot() = std::move(reader);
}

bool QZUtils::isCaptureDevice() {
  return platform::ui::ImagePickerController::isSourceTypeAvailable(platform::ui::ImagePickerSourceType::Camera);
}

bool QZUtils::safeFormatWithObjectLabelText(const nlohmann::json* value, platform::ui::Label& label,
                                            const std::string& text) {
  if (safeFormatString(value).empty()) {
    label.text = "";
    return false;
  }
  label.text = text;
  return true;
}
