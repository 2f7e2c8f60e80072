// The offline batch: every record the server kept while the user was away,
// stored in one transaction together with the last records it sets, then
// announced by the session layer (which acknowledges the messages only
// after a commit). Also the read sync of the offline phase and the unread
// total for the portal.
//
// The batch holds the connection's write turn from its BEGIN to its COMMIT:
// writes of other threads on the shared connection wait instead of joining
// the transaction, so a rolled-back batch never takes a live message stored
// meanwhile with it. The statement mutex is taken per statement, so the
// screens' reads run between the batch's statements instead of waiting for
// the whole batch.
#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/records/record_fields.h"
#include "store/store_log.h"
#include "store/screen_reads.h"
#include "store/store_tunables.h"
#include "store/transaction_gate.h"
#include "util/NotificationUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// One statement of the batch, under the store's statement mutex and with
// the connection's own mutex around the step and its row id. Answers the
// step's extended result code (SQLITE_DONE on success).
int runHeld(const std::atomic<sqlite3*>& lent, store::StatementMutex& mutex, sqlite3* db, const SqlStatement& sql,
            int64_t* rowid = nullptr) {
  // Not withdrawn and closed (a user switch) since the batch read the handle.
  std::shared_lock<std::shared_mutex> alive(store::connectionLife());
  if (lent.load() != db) return SQLITE_MISUSE;
  std::lock_guard<store::StatementMutex> lock(mutex);
  sqlite3_mutex* connection = sqlite3_db_mutex(db);
  if (connection) sqlite3_mutex_enter(connection);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.text.c_str(), -1, &stmt, nullptr);
  if (rc != SQLITE_OK) storeLog("-[ConvDAO saveOfflineMsgs:],prepare state is " + std::to_string(rc));
  if (rc == SQLITE_OK) rc = store::bindValues(stmt, sql.values);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
      if (rowid) *rowid = sqlite3_last_insert_rowid(db);
    } else {
      rc = sqlite3_extended_errcode(db);
    }
  }
  sqlite3_finalize(stmt);
  if (connection) sqlite3_mutex_leave(connection);
  return rc;
}

json offlineTextOrNull(const json& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end() || it->is_null()) return nullptr;
  return rowText(d, key);
}

bool alreadyStored(int rc) { return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY; }

struct Newest {
  std::string time;
  int64_t rowid = 0;
  const json* record = nullptr;
};

}  // namespace

