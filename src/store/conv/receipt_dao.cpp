/*
 * Keeps one row per receiver of a sent receipt message, turns the row counts into the tip shown
 * under it, and stores the receipt mode of each conversation. Writes go through run, which takes
 * the locks and finalizes the statement; reads go through querySql, with countOf on top for the
 * counts. The rows of a message must be added before a read time can be recorded, since recording
 * only updates existing rows. The one shared piece of state besides the connection is the source
 * of the user's own presence, which has a mutex of its own.
 */
#include "store/conv/receipt_dao.h"

#include <charconv>
#include <optional>

#include "store/conv/conv_env.h"
#include "store/conv/orvix_dao.h"
#include "store/records/record_fields.h"
#include "store/store_log.h"
#include "store/transaction_gate.h"
#include "util/StringUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// The whole text as a decimal integer, or nothing.
std::optional<int64_t> decimalOf(const std::string& text) {
  // The end pointer must be reached, so "12a" gives nothing instead of 12. A leading minus is
  // accepted, a leading plus or blank is not, and a number beyond 64 bits gives nothing.
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// The tip format with its one integer placeholder filled.
std::string withCount(std::string format, int32_t count) {
  const auto at = format.find("%d");
  if (at == std::string::npos) return format;
  return format.replace(at, 2, std::to_string(count));
}

}  // namespace

// The lambda runs once, even when several threads make the first call together. Nothing called
// inside it may come back to getDataBase on the same thread, because re-entering the
// initialisation of a static is undefined.
std::shared_ptr<ReceiptDAO> ReceiptDAO::getDataBase() {
  static std::shared_ptr<ReceiptDAO> shared = [] {
    auto dao = std::make_shared<ReceiptDAO>();
    Orvix::registerConnectionBorrower("ReceiptDAO", dao);
    // A database opened before the first use is lent at once.
    if (sqlite3* open = OrvixDAO::getDatabase()->getDbHandle()) dao->setDbHandle(open);
    return dao;
  }();
  return shared;
}

void ReceiptDAO::setOwnStatusSource(std::function<int32_t()> source) {
  std::lock_guard<std::mutex> lock(source_mutex_);
  own_status_ = std::move(source);
}

int32_t ReceiptDAO::ownStatus() const {
  // Called outside the lock: the session's source takes the connection's
  // own lock, which is held while the connection installs this source.
  std::function<int32_t()> source;
  {
    std::lock_guard<std::mutex> lock(source_mutex_);
    source = own_status_;
  }
  return source ? source() : 2;
}

// The turn, the connection life lock and the statement mutex are taken in this order, and the
// handle is tested only once all three are held. A caller learns of a failure from the log and
// from false.
bool ReceiptDAO::run(const char* operation, const SqlStatement& sql) {
  sqlite3_stmt* stmt = nullptr;
  // Every statement here writes: its turn comes first (transaction_gate.h).
  store::WriteTurn turn(_handle.load());
  // Not withdrawn and closed while the statement runs.
  std::shared_lock<std::shared_mutex> alive(store::connectionLife());
  std::lock_guard<store::StatementMutex> lock(add_mutex);
  if (!_handle) return false;
  int rc = sqlite3_prepare_v2(_handle, sql.text.c_str(), -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    storeLog(std::string(operation) + ",prepare state is " + std::to_string(rc));
    return false;
  }
  rc = store::bindValues(stmt, sql.values);
  // A failed bind skips the step and leaves its own code in rc, so the check below reports both
  // kinds of failure.
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  // The error text is read before the statement is finalized, while it still belongs to this
  // failure.
  if (!ok) storeLog(std::string(operation) + ",exe state is " + std::to_string(rc) + " " + sqlite3_errmsg(_handle));
  sqlite3_finalize(stmt);
  return ok;
}

// The query must name its count "n". No rows, as after a failed read, count as 0.
int32_t ReceiptDAO::countOf(const SqlStatement& sql) {
  json rows = querySql(sql);
  return rows.empty() ? 0 : rowInt(rows[0], "n");
}

