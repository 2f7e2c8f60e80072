/*
 * Loads a JSON object from a file, answers typed reads from the copy in memory and writes the
 * whole object back when it changes. The typed getters go through objectForKey, which copies the
 * value out under the lock, and convert that copy after the lock is released. The mutex is not
 * recursive, so code that already holds it must call saveLocked and not a public method.
 */
#include "platform/user_defaults.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/checked_numbers.h"
#include "platform/debug_log.h"
#include "platform/paths.h"
#include "platform/json_text.h"

namespace platform {

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  auto bytes = readWholeFile(file_);
  if (!bytes) return;  // no store yet
  auto parsed = platform::parseJsonText(*bytes);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
    return;
  }
  debugLog("UserDefaults: %s is not a valid settings file; starting empty\n",
           file_.c_str());
  recovered_ = true;
  std::error_code ec;
  // The rename has to come before the save, which writes an empty object under the same name.
  // Valid JSON that is not an object, such as a list, ends up here too.
  std::filesystem::rename(file_, file_.string() + ".corrupt", ec);
  // No lock is needed yet, as no other thread can know the object during construction.
  saveLocked();
}

UserDefaults& UserDefaults::standard() {
  static std::mutex mutex;
  static std::unique_ptr<UserDefaults> current;
  auto file = Paths::libraryFolder() / "Preferences" / "defaults.json";
  std::lock_guard<std::mutex> lock(mutex);
  if (!current || current->file_ != file) {
    // Earlier instances stay alive (callers may hold references); only the
    // pointer moves to the store of the new home folder.
    static std::vector<std::unique_ptr<UserDefaults>> retired;
    if (current) retired.push_back(std::move(current));
    current = std::make_unique<UserDefaults>(file);
  }
  return *current;
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

// Numbers are turned into text, so 5 gives "5" and 2.5 gives "2.5"; booleans, null, arrays and
// objects give "".
std::string UserDefaults::stringForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
  if (v->is_number()) return v->dump();
  return {};
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return 0;
  if (v->is_number()) return platform::jsonInteger<int64_t>(*v, 0);
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) {
    return platform::leadingInteger<long long>(v->get<std::string>(), 0);
  }
  return 0;
}

// Text counts as true in four exact spellings, so "TRUE" and "Yes" are false. A number is true
// when it is not zero, 0.5 included.
bool UserDefaults::boolForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    const auto s = v->get<std::string>();
    return s == "YES" || s == "yes" || s == "true" || s == "1";
  }
  return false;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return 0;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    return platform::leadingNumber(v->get<std::string>(), 0.0);
  }
  return 0;
}

// A value of another type also gives the empty array, so callers can iterate over the result
// unchecked.
nlohmann::json UserDefaults::arrayForKey(const std::string& key) const {
  auto v = objectForKey(key);
  return (v && v->is_array()) ? *v : nlohmann::json::array();
}

nlohmann::json UserDefaults::dictionaryForKey(const std::string& key) const {
  auto v = objectForKey(key);
  return (v && v->is_object()) ? *v : nlohmann::json::object();
}

void UserDefaults::setObject(const std::string& key, nlohmann::json value) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = std::move(value);
  saveLocked();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // erase returns the number of keys removed, so removing an absent key writes nothing.
  if (values_.erase(key)) saveLocked();
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  return saveLocked();
}

// The caller holds mutex_, except in the constructor. The replace handler matters because dump
// would otherwise throw on a string with ill-formed UTF-8.
bool UserDefaults::saveLocked() {
  return writeFileAtomically(file_, values_.dump(1, '\t', false,
                                                 nlohmann::json::error_handler_t::replace));
}

}  // namespace platform
