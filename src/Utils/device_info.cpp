#include "Utils/device_info.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Utils/catalog.h"
#include "Utils/string_helpers.h"
#include "platform/ui/screen.h"
#include "platform/user_defaults.h"

namespace fs = std::filesystem;

namespace {

std::string firstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<std::string> addressOf(const fs::path& interface) {
  std::string mac = firstLine(interface / "address");
  mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
  if (mac.size() != 12 || mac == "000000000000") return std::nullopt;
  std::transform(mac.begin(), mac.end(), mac.begin(), ::toupper);
  return mac;
}

bool useRetinaResources() {
  const auto options = Catalog::getCustomizeUIInfo();
  if (!options) return false;
  auto it = options->find("UseRetinaResources");
  if (it == options->end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return false;
}

}  // namespace

std::optional<std::string> DeviceInfo::MacAddress() {
  const fs::path net = "/sys/class/net";
  if (auto en0 = addressOf(net / "en0")) return en0;
  std::error_code ec;
  std::vector<fs::path> interfaces;
  for (const auto& e : fs::directory_iterator(net, ec)) interfaces.push_back(e.path());
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& path : interfaces) {
    if (path.filename() == "lo") continue;
    if (auto mac = addressOf(path)) return mac;
  }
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
  if (!value || value->is_null()) return "(null)";
  return value->is_string() ? value->get<std::string>() : value->dump();
}

std::string DeviceInfo::getDeviceSize() {
  const auto size = platform::ui::Screen::pixelSize();
  return std::to_string(static_cast<long>(size.width + 0.5)) + "*" + std::to_string(static_cast<long>(size.height + 0.5));
}

bool DeviceInfo::IsRetinaDisplay() {
  static const bool retina = platform::ui::Screen::scale() == 2.0;  // worked out once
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

std::string DeviceInfo::result2xImagePath(const std::string& name) {
  return useRetinaResources() && IsRetinaDisplay() ? name + "@2x" : name;
}

std::string DeviceInfo::cellularProvider() { return "WIFI"; }  // no cellular part on this platform

double DeviceInfo::availableMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 2147483647.0;
  return static_cast<double>(info.freeram) * info.mem_unit / 1024.0 / 1024.0;
}
