// The roaming lists: sync after login, the user's changes and the notices
// of changes made on the user's other devices.
#include "session/roaming/user_data_conn.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/commands/presence.h"
#include "engine/commands/roaming.h"
#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "session/request_deadlines.h"
#include "session/roaming/roaming_tunables.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/orvix_user.h"
#include "store/side/user_data_dao.h"
#include "util/UserDefaults.h"
#include "util/ui/UserTipsUtil.h"

using nlohmann::json;

namespace {

constexpr size_t kMaxRoamingIds = session::kRoamingMaxIds;

// Describes one roaming list. The stamps are pointers to members of conn, so one send function
// serves all three lists.
struct TypeInfo {
  const char* what;       // for the stamp log line
  const char* sentLog;    // once the request went out
  std::atomic<int32_t> conn::*oldStamp;
  std::atomic<int32_t> conn::*newStamp;
};

// Gives null for an unknown data type, which sendUserDataSync takes as nothing to send.
const TypeInfo* typeInfo(int dataType) {
  static const TypeInfo emps{"同步常用联系人", "发出同步常用联系人指令", &conn::oldCommonEmpUpdateTime,
                             &conn::newCommonEmpUpdateTime};
  static const TypeInfo depts{"同步常用部门", "发出同步常用部门指令", &conn::oldCommonDeptUpdateTime,
                              &conn::newCommonDeptUpdateTime};
  static const TypeInfo defaults{"同步缺省常用联系人", "发出同步缺省联系人请求",
                                 &conn::oldDefaultCommonEmpUpdateTime, &conn::newDefaultCommonEmpUpdateTime};
  switch (dataType) {
    case session::kRoamingCommonEmps: return &emps;
    case session::kRoamingCommonDepts: return &depts;
    case session::kRoamingDefaultCommonEmps: return &defaults;
    default: return nullptr;
  }
}

uint32_t ownUserId(conn& c) { return platform::leadingInteger<uint32_t>(c.userId.get(), 0u); }

// An id the 32-bit wire field holds, as a number or a decimal text; a
// negative or larger one is no id (it was wrapped).
bool userDataIdOf(const json& id, uint32_t* out) {
  std::optional<uint32_t> v;
  if (id.is_number_integer()) {
    // Fractions such as 3.5 do not get here, since only integer JSON numbers pass the test above.
    v = platform::jsonInteger<uint32_t>(id);
  } else if (id.is_string()) {
    const std::string& s = id.get_ref<const std::string&>();
    // Only plain digits pass, so "-5", "+7" and " 7" are refused before any conversion, as is an
    // empty text.
    if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos) v = platform::integerInText<uint32_t>(s);
  }
  if (!v) return false;
  *out = *v;
  return true;
}

// The department form of an id part: the ids as texts, the count clamped
// to what the record holds.
json deptIdsOf(const uint8_t* idPart) {
  // Copied into a typed record because the id part is a bare byte pointer with no promised
  // alignment. It must point to at least sizeof(deptlist) bytes.
  deptlist list;
  std::memcpy(&list, idPart, sizeof list);
  json ids = json::array();
  const size_t n = std::min<size_t>(list.count, kMaxRoamingIds);
  for (size_t i = 0; i < n; ++i) ids.push_back(std::to_string(list.ids[i]));
  return ids;
}

}  // namespace

std::shared_ptr<UserDataConn> UserDataConn::getConn() {
  static std::shared_ptr<UserDataConn> shared = std::make_shared<UserDataConn>();
  return shared;
}

// Asks for one list if the server's stamp is newer than the stored one. True means that the
// request went out; false covers an unknown type, a list that is up to date and a failed send
// alike.
bool UserDataConn::sendUserDataSync(int dataType) {
  const TypeInfo* info = typeInfo(dataType);
  if (!info) return false;
  auto c = conn::getConn();
  const int32_t oldStamp = ((*c).*(info->oldStamp)).load();
  const int32_t newStamp = ((*c).*(info->newStamp)).load();
  session::logf("%s,%s old time is %d,new time is %d", "-[UserDataConn sendUserDataSync:]", info->what, oldStamp,
                newStamp);
  if (oldStamp >= newStamp) return false;
  engine::SyncUserDataRecord record{};
  record.userId = ownUserId(*c);
  record.companyId = static_cast<uint32_t>(UserDefaults::getCompId());
  record.clientType = session::kClientType;
  record.dataType = static_cast<uint8_t>(dataType);
  // The stored stamp is sent, not the new one: with 100 stored and 120 announced, the record
  // carries 100.
  record.stamp = static_cast<uint32_t>(oldStamp);
  const int ret = c->withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_SyncUserData(ctx, &record) : -1; });
  if (ret != 0) return false;
  session::logf("%s", info->sentLog);
  return true;
}

