// The application's stored settings, kept by our platform layer: a
// dictionary of JSON values persisted in <home>/Library/Preferences.
// Every change is written through atomically, so a crash never loses the
// store; a corrupt file is reported and replaced by an empty store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class UserDefaults {
 public:
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The store of the current home folder (reopened when the home changes).
  static UserDefaults& standard();

  std::optional<nlohmann::json> objectForKey(const std::string& key) const;
  std::string stringForKey(const std::string& key) const;  // "" when absent or not text
  int64_t integerForKey(const std::string& key) const;     // 0 when absent
  bool boolForKey(const std::string& key) const;           // false when absent
  double doubleForKey(const std::string& key) const;       // 0 when absent
  nlohmann::json arrayForKey(const std::string& key) const;       // [] when absent
  nlohmann::json dictionaryForKey(const std::string& key) const;  // {} when absent

  void setObject(const std::string& key, nlohmann::json value);
  void setString(const std::string& key, const std::string& value) { setObject(key, value); }
  void setInteger(const std::string& key, int64_t value) { setObject(key, value); }
  void setBool(const std::string& key, bool value) { setObject(key, value); }
  void setDouble(const std::string& key, double value) { setObject(key, value); }
  void removeObjectForKey(const std::string& key);
  bool synchronize();

  const std::filesystem::path& file() const { return file_; }
  // True when the file on disk could not be read as a store at open.
  bool recoveredFromCorruptFile() const { return recovered_; }

 private:
  bool saveLocked();

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
  bool recovered_ = false;
};

}  // namespace platform
