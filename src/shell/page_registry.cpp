/*
 * Keeps two tables, one from class names to page classes and one from random texts to weak page
 * pointers. Registration fills the first, and the name and kind lookups read it. pageReference
 * fills the second, and referencedPage turns a query value back into a live page.
 */
#include "shell/page_registry.h"

#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace shell {
namespace {
std::map<std::string, PageClass>& classes() {
  static std::map<std::string, PageClass> m;
  return m;
}
// Live references by their text. A reference's text is drawn at random,
// so a query value from elsewhere cannot name a page by guessing a count.
struct References {
  std::map<std::string, std::weak_ptr<platform::ui::ViewController>> pages;
  std::mt19937_64 random{std::random_device{}()};
};
References& references() {
  static References r;
  return r;
}
constexpr const char* kReferenceKey = "pageReference";
}  // namespace

nlohmann::json pageReference(const std::shared_ptr<platform::ui::ViewController>& page) {
  if (!page) return nullptr;
  References& r = references();
  // Entries of dead pages are dropped here, before the search, so the table does not grow with
  // every page ever referenced.
  for (auto it = r.pages.begin(); it != r.pages.end();) {
    it = it->second.expired() ? r.pages.erase(it) : std::next(it);
  }
  for (const auto& [text, weak] : r.pages) {
    // A page that already has a text keeps it, so repeated calls for one page give equal values.
    if (weak.lock() == page) return nlohmann::json{{kReferenceKey, text}};
  }
  std::string text;
  do {
    // Sixteen hex digits and the closing zero fill the 17 bytes. A text already in the table is
    // drawn again, since reusing it would redirect an older reference.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(r.random()));
    text = buffer;
  } while (r.pages.count(text));
  r.pages[text] = page;
  return nlohmann::json{{kReferenceKey, text}};
}

std::shared_ptr<platform::ui::ViewController> referencedPage(const nlohmann::json& value) {
  if (!value.is_object() || value.size() != 1) return nullptr;
  auto key = value.find(kReferenceKey);
  if (key == value.end() || !key->is_string()) return nullptr;
  const References& r = references();
  auto it = r.pages.find(key->get<std::string>());
  return it == r.pages.end() ? nullptr : it->second.lock();
}

void registerPageClass(const std::string& name, PageClass cls) { classes()[name] = std::move(cls); }

void unregisterPageClass(const std::string& name) { classes().erase(name); }

// The pointer leads into the map and stays good while other names come and go, until this name is
// unregistered. Registering the name again changes the object it points to.
const PageClass* pageClassNamed(const std::string& name) {
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : &it->second;
}

bool isPageOfClass(const platform::ui::ViewController& vc, const std::string& name) {
  const PageClass* cls = pageClassNamed(name);
  return cls && cls->isKind && cls->isKind(vc);
}

// Names are tried in sorted order, so a class registered under two names reports the first of
// them. Without isExactly, a subclass can match too.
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

// Adding the same installer twice keeps one entry, and installers run in the order they were first
// added.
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
