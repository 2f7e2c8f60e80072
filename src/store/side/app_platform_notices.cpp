// App notices and app operation records.
#include "platform/notification_center.h"
#include "store/records/record_fields.h"
#include "store/side/app_platform_doa.h"
#include "store/side/side_services.h"
#include "store/store_log.h"
#include "util/StringUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// Posted by the two methods that mark many notices as read at once; marking a single notice does
// not post it.
constexpr const char* kRefreshNotification = "APP_PUSH_REFRESH_NOTIFICATION";

}  // namespace

// A notice for an app that is not stored is not kept: the app list is synchronised instead and the
// answer is false, before a transaction is opened. Otherwise the notice and the conversation's
// last message are written in one transaction.
bool APPPlatformDOA::saveAPPPushNotification(APPPushNotification& n) {
  if (getAPPModelByAppid(n.appid)->appid.empty()) {
    store::sideServices()->syncAppList();
    return false;
  }
  TransactionScope transaction(*this);
  if (!transaction.begun()) return false;
  int64_t id = insertWithNextId("apps_msg_table", "msgId",
                                {"read_flag", "appid", "notinum", "pri", "title", "summary", "pushurl", "notitime", "src"},
                                {n.read_flag, n.appid, n.notinum, n.pri, n.title, n.summary, n.pushurl, n.notitime,
                                 n.src});
  if (id <= 0) {
    storeLog("-[APPPlatformDOA saveAPPPushNotification:],exe state is error");
    rollbackTransaction();
    return false;
  }
  storeLog("msgid---------" + std::to_string(id));
  // The app is read again inside the transaction, so showflag is the value that holds while the
  // notice is written, not the one seen by the check at the top.
  auto app = getAPPModelByAppid(n.appid);
  if (app->showflag == 1) {
    // The update below changes only an existing row, so the conversation must be there first.
    addAppConversationIfMissing(*app);
    // The preview joins title and summary: "Leave" and "Approved" give "Leave: Approved". A
    // failure here is logged but does not undo the notice, which is still committed.
    if (!run({"update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, last_msg_type = 0, "
              "display_flag = 0 where conv_id = ? and conv_type = 4",
              {id, n.title + ": " + n.summary, std::to_string(n.notitime), n.appid}})) {
      storeLog("-[APPPlatformDOA saveAPPPushNotification:],exe state is error (conversation)");
    }
  }
  if (!commitTransaction()) return false;
  // The caller's object gets its id only after the commit, so a false answer leaves msgId as it
  // was.
  n.msgId = static_cast<int32_t>(id);
  return true;
}

int32_t APPPlatformDOA::getMaxMsgId() { return queryInt("select max(msgId) from apps_msg_table"); }

// Shared by the list queries. The statement must select all columns of apps_msg_table, since
// saveResultToAPPNotification reads them by name.
std::vector<std::shared_ptr<APPPushNotification>> APPPlatformDOA::notices(const SqlStatement& sql) {
  std::vector<std::shared_ptr<APPPushNotification>> list;
  for (const json& row : querySql(sql)) {
    auto n = std::make_shared<APPPushNotification>();
    saveResultToAPPNotification(row, *n);
    list.push_back(n);
  }
  return list;
}

// Ordered by msgId, the order of saving, whereas the paged variant below orders by notitime. The
// two can differ when a notice with an earlier time is saved later.
std::vector<std::shared_ptr<APPPushNotification>> APPPlatformDOA::getAPPPushNotificationWithAppid(
    const std::string& appid) {
  return notices({"select * from apps_msg_table where appid = ? order by msgId asc", {appid}});
}

// Pages run from the oldest notice: limit 20 with offset 40 gives the 41st to the 60th.
std::vector<std::shared_ptr<APPPushNotification>> APPPlatformDOA::getAPPPushNotificationWithAppidAndLimitAndOffset(
    const std::string& appid, int32_t limit, int32_t offset) {
  return notices({"select * from apps_msg_table where appid = ? order by notitime asc limit ? offset ?",
                  {appid, limit, offset}});
}

// Counts read and unread notices alike, so it is the total that the paged query's offset runs
// over.
int32_t APPPlatformDOA::getMsgCountByAppId(const std::string& appid) {
  return queryInt({"select count(*) from apps_msg_table where appid = ?", {appid}});
}

int32_t APPPlatformDOA::getAllNewPushNotiCountWithAppid(const std::string& appid) {
  return queryInt({"select count(*) from apps_msg_table where read_flag = 0 and appid = ?", {appid}});
}

