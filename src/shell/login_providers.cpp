/*
 * Sends three portal requests and turns their answers into provider fields or stored account data.
 * Each setter fills substitutionDictionary, refresh hands those values to the shared start helper,
 * and the success callback reads the answer and signals the delegate, so the setter has to run
 * before refresh. A login answer also updates the saved cookies and the account, and uses the
 * login manager's source type to decide whether a change of user is announced.
 */
#include "shell/login_providers.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "NetWorks/qz_rest_client.h"
#include "Utils/qz_utils.h"
#include "NetWorks/server_info.h"
#include "platform/notification_center.h"
#include "shell/app_config.h"
#include "shell/login_manager.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"

namespace {
std::string otherUserText() { return shell::localizedText("portal_try_other_network"); }

// The whole name lower-cased, letters beyond ASCII included ("ÉRIC" is
// answered as "éric").
std::string lowercasedText(const std::string& s) {
  // The root locale keeps the result independent of the device language; Turkish rules, for
  // example, would turn "I" into a dotless letter and break the match with the answered name.
  std::string out;
  icu::UnicodeString::fromUTF8(s).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// The empty object is static because a reference is returned. When the answer is the request's
// own, the reference is valid only as long as result.
const nlohmann::json& answerOf(const ServerResult& result) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  return result.dic && result.dic->is_object() ? *result.dic : kEmpty;
}

template <typename P>
void start(P& provider, const char* className, const char* setter, const std::vector<networks::Arg>& args) {
  // The qualified call runs the base step only. A plain refresh() would reach the provider's own
  // version, which calls start again without end.
  provider.DataProvider::refresh();
  // The API object gets a weak pointer, so a request does not keep its provider alive. The
  // provider must be owned by a shared_ptr, or that pointer is empty.
  provider.api = PortalApi::make(className, provider.weak_from_this());
  if (!provider.api->setParamList(setter, args)) {
    // Nothing is sent; the screen shows what it shows for a failed request.
    provider.serverApi_RequestFailed(provider.api.get(), networks::RequestError{});
    return;
  }
  QZRestClient::execute(provider.api);
}

}  // namespace

void MobileLoginDataProvider::setParamListWithUserNamePassword(const std::string& userName,
                                                               const std::string& password) {
  substitutionDictionary = nlohmann::json::object();
  substitutionDictionary["username"] = userName;
  substitutionDictionary["password"] = password;
}

void MobileLoginDataProvider::refresh() {
  const auto& s = substitutionDictionary;
  start(*this, "REZAServerMobileLoginApi", "setParamListWithUserName:Password:",
        {s.value("username", std::string()), s.value("password", std::string())});
}

void MobileLoginDataProvider::serverApi_FinishedSuccessed(ServerApi* sent, const ServerResult& result) {
  const nlohmann::json& answer = answerOf(result);
  // A JSON null "userId" names nobody, so it matches no typed name, the empty one included.
  const std::optional<std::string> answered = QZUtils::stringFromObject(QZUtils::member(answer, "userId"));
  const std::string answeredUser = answered.value_or("");
  // 1. The answer must be for the user who logged in; a login sent without
  // a name, or with an empty one, has no user to match, and fails as well.
  std::optional<std::string> typed = sent ? sent->textParam("username") : std::nullopt;
  // Only the typed name is lower-cased: "Anna" matches an answered "anna" but not an answered
  // "Anna".
  if (!typed || typed->empty() || !answered || lowercasedText(*typed) != answeredUser) {
    // Nothing has been stored yet, so a rejected answer leaves the cookies and the account as they
    // were.
    dic = nlohmann::json{{"msg", otherUserText()}, {"extramsg", otherUserText()}, {"status", 7000}};
    safeDelegate_NetRequestFailed(this);
    return;
  }
  // 2. The login record.
  nlohmann::json record = answer;
  // record is a copy, so these edits do not touch the answer, which is still read for the account
  // below.
  record.erase("msg");
  record.erase("status");
  record["deviceId"] = AppConfig::sharedInstance().imei();
  record["appVersion"] = AppConfig::sharedInstance().stringClientVersion();
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({record}));
  // 3. A login as another user starts from a clean account.
  REZAAccountManager& manager = REZAAccountManager::sharedInstance();
  bool changed = false;
  // An account without a userid compares as "" and counts as another user, so a first login also
  // clears the account and sets changed.
  if (manager.account()->userid.value_or("") != answeredUser) {
    manager.clearAccountInfo();
    changed = true;
  }
  // 4. The account's fields, as typed.
  REZAAccount& account = *manager.account();
  account.vid = QZUtils::stringFromObject(QZUtils::member(answer, "vid"));
  account.userid = answeredUser;
  // The login name keeps the typed case, while userid holds the answered form: "Anna" and "anna".
  account.loginName = substitutionDictionary.value("username", std::string());
  account.password = substitutionDictionary.value("password", std::string());
  // 5.
  const int32_t source = LoginManager::sharedInstance().loginSourceType;
  // The check on return from the background sets source 2, and
  // checkUserLoginNeedAutoOpenLoginComplete sets 0, so a change of user through the latter is not
  // announced here.
  if (changed && (source == 1 || source == 2)) {
    platform::NotificationCenter::defaultCenter().post("NN_SwitchUserAccount");
  }
  // 6, 7.
  manager.saveAccountInfoToDisk();
  // Signalled last, after the account has been filled in and the save called, so the delegate can
  // already read the new user.
  safeDelegate_QuerySuccessed(this);
}

void CheckupateDataProvider::setParamListWithUserid(const std::optional<std::string>& userid) {
  substitutionDictionary = nlohmann::json::object();
  if (userid) substitutionDictionary["userid"] = *userid;
}

void CheckupateDataProvider::refresh() {
  // Without a userid the argument stays in its default state, which keeps "no user" apart from an
  // empty name.
  networks::Arg userid;
  if (substitutionDictionary.contains("userid")) userid = substitutionDictionary["userid"].get<std::string>();
  start(*this, "ServerCheckupateApi", "setParamListWithUserid:", {userid});
}

void CheckupateDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& answer = answerOf(result);
  url = QZUtils::stringFromObject(QZUtils::member(answer, "url")).value_or("");
  // A missing flag counts as 0, meaning no update; any other number means there is one.
  isUpdate = QZUtils::numberFromObject(QZUtils::member(answer, "ifupdate")).value_or(0) != 0;
  safeDelegate_QuerySuccessed(this);
}

void GetUrlDataProvider::setParamWithUrlId(const std::string& urlId) {
  substitutionDictionary = nlohmann::json::object();
  substitutionDictionary["urlid"] = urlId;
}

void GetUrlDataProvider::refresh() {
  start(*this, "ServerGetUrlFromUrlIdApi", "setParamWithUrlId:", {substitutionDictionary.value("urlid", std::string())});
}

void GetUrlDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  // A missing address still ends in success with jumpUrl empty, so the delegate has to test it
  // before jumping.
  jumpUrl = QZUtils::stringFromObject(QZUtils::member(answerOf(result), "url")).value_or("");
  safeDelegate_QuerySuccessed(this);
}
