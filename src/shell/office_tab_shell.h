// What the link jumps need of the portal's main tab shell
// (QZOfficeTabViewController) and of the pages a route step names: the
// selected tab, the tab's navigation stacks, switching tabs, and running
// a route step's named operation. QZOfficeTabViewController implements
// these; when the navigation's top page is not a tab shell, the jumps take
// the paths for pages outside the shell.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class SDKNavigationController;

namespace shell {

class OfficeTabShell {
 public:
  virtual ~OfficeTabShell() = default;
  virtual int selectedIndex() const = 0;
  virtual int numberOfChildren() const = 0;
  // The navigation stack of a tab (nullptr outside 0..numberOfChildren-1).
  virtual std::shared_ptr<SDKNavigationController> childNavigator(int index) const = 0;
  virtual void showViewControllerWithIndex(int index) = 0;
};

// A page that answers route-step operations by name.
class RouteStepTarget {
 public:
  virtual ~RouteStepTarget() = default;
  // Runs the operation `selector` (for example
  // "showViewControllerWithIndex:params:") with the index and the query;
  // false when the page has no such operation.
  virtual bool performRouteSelector(const std::string& selector, int index, const nlohmann::json& query) = 0;
};

}  // namespace shell
