// One step of the route list "JumpViewControllerList": a page on the way
// from the root of the portal to a jump's target, with the step before it
// (frontVCId - 1000 is its position in the list), the operation of that
// step's page that selects this one, and whether the step needs the login.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class JumpItemInfo {
 public:
  static constexpr int32_t kFrontBase = 1000;

  // Missing keys read as 0 or NO; integers and booleans by their value.
  static std::shared_ptr<JumpItemInfo> initWithInfo(const nlohmann::json& info);
  // The steps of the shipped route list ("JumpViewControllerList.json", an
  // array of step dictionaries); empty when the file is missing or broken.
  static std::vector<std::shared_ptr<JumpItemInfo>> loadRouteList();

  std::string vcName;
  std::string selectorMethod;
  int32_t frontVCId = 0;
  int32_t vcId = 0;
  int32_t selectedIndex = 0;
  bool isTabBarController = false;
  bool isIndependenceVC = false;
  bool isNeedLogin = false;
  bool isExist = false;
  int32_t navIndex = 0;
};
