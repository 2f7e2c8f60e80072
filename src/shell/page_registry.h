// The page classes the router can make, by class name. A class is made
// from a page URL and a query dictionary; `isKind` answers whether a screen
// is a page of that class (or of a subclass), which the router's pops and
// the base pages' checks use.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/view_controller.h"

class SDKViewController;

namespace shell {

using Query = std::optional<nlohmann::json>;

struct PageClass {
  std::function<std::shared_ptr<SDKViewController>(const std::string& url, const Query& query)> make;
  std::function<bool(const platform::ui::ViewController&)> isKind;
};

template <typename T>
PageClass pageClassOf() {
  return PageClass{[](const std::string& url, const Query& query) -> std::shared_ptr<SDKViewController> {
                     return std::make_shared<T>(url, query);
                   },
                   [](const platform::ui::ViewController& vc) { return dynamic_cast<const T*>(&vc) != nullptr; }};
}

void registerPageClass(const std::string& name, PageClass cls);
// nullptr when no class of that name exists.
const PageClass* pageClassNamed(const std::string& name);
// True when the screen is a page of the named class (false for unknown names).
bool isPageOfClass(const platform::ui::ViewController& vc, const std::string& name);

}  // namespace shell
