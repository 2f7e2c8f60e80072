// Apps of the app platform and their folders.
#include "platform/user_defaults.h"
#include "store/records/record_fields.h"
#include "store/side/app_platform_doa.h"
#include "store/store_log.h"
#include "util/safe_path.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// An absent list is bound as null and an empty one as the text "[]", so the column keeps the two
// apart.
json arrayText(const std::optional<std::vector<std::string>>& list) {
  if (!list) return nullptr;
  return platform::dumpReplacing(json(*list));
}

// Reads back what arrayText wrote. Text that is not a JSON array gives no list rather than an
// empty one, and elements that are not strings are dropped: ["a", 5, "b"] gives a and b.
std::optional<std::vector<std::string>> parseArray(const json& row, const char* key) {
  if (!row.contains(key)) return std::nullopt;
  json parsed = platform::parseJsonText(rowText(row, key));
  if (!parsed.is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const json& v : parsed) {
    if (v.is_string()) list.push_back(v.get<std::string>());
  }
  return list;
}

}  // namespace

// The instance is built on the first call, once even if several threads arrive together, and is
// registered with Orvix before a caller can get hold of it.
std::shared_ptr<APPPlatformDOA> APPPlatformDOA::getDatabase() {
  static std::shared_ptr<APPPlatformDOA> shared = [] {
    auto dao = std::make_shared<APPPlatformDOA>();
    Orvix::registerConnectionBorrower("APPPlatformDOA", dao);
    return dao;
  }();
  return shared;
}

// Applies an announced list in one transaction. For synctype 1 and 2 the stored row decides
// between update and insert, not which of the two values came; 3 deletes, and other values are
// skipped. The answer is that of the commit.
bool APPPlatformDOA::saveAPPListInfo(const std::vector<std::shared_ptr<APPListModel>>& list) {
  TransactionScope transaction(*this);
  if (!transaction.begun()) return false;
  for (const auto& app : list) {
    if (!app) continue;
    if (app->synctype == 1 || app->synctype == 2) {
      auto stored = getAPPModelByAppid(app->appid);
      if (!stored->appid.empty()) {
        // The update leaves isnew, appShowFlag and downloadFlag as stored, so what was recorded
        // locally about the app outlasts a new announcement.
        updateAPPInfoWithNewAppModel(*stored, *app);
        continue;
      }
      // A first-time app starts with these local flags whatever the list carried. They are set on
      // the caller's own object, since the list holds shared pointers.
      app->isnew = 1;
      app->appShowFlag = 0;
      app->downloadFlag = 0;
      addOneAPPInfo(*app);
      platform::UserDefaults::standard().setBool("APP_NEW_DEFAULT", true);
    } else if (app->synctype == 3) {
      // Looking the app up first makes an unknown id harmless: the lookup answers an empty model,
      // and deleteAPPModel returns at once on an empty appid.
      deleteAPPModel(*getAPPModelByAppid(app->appid));
    }
  }
  return commitTransaction();
}

// The conversation takes the app id as its own id, so the lookup by appid is what keeps a second
// one from being added.
void APPPlatformDOA::addAppConversationIfMissing(const APPListModel& app) {
  auto ops = convOps();
  if (ops->searchConversationBy(app.appid)) return;
  ops->addConversation(
      json::array({{{"conv_id", app.appid}, {"conv_type", "4"}, {"conv_title", app.appname}, {"recv_flag", "0"}}}));
}

// stored must be the row as read before this call, because the old showflag is compared with the
// new one after the write. 0 to 1 adds the conversation, 1 to 0 deletes it with its records, and
// an unchanged flag touches neither. If the write fails, the conversation stays as it was.
bool APPPlatformDOA::updateAPPInfoWithNewAppModel(const APPListModel& stored, const APPListModel& fresh) {
  bool ok = run({"update apps_list set apptype = ?, appname = ?, appicon = ?, appvers = ?, uptime = ?, serverurl = ?, "
                 "permission = ?, cacheurl = ?, showflag = ?, appdesc = ?, apppics = ? where appid = ?",
                 {fresh.apptype, fresh.appname, fresh.appicon, fresh.appvers, fresh.uptime, fresh.serverurl,
                  fresh.permission, arrayText(fresh.cacheurl), fresh.showflag, fresh.appdesc, arrayText(fresh.apppics),
                  fresh.appid}});
  if (!ok) {
    storeLog("-[APPPlatformDOA updateAPPInfo:withNewAppModel:],exe state is error");
    return false;
  }
  if (stored.showflag == 0 && fresh.showflag == 1) {
    addAppConversationIfMissing(fresh);
  } else if (stored.showflag == 1 && fresh.showflag == 0) {
    convOps()->deleteConvAndConvRecordsBy(fresh.appid);
  }
  return true;
}