// Replaces a whole local list with the one received. In each case the old rows go first, then the
// new ones are added, and the stamp is saved last, so a run that ends in between leaves the old
// stamp and the next login asks again.
void UserDataConn::processUserDataSyncAck(const _roamingdata_synchronize_response& ack) {
  json ids = json::array();
  // The count comes from the message and is clamped to the array: 500 would be read as 400.
  const size_t n = std::min<size_t>(ack.count, kMaxRoamingIds);
  for (size_t i = 0; i < n; ++i) ids.push_back(std::to_string(ack.ids[i]));
  auto dao = UserDataDAO::getDatabase();
  auto user = OrvixUser::getDatabase();
  auto c = conn::getConn();
  // Once a list is stored its stamp is the old one too, so the follow-ups'
  // second round asks only for what is still due.
  switch (ack.dataType) {
    case session::kRoamingDefaultCommonEmps:
      session::logf("收到缺省联系人同步应答 %d 个", static_cast<int>(n));
      dao->removeAllDefaultCommonEmp();
      dao->addDefalutCommonEmp(ids);
      user->saveDefaultCommomEmpUpdateTime();
      c->oldDefaultCommonEmpUpdateTime = c->newDefaultCommonEmpUpdateTime.load();
      break;
    case session::kRoamingCommonDepts:
      session::logf("收到常用部门同步应答 %d 个", static_cast<int>(n));
      dao->removeAllCommonDepts();
      dao->addCommonDept(ids);
      user->saveCommomDeptUpdateTime();
      c->oldCommonDeptUpdateTime = c->newCommonDeptUpdateTime.load();
      break;
    case session::kRoamingCommonEmps:
      session::logf("收到常用联系人同步应答 %d 个", static_cast<int>(n));
      dao->removeAllCommonEmps(false);
      dao->addCommonEmpAndIsDefault(ids, false);
      user->saveCommomEmpUpdateTime();
      c->oldCommonEmpUpdateTime = c->newCommonEmpUpdateTime.load();
      break;
    default: break;
  }
}

// Sends an add or delete to the server and leaves the local list alone; the outcome arrives later
// in processUserDataModiAck. False without a connection, with too many ids or with an unusable
// one.
bool UserDataConn::sendModiRequestWithDataTypeAndUpdateTypeAndData(int dataType, int updateType, const json& ids) {
  auto c = conn::getConn();
  const char* name = "-[UserDataConn sendModiRequestWithDataType:andUpdateType:andData:]";
  if (!c->getConnCB() || c->userStatus.load() != 0) {
    session::logf("%s,未连接", name);
    UserTipsUtil::showNoConnectAlert();
    return false;
  }
  // Anything but an array is treated as an empty list, and the request still goes out with a count
  // of 0.
  const json list = ids.is_array() ? ids : json::array();
  // A longer list is refused as a whole, not cut, and this check also keeps the writes to the
  // record's ids within bounds.
  if (list.size() > kMaxRoamingIds) {
    session::logf("%s,too many ids: %zu", name, list.size());
    return false;
  }
  auto record = std::make_unique<engine::ModifyUserDataRecord>();
  // The zeroing matters for count, which the loop below uses as its index.
  std::memset(record.get(), 0, sizeof *record);
  record->userId = ownUserId(*c);
  record->clientType = session::kClientType;
  record->dataType = static_cast<uint8_t>(dataType);
  record->updateType = static_cast<uint8_t>(updateType);
  for (const json& id : list) {
    uint32_t value = 0;
    if (!userDataIdOf(id, &value)) {
      session::logf("%s,an id is not a number", name);
      // One bad id drops the whole request: for "12" and "x" nothing is sent, not even the 12.
      return false;
    }
    record->ids[record->count++] = value;
  }
  return c->sendRequest(name, session::RequestKind::UpdateUserData,
                        [&](_ConnCB* ctx) { return CLIENT_ModifyUserData(ctx, record.get()); });
}

// Parses a status list out of an id part of `available` bytes. The result is never null: a failed
// parse gives a list with count 0. When `ids` is given, the user ids are appended to it as texts,
// so it should be an array.
std::unique_ptr<_UserStatusNoticeList> UserDataConn::statusListOf(const uint8_t* idPart, size_t available,
                                                                 json* ids) {
  auto list = std::make_unique<_UserStatusNoticeList>();
  if (CLIENT_ParseStatusList(0, idPart, list.get(), available) != 0) list->count = 0;
  // The loop here and later readers rely on the count staying within the entries array.
  list->count = std::min<uint32_t>(list->count, kStatusListCapacity);
  if (ids) {
    for (uint32_t i = 0; i < list->count; ++i) ids->push_back(std::to_string(list->entries[i].userId));
  }
  return list;
}

