/*
 * Reads facts about the device from the kernel's interface files, uname, sysinfo and the
 * platform's screen, carrier and defaults objects. The identifier is built in a chain: an
 * interface address is stripped and upper-cased, then hashed, and a missing address is passed on
 * as nothing rather than as the hash of an empty text. Both picture-path functions depend on the
 * interface option and on the screen density. The density answer and the machine name stay in
 * function statics after their first use, so later changes to them go unseen while the process
 * runs.
 */
#include "Utils/device_info.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Utils/catalog.h"
#include "Utils/string_helpers.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"
#include "platform/carrier.h"
#include "platform/checked_numbers.h"
#include "platform/debug_log.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened leaves the line empty, so callers see a missing file and an empty
// one alike.
std::string firstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<std::string> addressOf(const fs::path& interface) {
  std::string mac = firstLine(interface / "address");
  // Six pairs with five colons are 17 characters; without the colons 12 remain, which is what the
  // next test expects.
  mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
  if (mac.size() != 12 || mac == "000000000000") return std::nullopt;
  // The case matters to getUDID: the same digits in lower case would hash to another MD5.
  std::transform(mac.begin(), mac.end(), mac.begin(), ::toupper);
  return mac;
}

// A setting written as text ("YES", "true", "1") reads as a list's flag
// does: leading spaces, a sign and zeros are passed over, and the text is
// true when it then starts with Y, T (either case) or a digit 1 to 9.
bool textIsTrue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  // At most one sign is passed over, so "--1" stops at the second sign and reads as false.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Blank text and bare zeros such as "-00" end here. "+007" stops at the 7 and is true; "0.5"
  // stops at the point and is false.
  if (i == text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Missing options, a missing key and a value of any other kind, such as null or a list, all count
// as switched off.
bool useRetinaResources() {
  const auto options = Catalog::getCustomizeUIInfo();
  if (!options) return false;
  auto it = options->find("UseRetinaResources");
  if (it == options->end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  // A number is true whenever it is not zero, so 0.5 counts here although the text "0.5" does not.
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return textIsTrue(it->get<std::string>());
  return false;
}

}  // namespace

std::optional<std::string> DeviceInfo::MacAddress() {
  const fs::path net = "/sys/class/net";
  if (auto en0 = addressOf(net / "en0")) return en0;
  std::error_code ec;
  std::vector<fs::path> interfaces;
  // With the error code, a folder that cannot be opened gives an empty walk instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(net, ec)) interfaces.push_back(e.path());
  // Directory order is unspecified; sorting makes the same set of interfaces give the same choice,
  // and so the same getUDID.
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& path : interfaces) {
    if (path.filename() == "lo") continue;
    if (auto mac = addressOf(path)) return mac;
  }
  platform::debugLogLine("Error: if_nametoindex error/n");
  return std::nullopt;
}

std::string DeviceInfo::MD5(const std::string& text) { return utils::md5(text); }

std::optional<std::string> DeviceInfo::getUDID() {
  auto mac = MacAddress();
  if (!mac) return std::nullopt;
  return MD5(*mac);
}

std::string DeviceInfo::getDeviceToken() {
  const auto value = platform::UserDefaults::standard().objectForKey("deviceToken");
  // A stored null counts as no token at all.
  if (!value || value->is_null()) return "(null)";
  return value->is_string() ? value->get<std::string>() : platform::dumpReplacing(*value);
}

std::string DeviceInfo::getDeviceSize() {
  const auto size = platform::ui::Screen::pixelSize();
  // Adding 0.5 before the cast rounds to the nearest whole pixel: 639.6 gives 640, where the cast
  // alone would give 639.
  return std::to_string(static_cast<long>(size.width + 0.5)) + "*" + std::to_string(static_cast<long>(size.height + 0.5));
}

bool DeviceInfo::IsRetinaDisplay() {
  // Worked out once and kept.
  static const bool retina = [] {
    // The comparison is exact, so a screen of density 3 gets the plain pictures too.
    const bool two = platform::ui::Screen::scale() == 2.0;
    platform::debugLogLine(two ? "new ipad" : "old ipad");
    return two;
  }();
  return retina;
}