bool ConvDAO::saveOfflineMsgs(const json& records) {
  const auto started = platform::Clock::current().now();
  // The time the batch took is logged however it ended.
  auto logSeconds = [&started] {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().now() - started);
    storeLog("保存离线消息需要时间:" + std::to_string(seconds.count()));
  };
  sqlite3* db = _handle;
  if (!db) return false;
  json stored = json::array();
  std::vector<std::pair<const json*, int32_t>> own_receipts;
  bool committed = false;
  {
    // Begin, retried while another thread's transaction or another process
    // holds the connection or the file.
    TransactionScope transaction(*this);
    if (!transaction.begun()) {
      storeLog("-[ConvDAO saveOfflineMsgs:],the transaction did not begin");
      logSeconds();
      return false;
    }
    size_t done = 0;
    store::BatchGiveWay give_way;  // to the screens' reads
    bool failed = false;
    std::map<std::string, Newest> newest;  // by conversation
    static const json kNone = json::array();
    for (const json& d : records.is_array() ? records : kNone) {
      if (!d.is_object()) continue;
      const std::string body = removeBackspaceLineOfMsgBody(rowText(d, "msg_body"));
      if (body.empty()) continue;
      store::batchPause("saveOfflineMsgs", done++);
      give_way.beforeStatement();
      int64_t rowid = 0;
      int rc = runHeld(_handle, add_mutex, db,
                       {"insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, msg_flag, "
                        "send_flag, file_size, file_name, origin_msg_id, is_set_redstate, receipt_msg_flag, "
                        "read_notice_flag) values(?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
                        {rowText(d, "conv_id"), rowInt(d, "emp_id"), rowInt(d, "msg_type"), body,
                         offlineTextOrNull(d, "msg_time"), rowInt(d, "read_flag"), rowInt(d, "msg_flag"),
                         rowInt(d, "send_flag"), offlineTextOrNull(d, "file_size"), offlineTextOrNull(d, "file_name"),
                         offlineTextOrNull(d, "origin_msg_id"), rowInt(d, "is_set_redstate"),
                         rowInt(d, "receipt_msg_flag")}},
                       &rowid);
      if (alreadyStored(rc)) {  // delivered before: skipped, the batch goes on
        storeLog("-[ConvDAO saveOfflineMsgs:],exe state is " + std::to_string(rc));
        continue;
      }
      if (rc != SQLITE_DONE) {
        storeLog("-[ConvDAO saveOfflineMsgs:],exe state is " + std::to_string(rc));
        failed = true;
        break;
      }
      const std::string conv_id = rowText(d, "conv_id");
      stored.push_back({{"conv_id", conv_id}, {"msg_id", static_cast<int32_t>(rowid)}});
      // The user's own receipt messages (sent from another device) get
      // their read-state rows once the batch is in, as one stored alone.
      if (rowInt(d, "msg_flag") == 0 && rowInt(d, "receipt_msg_flag") == 1) {
        own_receipts.emplace_back(&d, static_cast<int32_t>(rowid));
      }
      Newest& n = newest[conv_id];
      const std::string time = rowText(d, "msg_time");
      if (!n.record || n.time < time) n = {time, rowid, &d};  // the first of equal times stays
    }

    // Last records, in the same transaction; a conversation whose last
    // record is later than the batch keeps it. The comparison is with that
    // record's own time: a conversation created for the batch carries its
    // creation time (now) as its last time, which must not hold the batch's
    // records back.
    for (const auto& [conv_id, n] : newest) {
      if (failed) break;
      give_way.beforeStatement();
      const json& d = *n.record;
      const int32_t type = rowInt(d, "msg_type");
      std::string last_body =
          (type == 4 || type == 7) ? rowText(d, "file_name") : removeBackspaceLineOfMsgBody(rowText(d, "msg_body"));
      int rc = runHeld(_handle, add_mutex, db, {"update conversation set last_msg_id = ?, last_msg_body = ?, last_emp_id = ?, "
                            "last_msg_type = ?, display_flag = 0, last_msg_time = ? where conv_id = ? and "
                            "ifnull((select cast(r.msg_time as integer) from conv_records r where "
                            "r.id = conversation.last_msg_id), 0) <= ?",
                            {static_cast<int32_t>(n.rowid), last_body, rowInt(d, "emp_id"), type, n.time, conv_id,
                             rowInt(d, "msg_time")}});
      if (rc != SQLITE_DONE) {
        storeLog("-[ConvDAO saveOfflineMsgs:],exe state is " + std::to_string(rc));
        failed = true;
      }
    }

    store::batchPause("saveOfflineMsgs", done);
    if (failed) {
      rollbackTransaction();
    } else {
      committed = commitTransaction();
      if (!committed) storeLog("-[ConvDAO saveOfflineMsgs:],commit failed");
    }
  }

  if (committed) {
    for (const auto& [d, msg_id] : own_receipts) processReceiptMsgAndMsgId(*d, msg_id);
    if (!stored.empty()) store::convConn()->addOffLineMsgs(stored);
    json read_sync = store::convConn()->takeMsgReadArray();
    if (read_sync.is_array() && !read_sync.empty()) updateMsgReadFlag(read_sync);
  }
  logSeconds();
  return committed;
}

void ConvDAO::updateMsgReadFlag(const json& entries) {
  if (!entries.is_array() || entries.empty()) return;
  std::vector<SqlStatement> updates;
  for (const json& e : entries) {
    if (!e.is_object()) continue;
    updates.push_back({"update conv_records set read_flag = 0 where conv_id = ? and read_flag = 1 and msg_time <= ?",
                       {rowText(e, "conv_id"), rowText(e, "msg_timestamp")}});
  }
  TransactionScope transaction(*this);
  if (!transaction.begun()) return;
  for (const SqlStatement& sql : updates) run(sql);
  commitTransaction();
}

json ConvDAO::getUnreadMsgCountOfMsgReadArray(const json& entries) {
  json result = json::array();
  if (!entries.is_array()) return result;
  for (const json& e : entries) {
    if (!e.is_object() || !e.contains("conv_id")) continue;
    std::string conv_id = rowText(e, "conv_id");
    json rows = querySql({"select count(*) as n from conv_records where conv_id = ? and read_flag = 1", {conv_id}});
    result.push_back({{"conv_id", conv_id}, {"unread_msg_count", rows.empty() ? 0 : rowInt(rows[0], "n")}});
  }
  return result;
}

void ConvDAO::sendUnreadMsgNumNotification() {
  int32_t total = getAllNumNotReadedMessge();
  // Waits for the main thread: never while holding its writes out.
  store::afterWriteTurn([total] {
    NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("com_tormi_orvix_im_unread", {},
                                                                             {{"im_unread", total}});
  });
}