// The values are bound by position and must follow the column list. appShowFlag, showflag and
// downloadFlag stand side by side as integers, so a swap there would raise no error.
bool APPPlatformDOA::addOneAPPInfo(const APPListModel& a) {
  if (!run({"insert or replace into apps_list(appid, apptype, appname, appicon, appvers, uptime, serverurl, "
            "permission, cacheurl, isnew, appShowFlag, showflag, downloadFlag, appdesc, apppics) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {a.appid, a.apptype, a.appname, a.appicon, a.appvers, a.uptime, a.serverurl, a.permission,
             arrayText(a.cacheurl), a.isnew, a.appShowFlag, a.showflag, a.downloadFlag, a.appdesc,
             arrayText(a.apppics)}})) {
    storeLog("-[APPPlatformDOA addOneAPPInfo:],exe state is error");
    return false;
  }
  if (a.showflag == 1) addAppConversationIfMissing(a);
  return true;
}

std::vector<std::shared_ptr<APPListModel>> APPPlatformDOA::getAPPList() {
  std::vector<std::shared_ptr<APPListModel>> list;
  for (const json& row : querySql("select * from apps_list order by rowid")) {
    auto app = std::make_shared<APPListModel>();
    saveResultToAPPModel(row, *app);
    list.push_back(app);
  }
  return list;
}

// appShowFlag is a column apart from showflag: it is changed by
// updateHasAddedOfAPPModelWithAppShowflag, while showflag comes with the announced app and decides
// whether it has a conversation.
std::vector<std::shared_ptr<APPListModel>> APPPlatformDOA::getAPPListWithAppShowflag(int32_t flag) {
  std::vector<std::shared_ptr<APPListModel>> list;
  for (const json& row : querySql({"select * from apps_list where appShowFlag = ? order by rowid", {flag}})) {
    auto app = std::make_shared<APPListModel>();
    saveResultToAPPModel(row, *app);
    list.push_back(app);
  }
  return list;
}

std::shared_ptr<APPListModel> APPPlatformDOA::getAPPModelByAppid(const std::string& appid) {
  auto app = std::make_shared<APPListModel>();
  json rows = querySql({"select * from apps_list where appid = ?", {appid}});
  if (!rows.empty()) saveResultToAPPModel(rows[0], *app);
  return app;
}

void APPPlatformDOA::updateHasAddedOfAPPModelWithAppShowflag(const std::string& appid, int32_t flag) {
  run({"update apps_list set appShowFlag = ? where appid = ?", {flag, appid}});
}

void APPPlatformDOA::setAPPModelRead(const std::string& appid) {
  run({"update apps_list set isnew = 0 where appid = ?", {appid}});
}

void APPPlatformDOA::setAPPModelDownLoadFlag(const std::string& appid) {
  run({"update apps_list set downloadFlag = 1 where appid = ?", {appid}});
}

int32_t APPPlatformDOA::getAllNewAppsCount() { return queryInt("select count(*) from apps_list where isnew = 1"); }

std::filesystem::path APPPlatformDOA::getAPPResPath(const std::string& appid) {
  return userFilesFolder() / "appIcons" / util::safeFileComponent(appid);
}

// Works from the appid alone, so the other fields of the model need not be filled. The row in
// apps_list goes last, after the folder, the notices and the conversation.
void APPPlatformDOA::deleteAPPModel(const APPListModel& app) {
  if (app.appid.empty()) return;
  // The folder must be a child of "appIcons": the sanitised name never
  // climbs, and the check below holds even if that ever changed.
  const std::filesystem::path folder = getAPPResPath(app.appid);
  const std::filesystem::path icons = (userFilesFolder() / "appIcons").lexically_normal();
  // Normalising works on the text of the path and resolves "..": "<user>/appIcons/../x" becomes
  // "<user>/x", whose parent is no longer appIcons, and the comparison fails.
  const std::filesystem::path normal = folder.lexically_normal();
  if (normal.parent_path() == icons && normal.filename() != "." && normal.filename() != "..") {
    // With an error code a failed removal is reported here instead of thrown, so the database rows
    // are still deleted. A folder that does not exist is no error.
    std::error_code ec;
    std::filesystem::remove_all(normal, ec);
    if (ec) storeLog("-[APPPlatformDOA deleteAPPModel:],the app folder was not removed: " + ec.message());
  } else {
    storeLog("-[APPPlatformDOA deleteAPPModel:],refused a folder outside appIcons");
  }
  deleteAPPPushByAppid(app.appid);
  convOps()->deleteConvAndConvRecordsBy(app.appid);
  run({"delete from apps_list where appid = ?", {app.appid}});
}

// Expects a row with all columns of apps_list. A column added to the table has to be added here as
// well as to the insert and, if the server may change it, to the update.
void APPPlatformDOA::saveResultToAPPModel(const json& row, APPListModel& a) {
  a.appid = rowText(row, "appid");
  a.apptype = rowInt(row, "apptype");
  a.appname = rowText(row, "appname");
  a.appicon = rowText(row, "appicon");
  a.appvers = rowText(row, "appvers");
  a.uptime = rowText(row, "uptime");
  a.serverurl = rowText(row, "serverurl");
  a.permission = rowInt(row, "permission");
  a.cacheurl = parseArray(row, "cacheurl");
  a.isnew = rowInt(row, "isnew");
  a.appShowFlag = rowInt(row, "appShowFlag");
  a.showflag = rowInt(row, "showflag");
  a.downloadFlag = rowInt(row, "downloadFlag");
  a.appdesc = rowText(row, "appdesc");
  a.apppics = parseArray(row, "apppics");
}