bool ReceiptDAO::addMsgReadStateAndUserList(int32_t msg_id, const std::vector<std::string>& users) {
  // When the own id is not a number, nobody is left out as the user. With own id "9", the users
  // "7", "x" and "9" leave only 7 as receiver.
  const auto own = decimalOf(store::convConn()->userId());
  std::vector<int64_t> receivers;
  for (const std::string& user : users) {
    auto id = decimalOf(user);
    if (id && (!own || *id != *own)) receivers.push_back(*id);
  }
  TransactionScope transaction(*this);
  if (!transaction.begun()) {
    // Nothing was stored: a YES here would show the message read by all
    // of its (no) receivers.
    storeLog("-[ReceiptDAO addMsgReadState:andUserList:],could not begin the transaction");
    return false;
  }
  // A failing insert is logged by run and does not stop the rest, so true means that the
  // transaction was begun, not that each row went in.
  for (int64_t id : receivers) {
    run("-[ReceiptDAO addMsgReadState:andUserList:]",
        {"insert into msg_read_state(msg_id, emp_id, read_flag) values (?, ?, 0)", {msg_id, id}});
  }
  commitTransaction();
  return true;
}

// There is no condition on read_flag, so a second notice for the same receiver overwrites the
// earlier read time.
void ReceiptDAO::updateMsgReadStateAndEmpIdAndReadTime(int32_t msg_id, int32_t emp_id, int32_t read_time) {
  run("-[ReceiptDAO updateMsgReadState:andEmpId:andReadTime:]",
      {"update msg_read_state set read_flag = 1, read_time = ? where msg_id = ? and emp_id = ?",
       {read_time, msg_id, emp_id}});
}

int32_t ReceiptDAO::getTotalUserCountOfMsg(int32_t msg_id) {
  return countOf({"select count(*) as n from msg_read_state where msg_id = ?", {msg_id}});
}

int32_t ReceiptDAO::getReadUserCountOfMsg(int32_t msg_id) {
  return countOf({"select count(*) as n from msg_read_state where msg_id = ? and read_flag = 1", {msg_id}});
}

bool ReceiptDAO::isReceiverOfMsg(int32_t msg_id, int32_t emp_id) {
  return countOf({"select count(*) as n from msg_read_state where msg_id = ? and emp_id = ?", {msg_id, emp_id}}) > 0;
}

void ReceiptDAO::deleteReadStateOfMsg(int32_t msg_id) {
  run("-[ReceiptDAO deleteReadStateOfMsg:]", {"delete from msg_read_state where msg_id = ?", {msg_id}});
}

std::string ReceiptDAO::getReadStateOfMsg(const ConvRecord& record) {
  const char* key = nullptr;
  // A msg_flag of 1 marks a received message, whose tip depends on the notice flag alone; the
  // receiver rows are not queried for it.
  if (record.msg_flag.get() == 1) {
    key = record.readNoticeFlag.get() == 1 ? "receipt_msg_receipt_is_send" : "receipt_msg_send_receipt";
  } else {
    const int32_t id = record.msgId.get();
    const int32_t total = getTotalUserCountOfMsg(id);
    const int32_t read = getReadUserCountOfMsg(id);
    // A single receiver gets a plain read or unread text without a number. With 5 receivers of
    // whom 3 have read, the tip counts 2 unread. A message without rows has 0 of 0 and ends in the
    // last branch with the read text.
    if (total == 1) {
      key = read != 0 ? "receipt_msg_read" : "receipt_msg_unread";
    } else if (read != total) {
      return withCount(StringUtil::getLocalizableString("receipt_msg_tips_xx_unread"), total - read);
    } else {
      key = "receipt_msg_read";
    }
  }
  return StringUtil::getLocalizableString(key);
}