std::string DeviceInfo::resultHighOrLowImagePath(const std::string& path) {
  if (!useRetinaResources() || !IsRetinaDisplay()) return path;
  const fs::path p(path);
  if (!p.has_extension()) return path;
  const fs::path hi = p.parent_path() / (p.stem().string() + "@2x" + p.extension().string());
  std::error_code ec;
  return fs::exists(hi, ec) ? hi.string() : path;
}

// Adds the suffix at the very end without looking for a file, so it suits names without an
// extension: "icon.png" would become "icon.png@2x".
std::string DeviceInfo::result2xImagePath(const std::string& name) {
  return useRetinaResources() && IsRetinaDisplay() ? name + "@2x" : name;
}

std::string DeviceInfo::cellularProvider() {
  const auto carrier = platform::Carrier::shared().subscriberCellularProvider();
  if (!carrier || !carrier->mobileCountryCode || carrier->mobileCountryCode->empty()) return "WIFI";
  return *carrier->mobileCountryCode + carrier->mobileNetworkCode.value_or("");
}

double DeviceInfo::availableMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 2147483647.0;
  // freeram counts units of mem_unit bytes. 262144 units of 4096 bytes are 1073741824 bytes, which
  // the two divisions turn into 1024. The cast comes first so that the product is computed in
  // floating point.
  return static_cast<double>(info.freeram) * info.mem_unit / 1024.0 / 1024.0;
}

std::string DeviceInfo::platform() {
  static const std::string machine = [] {
    struct utsname u {};
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
  }();
  return machine;
}

std::string DeviceInfo::platformString() { return platformStringFor(platform()); }

std::string DeviceInfo::platformStringFor(const std::string& machine) {
  static const std::pair<const char*, const char*> kModels[] = {
      {"iPhone1,1", "iPhone 1G"},        {"iPhone1,2", "iPhone 3G"},
      {"iPhone2,1", "iPhone 3GS"},       {"iPhone3,1", "iPhone 4"},
      {"iPhone3,2", "Verizon iPhone 4"}, {"iPhone3,3", "iPad 3"},
      {"iPhone4,1", "iPhone 4S"},        {"iPhone5,1", "iPhone 5(AT&T)"},
      {"iPhone5,2", "iPhone 5(GSM/CDMA)"}, {"iPhone5,3", "iPhone 5c"},
      {"iPhone5,4", "iPhone 5c"},        {"iPhone6,1", "iPhone 5s"},
      {"iPhone6,2", "iPhone 5s"},        {"iPhone7,1", "iPhone 6 Plus"},
      {"iPhone7,2", "iPhone 6"},         {"iPod1,1", "iPod Touch 1G"},
      {"iPod2,1", "iPod Touch 2G"},      {"iPod3,1", "iPod Touch 3G"},
      {"iPod4,1", "iPod Touch 4G"},      {"iPod5,1", "iPod Touch 5G"},
      {"iPad1,1", "iPad"},               {"iPad2,1", "iPad 2 (WiFi)"},
      {"iPad2,2", "iPad 2 (GSM)"},       {"iPad2,3", "iPad 2 (CDMA)"},
      {"iPad2,5", "iPad Mini (WiFi)"},   {"iPad2,6", "iPad Mini (GSM)"},
      {"iPad2,7", "iPad Mini (CDMA)"},   {"iPad3,1", "iPad 3 (WiFi)"},
      {"iPad3,2", "iPad 3 (GSM)"},       {"iPad3,3", "iPad 3 (CDMA)"},
      {"iPad3,4", "iPad 4 (WiFi)"},      {"iPad3,5", "iPad 4 (GSM)"},
      {"iPad3,6", "iPad 4 (CDMA)"},      {"iPad4,1", "iPad Air"},
      {"iPad4,2", "iPad Air"},           {"iPad4,3", "iPad Air"},
      {"iPad4,4", "iPad Mini 2G"},       {"iPad4,5", "iPad Mini 2G"},
      {"iPad4,6", "iPad Mini 2G"},
  };
  for (const auto& [id, model] : kModels) {
    if (machine == id) return model;
  }
  // Reached only when no whole identifier matched: "iPhone9,1" is not in the table and becomes
  // "Unknown iPhone".
  for (const char* family : {"iPhone", "iPad", "iPod"}) {
    if (machine.rfind(family, 0) == 0) return std::string("Unknown ") + family;
  }
  if (machine == "i386" || machine == "x86_64") return "Simulator";
  return machine;
}
