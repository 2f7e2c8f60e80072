/*
 * Keeps the signed-in person's record in memory and moves it between the preferences and the
 * keychain. The manager is created on first use and loads the record at once; later changes stay
 * in memory until saveAccountInfoToDisk is called. One table of keys and member pointers drives
 * both loading and saving of the text fields. The user id doubles as the keychain account, so
 * password and gesture lookups need a non-empty one. The mutex guards the making and dropping of
 * the instance, not the record's fields.
 */
#include "shell/rez_account.h"

#include <mutex>

#include "NetWorks/server_info.h"
#include "Utils/string_helpers.h"
#include "platform/keychain.h"
#include "platform/user_defaults.h"
#include "shell/shell_portal_context.h"

namespace {

std::mutex g_account_manager_mutex;
std::unique_ptr<REZAAccountManager>& accountManagerSlot() {
  static std::unique_ptr<REZAAccountManager> instance;
  return instance;
}

// Preference keys of the persisted text fields, in save order.
struct TextField {
  const char* key;
  // A pointer to member, so one loop can reach the same field in whichever record is current.
  REZAAccount::Text REZAAccount::*field;
};
const TextField kTextFields[] = {
    {"vid", &REZAAccount::vid},
    {"UKey_Employeeid", &REZAAccount::employeeId},
    {"UKey_Userid", &REZAAccount::userid},
    {"UKey_LoginName", &REZAAccount::loginName},
    {"employeeName", &REZAAccount::employeeName},
    {"UKey_ImageUrl", &REZAAccount::imageurl},
    {"UKey_Name", &REZAAccount::name},
    {"UKey_Apartment", &REZAAccount::apartment},
    {"UKey_Nameid", &REZAAccount::nameid},
    {"UKey_Position", &REZAAccount::position},
    {"UKey_Email", &REZAAccount::email},
    {"UKey_Mobile", &REZAAccount::mobile},
    {"UKey_Tel", &REZAAccount::tel},
    {"UKey_Fax", &REZAAccount::fax},
    {"UKey_Adress", &REZAAccount::address},
};
constexpr const char* kSavePasswordKey = "UKey_IsSavePassword";

REZAAccount::Text textPreference(const std::string& key) {
  auto v = platform::UserDefaults::standard().objectForKey(key);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  // Numbers and booleans are accepted and turned into text: 42 gives "42", 1.5 gives "1.5", true
  // gives "true". Arrays and objects count as absent.
  if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
  if (v->is_number() || v->is_boolean()) return v->dump();
  return std::nullopt;
}

std::optional<bool> boolPreference(const std::string& key) {
  auto v = platform::UserDefaults::standard().objectForKey(key);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) return utils::boolValue(v->get<std::string>());
  // A value of some other kind, such as an array, reads as false, while a missing or null one
  // stays absent.
  return false;
}

}  // namespace

bool REZAAccount::isLogin() const {
  ServerQZInfo& info = ServerQZInfo::sharedInstance();
  // The answer comes from the shared server info, not from this record's `cookies`.
  if (info.userDicCookies().empty()) return false;
  return !info.isCookieExpired();
}

std::string REZAAccount::description() const {
  auto t = [](const Text& v) { return v.value_or("(null)"); };
  return "employeeId:" + t(employeeId) + ",userid:" + t(userid) + ",imageurl:" + t(imageurl) + ",name:" + t(name) +
         ",nameid:" + t(nameid) + ",";
}

REZAAccountManager::REZAAccountManager() : account_(std::make_shared<REZAAccount>()) {
  loadAccountInfoFromDisk();
}

REZAAccountManager& REZAAccountManager::sharedInstance() {
  bool created = false;
  REZAAccountManager* manager;
  {
    std::lock_guard<std::mutex> lock(g_account_manager_mutex);
    if (!accountManagerSlot()) {
      // The constructor is private, so std::make_unique could not call it. It also reads the
      // stored account, which therefore happens under the lock.
      accountManagerSlot().reset(new REZAAccountManager());
      created = true;
    }
    manager = accountManagerSlot().get();
  }
  // Runs after the lock is released: std::mutex is not recursive, so a call back into
  // sharedInstance from under the lock would deadlock. The flag limits this to the call that made
  // the instance.
  if (created) shell::installPortalContext();
  return *manager;
}

void REZAAccountManager::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_account_manager_mutex);
  // References handed out by sharedInstance earlier dangle after this; the next call there builds
  // a new manager from disk.
  accountManagerSlot().reset();
}

void REZAAccountManager::loadAccountInfoFromDisk() {
  REZAAccount& a = *account_;
  for (const TextField& f : kTextFields) a.*(f.field) = textPreference(f.key);
  // Cleared first, so a password from an earlier user does not survive when no user id is stored.
  // The text fields have to be loaded before this, because the keychain lookup uses the new
  // userid.
  a.password = std::nullopt;
  if (a.userid && !a.userid->empty()) {
    a.password = platform::Keychain::shared().password(kLoginPasscodeService, *a.userid);
  }
  a.isSavePasswordStatus = boolPreference(kSavePasswordKey);
}

void REZAAccountManager::saveAccountInfoToDisk() {
  REZAAccount& a = *account_;
  platform::UserDefaults& d = platform::UserDefaults::standard();
  for (const TextField& f : kTextFields) {
    // An absent field is skipped, not erased, so its earlier stored value stays and returns at the
    // next load.
    if (a.*(f.field)) d.setString(f.key, *(a.*(f.field)));
    // Tied to the loginName row, which occurs once in the table, so the password is written once
    // per save, whether or not loginName has a value.
    if (f.field == &REZAAccount::loginName && a.password && a.userid && !a.userid->empty()) {
      platform::Keychain::shared().setPassword(kLoginPasscodeService, *a.userid, *a.password);
    }
  }
  if (a.isSavePasswordStatus) d.setBool(kSavePasswordKey, *a.isSavePasswordStatus);
  d.synchronize();
}

void REZAAccountManager::clearAccountInfo() {
  REZAAccount& a = *account_;
  // The keychain entries go first, while the user id is still in memory; after the reload below it
  // is empty and they could no longer be found.
  if (a.userid && !a.userid->empty()) {
    platform::Keychain::shared().deletePassword(kGesturePasscodeService, *a.userid);
    platform::Keychain::shared().deletePassword(kLoginPasscodeService, *a.userid);
  }
  platform::UserDefaults& d = platform::UserDefaults::standard();
  for (const char* key : {"UKey_LoginName", kSavePasswordKey, "employeeName", "UKey_Employeeid", "UKey_Userid",
                          "UKey_ImageUrl", "UKey_Name", "UKey_Apartment", "UKey_Nameid", "UKey_Position",
                          "UKey_Email", "UKey_Mobile", "UKey_Tel", "UKey_Fax", "UKey_Adress"}) {
    d.setString(key, "");
  }
  d.synchronize();
  a.cookies = nlohmann::json::array();
  // The reload brings the blanked text keys back as present but empty strings, which is why the
  // user id is tested for emptiness as well as presence.
  loadAccountInfoFromDisk();
}

bool REZAAccountManager::isSettingGesture() const {
  if (!account_->userid || account_->userid->empty()) return false;
  // Asks just whether an entry exists; its content is not looked at.
  return platform::Keychain::shared().password(kGesturePasscodeService, *account_->userid).has_value();
}

void REZAAccountManager::userLogout() { account_->cookies = nlohmann::json::array(); }