std::string ReceiptDAO::getReadStateOfMsgId(int32_t msg_id) {
  json rows = querySql({"select msg_flag, read_notice_flag from conv_records where id = ?", {msg_id}});
  if (rows.empty()) return {};
  // Only the three fields that getReadStateOfMsg looks at are filled. If it comes to use another
  // one, the select and this block must supply it too.
  ConvRecord record;
  record.msgId = msg_id;
  record.msg_flag = rowInt(rows[0], "msg_flag");
  record.readNoticeFlag = rowInt(rows[0], "read_notice_flag");
  return getReadStateOfMsg(record);
}

std::vector<std::shared_ptr<Emp>> ReceiptDAO::getReceiptUserAndReadFlag(int32_t msg_id, int32_t read_flag) {
  // The join drops receivers without an employee row, so this list can be shorter than the counts,
  // which look at msg_read_state alone.
  static const std::string base =
      "select a.read_time, b.emp_id, b.emp_name, b.emp_logo, b.emp_status, b.emp_sex, b.emp_login_type "
      "from msg_read_state a, employee b where a.msg_id = ? and a.read_flag = ? and a.emp_id = b.emp_id";
  json rows = json::array();
  if (ownStatus() == 0) {
    // Present receivers (online or away) first; every other presence counts
    // as offline rather than leaving the receiver out.
    for (const char* part :
         {" and b.emp_status in (0, 1)", " and (b.emp_status is null or b.emp_status not in (0, 1))"}) {
      json some = querySql({base + part + " order by b.emp_pinyin", {msg_id, read_flag}});
      for (json& row : some) rows.push_back(std::move(row));
    }
  } else {
    rows = querySql({base + " order by b.emp_pinyin", {msg_id, read_flag}});
  }
  std::vector<std::shared_ptr<Emp>> emps;
  for (const json& row : rows) {
    auto emp = std::make_shared<Emp>();
    emp->setEmp_id(rowInt(row, "emp_id"));
    emp->setEmp_name(rowText(row, "emp_name"));
    emp->setEmp_status(rowInt(row, "emp_status"));
    emp->setEmp_logo(rowText(row, "emp_logo"));
    emp->emp_sex = rowInt(row, "emp_sex");
    emp->msgReadTime = rowInt(row, "read_time");
    emp->setLoginType(rowInt(row, "emp_login_type"));
    emps.push_back(std::move(emp));
  }
  return emps;
}

// Reading has a side effect here: the first call for an unknown conversation stores a row with 0,
// which setConvStatusAndStatus later finds and updates.
int32_t ReceiptDAO::getConvStatus(const std::string& conv_id) {
  json rows = querySql({"select conv_status from conv_status where conv_id = ?", {conv_id}});
  if (!rows.empty()) return rowInt(rows[0], "conv_status");
  run("-[ReceiptDAO getConvStatus:]", {"insert into conv_status(conv_id, conv_status) values (?, 0)", {conv_id}});
  return 0;
}

void ReceiptDAO::setConvStatusAndStatus(const std::string& conv_id, int32_t status) {
  json rows = querySql({"select conv_status from conv_status where conv_id = ?", {conv_id}});
  if (!rows.empty()) {
    run("-[ReceiptDAO setConvStatus:andStatus:]",
        {"update conv_status set conv_status = ? where conv_id = ?", {status, conv_id}});
  } else {
    run("-[ReceiptDAO setConvStatus:andStatus:]",
        {"insert into conv_status(conv_id, conv_status) values (?, ?)", {conv_id, status}});
  }
}

void ReceiptDAO::updateMsgReadNoticeFlag(const std::vector<std::string>& msg_ids) {
  // Each id is its own statement outside a transaction, so the updates already made stay when a
  // later one fails. Ids that are not whole decimal numbers are skipped.
  for (const std::string& id : msg_ids) {
    auto value = decimalOf(id);
    if (!value) continue;
    run("-[ReceiptDAO updateMsgReadNoticeFlag:]",
        {"update conv_records set read_notice_flag = 1 where id = ?", {*value}});
  }
}
