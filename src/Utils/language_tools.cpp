/*
 * Turns a language code into a ".lproj" folder and uses it to look up texts and storyboards.
 * initUserLanguage reads the stored code and saveDefineUserLanguage takes a new one; both go
 * through useLanguage, which keeps the folder only when it exists. Without a folder the lookups
 * return nothing, so one of the two, or setLanguageBundle, has to run first.
 */
#include "Utils/language_tools.h"

#include <filesystem>

#include "platform/bundle.h"
#include "platform/ui/storyboard.h"
#include "platform/user_defaults.h"

namespace {
constexpr const char* kUserLanguageKey = "userLanguage";
constexpr const char* kDefaultLanguage = "zh-Hans";
}  // namespace

YCLanguageTools& YCLanguageTools::shareInstance() {
  static YCLanguageTools instance;
  return instance;
}

void YCLanguageTools::setLanguageBundle(std::optional<std::string> folder) {
  languageBundle_ = std::move(folder);
  language_.clear();
  if (languageBundle_) {
    // The string lookup goes by the folder's name without its extension: "en.lproj" gives "en".
    language_ = std::filesystem::path(*languageBundle_).stem().string();
  }
}

void YCLanguageTools::useLanguage(const std::string& code) {
  std::filesystem::path folder =
      std::filesystem::path(platform::Bundle::main().resourcePath()) / (code + ".lproj");
  std::error_code ec;
  // With ec passed, a folder that can't be examined counts as absent instead of throwing.
  if (std::filesystem::is_directory(folder, ec)) {
    setLanguageBundle(folder.string());
  } else {
    setLanguageBundle(std::nullopt);
  }
}

void YCLanguageTools::initUserLanguage() {
  std::string code = platform::UserDefaults::standard().stringForKey(kUserLanguageKey);
  useLanguage(code.empty() ? kDefaultLanguage : code);
}

void YCLanguageTools::saveDefineUserLanguage(const std::optional<std::string>& code) {
  // The comparison is with currentLanguage_, which initUserLanguage doesn't fill: after start-up,
  // saving the code it loaded still goes through.
  if (!code || code == currentLanguage_) return;
  currentLanguage_ = code;
  useLanguage(*code);
  platform::UserDefaults::standard().setString(kUserLanguageKey, *code);
}

std::optional<std::string> YCLanguageTools::defineUserLanguage() const {
  auto value = platform::UserDefaults::standard().objectForKey(kUserLanguageKey);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::string> YCLanguageTools::locatizedStringForkey(const std::string& key) const {
  if (!languageBundle_) return std::nullopt;
  return platform::Bundle::main().localizedString(key, "Localizable", language_);
}

std::shared_ptr<platform::ui::Storyboard> YCLanguageTools::locatizedStoryboardWithName(const std::string& name) const {
  if (!languageBundle_) return nullptr;
  return platform::ui::Storyboard::storyboardWithName(name, *languageBundle_);
}