int32_t APPPlatformDOA::getAllNewPushNotiCount() {
  return queryInt("select count(*) from apps_msg_table where read_flag = 0");
}

// The subquery leaves out notices whose app has no row in apps_list, which getAllNewPushNotiCount
// does count.
int32_t APPPlatformDOA::getAllNewPushNotiCountOutOfMine() {
  return queryInt("select count(*) from apps_msg_table where read_flag = 0 and appid in "
                  "(select appid from apps_list where appShowFlag = 0)");
}

// Selects by showflag, not appShowFlag, so one unread notice can be counted both here and in
// getAllNewPushNotiCountOutOfMine.
int32_t APPPlatformDOA::getAllNewPushCountOfAPPInContactList() {
  return queryInt("select count(*) from apps_msg_table where read_flag = 0 and appid in "
                  "(select appid from apps_list where showflag = 1)");
}

void APPPlatformDOA::updateReadFlagOfAPPNoti(const std::string& appid) {
  run({"update apps_msg_table set read_flag = 1 where appid = ?", {appid}});
  // Posted after the update, so an observer that counts again reads the new flags.
  platform::NotificationCenter::defaultCenter().post(kRefreshNotification);
}

// Finds the row by msgId alone, so the notice must come from a query or a successful save.
void APPPlatformDOA::updateReadFlagOfAPPPushNotification(const APPPushNotification& n) {
  run({"update apps_msg_table set read_flag = 1 where msgId = ?", {n.msgId}});
}

// Uses the same showflag condition as getAllNewPushCountOfAPPInContactList, so the notices that
// method counts are the ones marked here. Change both together.
void APPPlatformDOA::setAllAppMsgInContactListToRead() {
  run("update apps_msg_table set read_flag = 1 where appid in (select appid from apps_list where showflag = 1)");
  platform::NotificationCenter::defaultCenter().post(kRefreshNotification);
}

void APPPlatformDOA::deleteAPPPushNotification(const APPPushNotification& n) {
  run({"delete from apps_msg_table where msgId = ?", {n.msgId}});
}

void APPPlatformDOA::deleteAPPPushByAppid(const std::string& appid) {
  run({"delete from apps_msg_table where appid = ?", {appid}});
}

// Takes its id the way a notice does, inside the transaction and handed to the caller after the
// commit, but does not check that the app is stored.
bool APPPlatformDOA::saveOneAPPStateRecord(APPStateRecord& r) {
  TransactionScope transaction(*this);
  if (!transaction.begun()) return false;
  int64_t id = insertWithNextId("apps_state_record", "recordid", {"appid", "optype", "optime"},
                                {r.appid, r.optype, r.optime});
  if (id <= 0) {
    storeLog("-[APPPlatformDOA saveOneAPPStateRecord:],exe state is error");
    rollbackTransaction();
    return false;
  }
  storeLog("msgid---------" + std::to_string(id));
  if (!commitTransaction()) return false;
  r.recordid = static_cast<int32_t>(id);
  return true;
}

int32_t APPPlatformDOA::getMaxStateRecord() { return queryInt("select max(recordid) from apps_state_record"); }

std::shared_ptr<APPStateRecord> APPPlatformDOA::getLatestAPPStateRecordOfApp(const std::string& appid) {
  auto record = std::make_shared<APPStateRecord>();
  // The times are compared as text, which matches the order of time as long as they have the same
  // number of digits.
  json rows = querySql({"select * from apps_state_record where appid = ? order by cast(optime as text) desc limit 1",
                        {appid}});
  if (!rows.empty()) saveResultToAPPStateRecord(rows[0], *record);
  return record;
}

void APPPlatformDOA::saveResultToAPPNotification(const json& row, APPPushNotification& n) {
  n.msgId = rowInt(row, "msgId");
  n.read_flag = rowInt(row, "read_flag");
  n.appid = rowText(row, "appid");
  n.notinum = rowInt(row, "notinum");
  n.pri = rowInt(row, "pri");
  n.title = rowText(row, "title");
  n.summary = rowText(row, "summary");
  n.pushurl = rowText(row, "pushurl");
  n.notitime = rowInt(row, "notitime");
  n.src = rowText(row, "src");
  // Not a column: the display text is worked out from notitime on each read, so it has to be set
  // after it.
  n.notiTimeDisplay = StringUtil::getDisplayTime(std::to_string(n.notitime));
}

void APPPlatformDOA::saveResultToAPPStateRecord(const json& row, APPStateRecord& r) {
  r.recordid = rowInt(row, "recordid");
  r.appid = rowText(row, "appid");
  r.optype = rowInt(row, "optype");
  r.optime = rowText(row, "optime");
}
