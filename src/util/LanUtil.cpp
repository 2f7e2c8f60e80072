/*
 * Keeps the chosen language in three places: the user defaults, an atomic flag for Chinese, and a
 * mutex-guarded pair of folder and language name. Start-up reads the stored value and a change
 * writes it; both refresh the flag and the pair, so readers need not touch the disk for these.
 */
#include "util/LanUtil.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/bundle.h"
#include "platform/user_defaults.h"

namespace {

constexpr const char* kLanguageKey = "userLanguage";
constexpr const char* kChinese = "zh-Hans";

std::atomic<bool> g_chinese{false};

struct LanguageBundle {
  std::mutex mutex;
  std::string folder;
  std::string language;
};

LanguageBundle& current() {
  static LanguageBundle b;
  return b;
}

void setBundleFor(const std::string& language) {
  const std::filesystem::path folder =
      platform::Bundle::main().resourcePath() / (language + ".lproj");
  std::error_code ec;
  // The error code form reports a missing folder as false instead of throwing. An empty language
  // would otherwise look for a folder named just ".lproj".
  const bool exists = !language.empty() && std::filesystem::is_directory(folder, ec);
  LanguageBundle& b = current();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.folder = exists ? folder.string() : std::string();
  b.language = exists ? language : std::string();
}

}  // namespace

void LanUtil::initUserLanguage() {
  auto& defaults = platform::UserDefaults::standard();
  std::string language = defaults.stringForKey(kLanguageKey);
  // Without a stored choice Chinese becomes the default and is saved, so later reads of the stored
  // language find it.
  if (language.empty()) {
    language = kChinese;
    defaults.setString(kLanguageKey, language);
    defaults.synchronize();
  }
  setIsChinese(language);
  setBundleFor(language);
}

std::string LanUtil::userLanguage() {
  return platform::UserDefaults::standard().stringForKey(kLanguageKey);
}

void LanUtil::setUserlanguage(const std::string& language) {
  setIsChinese(language);
  setBundleFor(language);
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(kLanguageKey, language);
  defaults.synchronize();
}

std::string LanUtil::getBundle() { return platform::Bundle::main().resourcePath().string(); }

std::string LanUtil::bundle() {
  LanguageBundle& b = current();
  std::lock_guard<std::mutex> lock(b.mutex);
  return b.folder;
}

std::string LanUtil::bundleLanguage() {
  LanguageBundle& b = current();
  std::lock_guard<std::mutex> lock(b.mutex);
  return b.language;
}

// Only an exact "zh-Hans" counts, whether or not its folder exists; "en" or an empty string gives
// false.
void LanUtil::setIsChinese(const std::string& language) { g_chinese = language == kChinese; }

bool LanUtil::isChinese() { return g_chinese; }
