/*
 * Turns the two special-list records into list models, applies them through the permission store
 * and keeps the two stamps as one text on the connection. Handlers 131 and 132 both end in
 * readRecord; of the two, the 131 path checks a result first. The stamps are set on the connection
 * before the lists are applied, and the user store is told to save them last.
 */
#include "session/permissions/black_list_conn.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "platform/checked_numbers.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/side/permission_dao.h"

std::shared_ptr<BlackListConn> BlackListConn::getConn() {
  static std::shared_ptr<BlackListConn> shared = std::make_shared<BlackListConn>();
  return shared;
}

// A failed answer returns before anything is read, so the lists and both stamps stay as they were.
void BlackListConn::saveBlacklist(const _GetSpecialListAck& record) {
  if (record.result != 0) {
    session::logf("获取特殊用户列表返回了失败");
    return;
  }
  readRecord(record);
}

void BlackListConn::saveBlacklistNotice(const _ModiSpecialListNotice& record) { readRecord(record); }

// Both records carry the special stamp in value4 / value8 of their own
// layout; the counts are cut to the 100 entries each record holds.
template <class Record>
void BlackListConn::readRecord(const Record& record) {
  auto c = conn::getConn();
  // The white stamp starts from the kept one and can only grow: with 50 kept, entries of 40 and 70
  // give 70, and a record without white entries leaves 50. The special stamp is replaced by the
  // record's value instead.
  int32_t whiteTime = c->getWhiteTime();
  const size_t specialCount = std::min<size_t>(record.specialCount, session::kSpecialListCapacity);
  const size_t whiteCount = std::min<size_t>(record.whiteCount, session::kSpecialListCapacity);
  std::vector<SpecialListModel> specials;
  for (size_t i = 0; i < specialCount; ++i) {
    const _special_list e = record.special[i];
    // The models are filled by position and not in byte order: bytes[1] goes second, bytes[0]
    // third. Reordering the fields of SpecialListModel or WhiteListModel would mix these values
    // without a compile error.
    specials.push_back({static_cast<int32_t>(e.userId), e.bytes[1], e.bytes[0], e.bytes[2]});
  }
  std::vector<WhiteListModel> whites;
  for (size_t i = 0; i < whiteCount; ++i) {
    const _white_list e = record.white[i];
    whites.push_back({static_cast<int32_t>(e.value0), e.bytes[1], static_cast<int32_t>(e.value4), e.bytes[0]});
    whiteTime = std::max(whiteTime, static_cast<int32_t>(e.value8));
  }
  int32_t specialTime;
  // Chosen at compile time, per record type. A third record type would take the value8 branch, so
  // it needs its own case if its stamp lies elsewhere.
  if constexpr (std::is_same_v<Record, _GetSpecialListAck>) {
    specialTime = static_cast<int32_t>(record.value4);
  } else {
    specialTime = static_cast<int32_t>(record.value8);
  }
  session::logf("%s,special count is %d ,%d    white count is %d,%d  ", "-[BlackListConn saveBlacklist:]",
                static_cast<int>(record.specialCount), static_cast<int>(specialCount),
                static_cast<int>(record.whiteCount), static_cast<int>(whiteCount));
  c->setNewBlacklistTimeAndWhiteTime(specialTime, whiteTime);
  saveToDBAndWhiteList(specials, whites);
}

void BlackListConn::saveToDBAndWhiteList(const std::vector<SpecialListModel>& specials,
                                         const std::vector<WhiteListModel>& whites) {
  auto db = OrvixDAO::getDatabase();
  PermissionDAO::ApplyTrace trace;
  trace.line = [](const char* line) { session::logf("%s", line); };
  trace.entry = [db](int32_t userId, int32_t userType) {
    // Type 0 is looked up as an employee, every other value as a department; a department without
    // a name is logged with empty text.
    if (userType == 0) {
      session::logf("emp is %d, %s", userId, db->getEmpNameByEmpId(std::to_string(userId)).c_str());
    } else {
      session::logf("dept is %d, %s", userId, db->getDeptNameByID(userId).value_or("").c_str());
    }
  };
  // The permission store borrows the connection when the database opens;
  // created later, it gets the open one now.
  auto permissions = PermissionDAO::getDatabase();
  // Left alone when the main store has no open handle or both stores already share the same one,
  // so repeated calls do not set it again.
  if (db->getDbHandle() && permissions->getDbHandle() != db->getDbHandle()) permissions->setDbHandle(db->getDbHandle());
  permissions->applySpecialAndWhiteLists(specials, whites, trace);
  OrvixUser::getDatabase()->saveBlacklistUpdateTime();
}

// Reads the part before the bar: "120|95" gives 120. Text without a bar, such as an empty one,
// gives 0 here and in getWhiteTime.
int32_t conn::getSpeicalTime() const {
  const std::string text = newBlacklistUpdateTime.get();
  const auto bar = text.find('|');
  if (bar == std::string::npos) return 0;
  return platform::leadingInteger<int32_t>(text.substr(0, bar), 0);
}

// Reads the part after the bar: "120|95" gives 95.
int32_t conn::getWhiteTime() const {
  const std::string text = newBlacklistUpdateTime.get();
  const auto bar = text.find('|');
  if (bar == std::string::npos) return 0;
  return platform::leadingInteger<int32_t>(text.c_str() + bar + 1, 0);
}

// Writes both stamps as one text in the form the two getters split, so 120 and 95 become "120|95".
// A caller that changes one stamp must pass the other again.
void conn::setNewBlacklistTimeAndWhiteTime(int32_t specialTime, int32_t whiteTime) {
  newBlacklistUpdateTime.set(std::to_string(specialTime) + "|" + std::to_string(whiteTime));
}

namespace session {

void installSpecialListHandlers() {
  registerCommandHandler(131, [](conn&, const uint8_t* body) {
    BlackListConn::getConn()->saveBlacklist(bodyAs<_GetSpecialListAck>(body));
  });
  registerCommandHandler(132, [](conn&, const uint8_t* body) {
    BlackListConn::getConn()->saveBlacklistNotice(bodyAs<_ModiSpecialListNotice>(body));
  });
}

}  // namespace session
