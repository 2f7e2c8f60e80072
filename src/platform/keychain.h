// Generic password items by service and account (the keychain of the
// original). Items are sealed with AES-256-GCM under a random per-install
// key kept in a 0600 file; the item file never holds a secret in the clear.
// Nothing here logs a secret.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Keychain {
 public:
  // Items live in <folder>/keychain.json, the key in <folder>/keychain.key.
  explicit Keychain(std::filesystem::path folder);
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // The keychain of the current home folder (<home>/Library/Keychain).
  static Keychain& shared();

  bool setPassword(const std::string& service, const std::string& account,
                   const std::string& secret);
  std::optional<std::string> password(const std::string& service, const std::string& account);
  bool deletePassword(const std::string& service, const std::string& account);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  bool loadKeyLocked();
  bool loadItemsLocked();
  bool saveItemsLocked();

  const std::filesystem::path folder_;
  std::mutex mutex_;
  std::string key_;  // 32 bytes once loaded
  nlohmann::json items_ = nlohmann::json::object();
  bool loaded_ = false;
};

}  // namespace platform