// The presence of contacts the server reports with them goes the way of
// every pushed status list.
void UserDataConn::storeStatusOf(const _UserStatusNoticeList& list) {
  if (list.count == 0) return;
  // A set hook takes the list instead of the connection, not in addition to it.
  if (saveEmpStatusOfTormi) {
    saveEmpStatusOfTormi(list);
  } else {
    conn::getConn()->saveEmpStatusOfTormi(list);
  }
}

namespace {

// Which change an answer is about, so that the screen that asked can tell
// its own answer from another screen's.
json answeredChange(const _roamingdata_modify_response& ack) {
  return {{"dataType", static_cast<int>(ack.dataType)}, {"updateType", static_cast<int>(ack.updateType)}};
}

}  // namespace

void UserDataConn::processUserDataModiAck(const _roamingdata_modify_response& ack) {
  auto c = conn::getConn();
  // The deadline ends before the result is looked at, since a refusal is an answer too.
  c->stopTimeoutTimer(session::RequestKind::UpdateUserData);
  if (ack.result != 0) {
    session::logf("修改个人漫游数据失败");
    // Code 201 reports a refusal and 200 below a success; a request that gets no answer is
    // reported as 202 by requestTimeout.
    session::postImNotification("UPDATE_USER_DATA_NOTIFICATION", 201, answeredChange(ack));
    return;
  }
  // The lists are not written in this function. It takes over the new stamp, stores the presence
  // of added contacts and tells the listeners which change succeeded.
  const int32_t stamp = static_cast<int32_t>(ack.value9);
  if (ack.dataType == session::kRoamingCommonEmps) {
    if (ack.updateType == session::kRoamingUpdateDelete) {
      session::logf("删除常用联系人成功");
    } else if (ack.updateType == session::kRoamingUpdateAdd) {
      // An accepted add of contacts carries their status entries in the id part, and the ids are
      // not needed here.
      auto list = statusListOf(ack.idPart, sizeof ack.idPart, nullptr);
      storeStatusOf(*list);
      session::logf("成功增加%d个常用联系人", static_cast<int>(list->count));
    }
    // The stamp is set on the connection before the save, which is given no value of its own.
    c->newCommonEmpUpdateTime = stamp;
    OrvixUser::getDatabase()->saveCommomEmpUpdateTime();
  } else if (ack.dataType == session::kRoamingCommonDepts) {
    if (ack.updateType == session::kRoamingUpdateDelete) {
      session::logf("删除常用部门成功");
    } else if (ack.updateType == session::kRoamingUpdateAdd) {
      // Departments have no presence, so the id part is read as a plain id list, here only for its
      // count.
      session::logf("成功增加%d常用部门", static_cast<int>(deptIdsOf(ack.idPart).size()));
    }
    c->newCommonDeptUpdateTime = stamp;
    OrvixUser::getDatabase()->saveCommomDeptUpdateTime();
  }
  session::postImNotification("UPDATE_USER_DATA_NOTIFICATION", 200, answeredChange(ack));
}

// Applies a change made on another device. Unlike the answer above, it writes the local list
// itself, stops no deadline and posts no notification. Data types other than contacts and
// departments are ignored.
void UserDataConn::processUserDataModiNotice(const _roamingdata_modify_notice& notice) {
  auto c = conn::getConn();
  auto dao = UserDataDAO::getDatabase();
  const int32_t stamp = static_cast<int32_t>(notice.value5);
  if (notice.dataType == session::kRoamingCommonEmps) {
    json ids = json::array();
    // Parsed for deletes as well, because the ids to remove come from the same status entries; the
    // presence itself is stored only for an add.
    auto list = statusListOf(notice.idPart, sizeof notice.idPart, &ids);
    if (notice.updateType == session::kRoamingUpdateDelete) {
      dao->removeCommonEmps(ids);
      session::logf("接收通知，删除常用联系人成功");
    } else if (notice.updateType == session::kRoamingUpdateAdd) {
      dao->addCommonEmpAndIsDefault(ids, false);
      session::logf("接收通知，增加了%d个常用联系人", static_cast<int>(ids.size()));
      storeStatusOf(*list);
    }
    c->newCommonEmpUpdateTime = stamp;
    OrvixUser::getDatabase()->saveCommomEmpUpdateTime();
  } else if (notice.dataType == session::kRoamingCommonDepts) {
    json ids = deptIdsOf(notice.idPart);
    if (notice.updateType == session::kRoamingUpdateDelete) {
      dao->removeCommonDepts(ids);
      session::logf("接收通知，删除常用部门成功");
    } else if (notice.updateType == session::kRoamingUpdateAdd) {
      dao->addCommonDept(ids);
      session::logf("接收通知，成功增加%d常用部门", static_cast<int>(ids.size()));
    }
    // The stamp follows the list change, so the stored stamp does not run ahead of the rows.
    c->newCommonDeptUpdateTime = stamp;
    OrvixUser::getDatabase()->saveCommomDeptUpdateTime();
  }
}
