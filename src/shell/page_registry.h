// The page classes the router can make, by class name. A class is made
// from a page URL and a query dictionary; `isKind` answers whether a screen
// is a page of that class (or of a subclass), which the router's pops and
// the base pages' checks use; `isExactly` whether it is of that very class
// (a subclass is not), which names a screen for the page-view records.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/ui/view_controller.h"

class SDKViewController;

namespace shell {

using Query = std::optional<nlohmann::json>;

struct PageClass {
  std::function<std::shared_ptr<SDKViewController>(const std::string& url, const Query& query)> make;
  std::function<bool(const platform::ui::ViewController&)> isKind;
  // Absent: isKind stands for it.
  std::function<bool(const platform::ui::ViewController&)> isExactly = {};
  // A stand-in the shell put under a name no library has registered; any
  // real class registered under that name replaces it for good.
  bool standIn = false;
};

template <typename T>
PageClass pageClassOf() {
  return PageClass{[](const std::string& url, const Query& query) -> std::shared_ptr<SDKViewController> {
                     return std::make_shared<T>(url, query);
                   },
                   [](const platform::ui::ViewController& vc) { return dynamic_cast<const T*>(&vc) != nullptr; },
                   [](const platform::ui::ViewController& vc) { return typeid(vc) == typeid(T); }};
}

void registerPageClass(const std::string& name, PageClass cls);
void unregisterPageClass(const std::string& name);
// nullptr when no class of that name exists.
const PageClass* pageClassNamed(const std::string& name);
// True when the screen is a page of the named class (false for unknown names).
bool isPageOfClass(const platform::ui::ViewController& vc, const std::string& name);
// The name of the registered class the screen is exactly of ("" when none).
std::string pageClassName(const platform::ui::ViewController& vc);

// A page as a query value, for queries that hand the opened page the one
// that opened it ({"Delegate": page}). The value names the page without
// keeping it alive; it reads back as that page while the page lives, and as
// nothing after it is gone or for any value not made here.
nlohmann::json pageReference(const std::shared_ptr<platform::ui::ViewController>& page);
std::shared_ptr<platform::ui::ViewController> referencedPage(const nlohmann::json& value);
// The page under the query's key, as T (nullptr when absent, gone or not a T).
template <typename T>
std::shared_ptr<T> referencedPageAs(const Query& query, const std::string& key) {
  if (!query || !query->is_object()) return nullptr;
  auto it = query->find(key);
  if (it == query->end()) return nullptr;
  return std::dynamic_pointer_cast<T>(referencedPage(*it));
}

// Libraries above the shell register their pages through an installer,
// which runs again each time the shell registers its own pages (and
// stand-ins under every name it knows), so theirs stay in place.
void addPageInstaller(void (*installer)());
void runPageInstallers();

}  // namespace shell
