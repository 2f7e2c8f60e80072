/*
 * Turns the JSON route list into step objects. The loader reads and parses the resource, then
 * builds an item from each array element through three lookup helpers. Those helpers accept
 * several JSON types for a number or a flag and fall back to zero, false or an empty string, so a
 * key of the wrong type costs one field, not the whole list.
 */
#include "shell/jump_item_info.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <string_view>
#include <iterator>

#include "Utils/string_helpers.h"
#include "platform/bundle.h"
#include "platform/console_log.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace {

int32_t intValue(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return 0;
  if (it->is_number()) return platform::jsonInteger<int32_t>(*it, 0);
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) {
    // As atol reads it: blanks, a sign and the leading digits; a number
    // beyond the field's range reads as 0 instead of wrapping.
    std::string_view text = it->get_ref<const std::string&>();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    // std::from_chars accepts a minus sign but no plus, so without this step "+5" would read as 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t n = 0;
    // Parsing stops at the first non-digit: "12abc" gives 12. Text without leading digits, or
    // "3000000000", which does not fit 32 bits, sets an error and gives 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() ? n : 0;
  }
  return 0;
}

bool boolValue(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  // Compared as a double so that a fraction such as 0.5 counts as true instead of being cut to 0.
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return utils::boolValue(it->get_ref<const std::string&>());
  return false;
}

std::string textValue(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::shared_ptr<JumpItemInfo> JumpItemInfo::initWithInfo(const nlohmann::json& info) {
  auto item = std::make_shared<JumpItemInfo>();
  if (!info.is_object()) return item;
  item->vcName = textValue(info, "vcName");
  item->selectorMethod = textValue(info, "selectorMethod");
  item->frontVCId = intValue(info, "frontVCId");
  item->vcId = intValue(info, "vcId");
  item->selectedIndex = intValue(info, "selectedIndex");
  item->isTabBarController = boolValue(info, "isTabBarController");
  item->isIndependenceVC = boolValue(info, "isIndependenceVC");
  item->isNeedLogin = boolValue(info, "isNeedLogin");
  item->navIndex = intValue(info, "navIndex");
  return item;
}

std::vector<std::shared_ptr<JumpItemInfo>> JumpItemInfo::loadRouteList() {
  std::vector<std::shared_ptr<JumpItemInfo>> out;
  const auto path = platform::Bundle::main().pathForResource("JumpViewControllerList", "json");
  if (path.empty()) return out;
  std::ifstream in(path);
  nlohmann::json list = platform::parseJsonText(std::string(std::istreambuf_iterator<char>(in), {}));
  if (!list.is_array()) {
    platform::Console::log("JumpViewControllerList: not a list of steps");
    return out;
  }
  // An element that is not an object still adds a default item. Skipping it would shift the later
  // steps, and frontVCId finds a step by position: 1002 means index 2.
  for (const auto& step : list) out.push_back(initWithInfo(step));
  return out;
}
