/*
 * Checks app-platform texts pushed by the server and stores them. Each of the two entry points
 * parses its text, fills records field by field, tests them and only then opens the store, so a
 * malformed text leaves the store untouched. A notice additionally needs its app to be in the
 * store already, which ties it to an earlier app list. Refusals go through one helper that logs
 * the reason and yields false.
 */
#include "session/messages/app_platform_push.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "session/messages/push_json.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/side/app_platform_doa.h"
#include "store/side/side_records.h"
#include "platform/json_text.h"

namespace session {

namespace {

using nlohmann::json;

using push_json::numberOf;
using push_json::textOf;

// Accepts an id only if it can serve as a single folder name: "mail-2.app" passes, while "a/b"
// fails on the slash and ".." is refused by name.
bool validAppId(const std::string& id) {
  if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
  // The bytes are read as unsigned because std::isalnum is undefined for negative values, which
  // UTF-8 bytes could give as plain char.
  for (unsigned char c : id) {
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  }
  return true;
}

bool refuse(const char* what, const char* reason) {
  logf("%s refused: %s", what, reason);
  return false;
}

}  // namespace

bool saveAppListPush(const std::string& text) {
  constexpr const char* kWhat = "app list push";
  const json j = platform::parseJsonText(text);
  if (!j.is_object() || !j.contains("apps") || !j["apps"].is_array()) return refuse(kWhat, "no app array");
  std::vector<std::shared_ptr<APPListModel>> list;
  for (const json& a : j["apps"]) {
    // One bad entry refuses the whole list, since saving happens only after the loop; entries
    // already collected are dropped with it.
    if (!a.is_object()) return refuse(kWhat, "an entry that is no object");
    auto app = std::make_shared<APPListModel>();
    app->appid = textOf(a, "appid");
    app->appname = textOf(a, "appname");
    app->appicon = textOf(a, "appicon");
    app->appvers = textOf(a, "appvers");
    app->apptype = numberOf(a, "apptype", 0);
    app->serverurl = textOf(a, "serverurl");
    app->appdesc = textOf(a, "appdesc");
    app->showflag = numberOf(a, "showflag", 0);
    // A missing sync type counts as 1, an added app, and therefore needs a name.
    app->synctype = numberOf(a, "synctype", 1);
    if (!validAppId(app->appid)) return refuse(kWhat, "an app id that is no folder name");
    if (app->synctype < 1 || app->synctype > 3) return refuse(kWhat, "an unknown sync type");
    // A removal (3) is identified by its id alone, so only added and changed apps must bring a
    // name.
    if (app->synctype != 3 && app->appname.empty()) return refuse(kWhat, "an app without a name");
    list.push_back(app);
  }
  auto apps = APPPlatformDOA::getDatabase();
  if (!apps || !apps->saveAPPListInfo(list)) return refuse(kWhat, "the apps were not stored");
  logf("app list push: %zu apps stored", list.size());
  return true;
}

bool saveAppNoticePush(const std::string& text) {
  constexpr const char* kWhat = "app notice push";
  const json j = platform::parseJsonText(text);
  if (!j.is_object()) return refuse(kWhat, "not a JSON object");
  APPPushNotification n;
  n.appid = textOf(j, "appid");
  n.title = textOf(j, "title");
  n.summary = textOf(j, "summary");
  n.pushurl = textOf(j, "pushurl");
  n.notitime = numberOf(j, "notitime", 0);
  n.pri = numberOf(j, "pri", 0);
  n.notinum = numberOf(j, "notinum", 0);
  n.src = textOf(j, "src");
  n.read_flag = 0;
  if (!validAppId(n.appid)) return refuse(kWhat, "an app id that is no folder name");
  if (n.title.empty()) return refuse(kWhat, "no title");
  if (n.notitime <= 0) return refuse(kWhat, "no time");
  auto apps = APPPlatformDOA::getDatabase();
  auto db = OrvixDAO::getDatabase();
  if (!apps || !db) return refuse(kWhat, "no store");
  // An app the store does not know shows up as a model with an empty id.
  if (apps->getAPPModelByAppid(n.appid)->appid.empty()) return refuse(kWhat, "an unknown app");
  if (!apps->saveAPPPushNotification(n)) return refuse(kWhat, "the notice was not stored");
  logf("app notice push: notice %d of %s stored", n.msgId, n.appid.c_str());
  // Announced only after the notice is stored; the app id doubles as the conversation id.
  db->sendNewConvNotificationAndCmdType({{"conv_id", n.appid}}, 1);
  return true;
}

}  // namespace session
