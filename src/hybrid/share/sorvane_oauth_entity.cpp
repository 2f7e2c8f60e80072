// The stored sign-ins: the preferences hold the names, genders and expiry
// dates, the keychain the tokens.
#include "hybrid/share/sorvane_oauth_entity.h"

#include "platform/keychain.h"
#include "platform/user_defaults.h"

namespace hybrid::share {
namespace {
// The tokens are filed under this service name. A changed value would no longer find the tokens
// already in the keychain.
constexpr const char* kStoreKeychainService = "keychainUlvaneOAuth";

platform::UserDefaults& prefs() { return platform::UserDefaults::standard(); }

// An empty string is stored as a value; the key is not removed. Synchronizing at once means each
// setter finishes its own write.
void putText(const char* key, const std::string& v) {
  prefs().setString(key, v);
  prefs().synchronize();
}
void putInt(const char* key, int v) {
  prefs().setInteger(key, v);
  prefs().synchronize();
}
// No date removes the key, so that getDate later reports none and not a date of 0.
void putDate(const char* key, std::optional<double> v) {
  if (v) {
    prefs().setDouble(key, *v);
  } else {
    prefs().removeObjectForKey(key);
  }
  prefs().synchronize();
}
// Reads the raw object, because a missing key must stay distinct from a stored 0. A value that is
// not a number counts as missing too.
std::optional<double> getDate(const char* key) {
  auto v = prefs().objectForKey(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}
// A missing keychain item reads as an empty string, so callers cannot tell it from an empty token.
std::string getSecret(const char* account) {
  return platform::Keychain::shared().password(kStoreKeychainService, account).value_or("");
}
// An empty token deletes the item, which getSecret then reads back as empty again. This is how
// clearQQ and clearSina remove their tokens.
void putSecret(const char* account, const std::string& v) {
  if (v.empty()) {
    platform::Keychain::shared().deletePassword(kStoreKeychainService, account);
  } else {
    platform::Keychain::shared().setPassword(kStoreKeychainService, account, v);
  }
}

}  // namespace

// Built on first use and kept until the program ends. The accessors go straight to the preferences
// or the keychain, so nothing is cached here.
SorvaneOAuthEntity& SorvaneOAuthEntity::shared() {
  static SorvaneOAuthEntity e;
  return e;
}

std::string SorvaneOAuthEntity::qq_uid() const { return prefs().stringForKey("kOAuthQQUID"); }
void SorvaneOAuthEntity::setQq_uid(const std::string& v) { putText("kOAuthQQUID", v); }
int SorvaneOAuthEntity::qq_gender() const { return static_cast<int>(prefs().integerForKey("kOAuthQQGender")); }
void SorvaneOAuthEntity::setQq_gender(int v) { putInt("kOAuthQQGender", v); }
std::string SorvaneOAuthEntity::qq_nick() const { return prefs().stringForKey("kOAuthQQNick"); }
void SorvaneOAuthEntity::setQq_nick(const std::string& v) { putText("kOAuthQQNick", v); }
std::string SorvaneOAuthEntity::qq_token() const { return getSecret("kOAuthQQToken"); }
void SorvaneOAuthEntity::setQq_token(const std::string& v) { putSecret("kOAuthQQToken", v); }
std::optional<double> SorvaneOAuthEntity::qq_expiredate() const { return getDate("kOAuthQQExpireDate"); }
void SorvaneOAuthEntity::setQq_expiredate(std::optional<double> v) { putDate("kOAuthQQExpireDate", v); }

std::string SorvaneOAuthEntity::sina_uid() const { return prefs().stringForKey("kOAuthSinaUID"); }
void SorvaneOAuthEntity::setSina_uid(const std::string& v) { putText("kOAuthSinaUID", v); }
int SorvaneOAuthEntity::sina_gender() const { return static_cast<int>(prefs().integerForKey("kOAuthSinaGender")); }
void SorvaneOAuthEntity::setSina_gender(int v) { putInt("kOAuthSinaGender", v); }
std::string SorvaneOAuthEntity::sina_nick() const { return prefs().stringForKey("kOAuthSinaNick"); }
void SorvaneOAuthEntity::setSina_nick(const std::string& v) { putText("kOAuthSinaNick", v); }
std::string SorvaneOAuthEntity::sina_token() const { return getSecret("kOAuthSinaToken"); }
void SorvaneOAuthEntity::setSina_token(const std::string& v) { putSecret("kOAuthSinaToken", v); }
std::optional<double> SorvaneOAuthEntity::sina_expiredate() const { return getDate("kOAuthSinaExpireDate"); }
void SorvaneOAuthEntity::setSina_expiredate(std::optional<double> v) { putDate("kOAuthSinaExpireDate", v); }

// Goes through the setters: the uid and nick stay as empty strings and the gender as 0, while the
// token and the expiry date are removed.
void SorvaneOAuthEntity::clearQQ() {
  setQq_uid("");
  setQq_gender(0);
  setQq_nick("");
  setQq_token("");
  setQq_expiredate(std::nullopt);
}

// Touches the Sina keys only, so a QQ user stays signed in.
void SorvaneOAuthEntity::clearSina() {
  setSina_uid("");
  setSina_gender(0);
  setSina_nick("");
  setSina_token("");
  setSina_expiredate(std::nullopt);
}

}  // namespace hybrid::share
