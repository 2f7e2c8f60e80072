// The in-app language choice ("zh-Hans" by default, or "en"), stored under
// "userLanguage", and the texts of that language's "Localizable" table.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::ui {
class Storyboard;
}  // namespace platform::ui

class YCLanguageTools {
 public:
  static YCLanguageTools& shareInstance();

  void initUserLanguage();
  void saveDefineUserLanguage(const std::optional<std::string>& code);
  std::optional<std::string> defineUserLanguage() const;
  // The key itself when the table lacks it; nullopt without a bundle.
  std::optional<std::string> locatizedStringForkey(const std::string& key) const;

  // The storyboard of that name from the language folder; nothing without
  // a language folder (or when no such storyboard exists).
  std::shared_ptr<platform::ui::Storyboard> locatizedStoryboardWithName(const std::string& name) const;
  const std::optional<std::string>& currentLanguage() const { return currentLanguage_; }
  void setCurrentLanguage(std::optional<std::string> code) { currentLanguage_ = std::move(code); }
  // The language folder ("<code>.lproj" under the resources), when it exists.
  const std::optional<std::string>& languageBundle() const { return languageBundle_; }
  void setLanguageBundle(std::optional<std::string> folder);

 private:
  YCLanguageTools() = default;
  void useLanguage(const std::string& code);

  std::optional<std::string> currentLanguage_;
  std::optional<std::string> languageBundle_;
  std::string language_;  // the folder's code, e.g. "en"
};
