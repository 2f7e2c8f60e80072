#include "shell/page_registry.h"

#include <vector>

#include <map>

namespace shell {
namespace {
std::map<std::string, PageClass>& classes() {
  static std::map<std::string, PageClass> m;
  return m;
}
}  // namespace

void registerPageClass(const std::string& name, PageClass cls) { classes()[name] = std::move(cls); }

void unregisterPageClass(const std::string& name) { classes().erase(name); }

const PageClass* pageClassNamed(const std::string& name) {
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : &it->second;
}

bool isPageOfClass(const platform::ui::ViewController& vc, const std::string& name) {
  const PageClass* cls = pageClassNamed(name);
  return cls && cls->isKind && cls->isKind(vc);
}

std::string pageClassName(const platform::ui::ViewController& vc) {
  for (const auto& [name, cls] : classes()) {
    const auto& exact = cls.isExactly ? cls.isExactly : cls.isKind;
    if (exact && exact(vc)) return name;
  }
  return {};
}

namespace {
std::vector<void (*)()>& installers() {
  static std::vector<void (*)()> list;
  return list;
}
}  // namespace

void addPageInstaller(void (*installer)()) {
  for (auto* i : installers()) {
    if (i == installer) return;
  }
  installers().push_back(installer);
}

void runPageInstallers() {
  for (auto* i : installers()) i();
}

}  // namespace shell
