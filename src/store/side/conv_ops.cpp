/*
 * Carries out conversation operations as SQL on the host's database, over the conversation,
 * conv_emp and conv_records tables, with JSON objects keyed by column name going in and out. A
 * member who leaves keeps the conv_emp row: is_valid 0 marks a current member and 1 a former one.
 * None of the methods opens a transaction, so a caller that needs several of them to succeed or
 * fail together must hold one. The file also keeps the one installed ConvOps of the process,
 * guarded by a mutex.
 */
#include "store/side/conv_ops.h"

#include <mutex>

#include "store/orvix.h"
#include "store/records/record_fields.h"
#include "store/store_log.h"

using nlohmann::json;

namespace store {
namespace {

std::mutex& opsMutex() {
  static std::mutex m;
  return m;
}

// To be called only with opsMutex held. Being a local static, the pointer exists from its first
// use, whatever the order in which other files' globals are built.
std::shared_ptr<ConvOps>& ops() {
  static std::shared_ptr<ConvOps> o;
  return o;
}

// Keeps a missing value apart from an empty text: an absent or null key is bound as SQL null.
json opsTextOrNull(const json& dic, const char* key) {
  if (!dic.contains(key) || dic[key].is_null()) return nullptr;
  return rowText(dic, key);
}

json opsIntOf(const json& dic, const char* key) { return rowInt(dic, key); }

}  // namespace

// Hands out a copy of the pointer, so an instance in use stays alive when setConvOps replaces it.
// Null until one is installed.
std::shared_ptr<ConvOps> installedConvOps() {
  std::lock_guard<std::mutex> lock(opsMutex());
  return ops();
}

void setConvOps(std::shared_ptr<ConvOps> o) {
  std::lock_guard<std::mutex> lock(opsMutex());
  ops() = std::move(o);
}

// The values fill the question marks in order; the answer tells only whether the statement
// succeeded.
bool SqlConvOps::run(const std::string& text, std::vector<json> values) {
  return host_.operateSqlDatabaseToResult({text, std::move(values)}, host_.getDbHandle(), nullptr);
}

json SqlConvOps::query(const std::string& text, std::vector<json> values) {
  return host_.querySql({text, std::move(values)});
}

// Gives a row only when exactly one matches; no match and several both answer nullopt.
std::optional<json> SqlConvOps::searchConversationBy(const std::string& conv_id) {
  json rows = query("select * from conversation where conv_id = ?", {conv_id});
  if (rows.size() != 1) return std::nullopt;
  return rows[0];
}

// Each entry stands alone: one that fails is logged and skipped, and the rest are still added. The
// last value bound is create_time again, so last_msg_time starts out equal to it.
void SqlConvOps::addConversation(const json& convs) {
  if (!convs.is_array()) return;
  for (const json& c : convs) {
    std::string id = rowText(c, "conv_id");
    if (!run("insert into conversation(conv_id, conv_type, conv_title, conv_remark, recv_flag, create_emp_id, "
             "create_time, last_msg_id, last_msg_time) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, opsIntOf(c, "conv_type"), opsTextOrNull(c, "conv_title"), opsTextOrNull(c, "conv_remark"),
              opsIntOf(c, "recv_flag"), opsIntOf(c, "create_emp_id"), opsTextOrNull(c, "create_time"),
              opsIntOf(c, "last_msg_id"), opsTextOrNull(c, "create_time")})) {
      storeLog("-[ConvDAO addConversation:],exe state is error");
      continue;
    }
    // In a conversation of type 0 the id is also the employee id of its member: conv_id "1024"
    // adds the pair "1024" and 1024. An existing pair is left as it is.
    if (rowInt(c, "conv_type") == 0) {
      run("insert or ignore into conv_emp(conv_id, emp_id) values (?, ?)", {id, rowInt(c, "conv_id")});
    }
  }
}

// Writes all three columns each time, so values must carry all three keys; a missing title or time
// would overwrite the stored one with null.
void SqlConvOps::updateConversationAndValues(const std::string& conv_id, const json& values) {
  run("update conversation set conv_title = ?, create_emp_id = ?, create_time = ? where conv_id = ?",
      {opsTextOrNull(values, "conv_title"), opsIntOf(values, "create_emp_id"), opsTextOrNull(values, "create_time"),
       conv_id});
}

// Type 0 sets the title and 1 the remark; any other type changes nothing.
void SqlConvOps::updateConvInfoAndTypeAndNewValue(const std::string& conv_id, int type, const std::string& value) {
  if (type == 0) {
    run("update conversation set conv_title = ? where conv_id = ?", {value, conv_id});
  } else if (type == 1) {
    run("update conversation set conv_remark = ? where conv_id = ?", {value, conv_id});
  }
}

void SqlConvOps::updateConversationTimeAndTime(const std::string& conv_id, int32_t time) {
  run("update conversation set create_time = ?, msg_group_time = ? where conv_id = ?",
      {std::to_string(time), std::to_string(time), conv_id});
}

// Answers the employees whose membership really changed, as keys. If 7 has no row, 8 has is_valid
// 1 and 9 has is_valid 0, then 7 is inserted, 8 is made valid again, 9 is left alone, and the
// result is {"7": "1", "8": "1"}.
json SqlConvOps::addConvEmp(const json& members) {
  json added = json::object();
  if (!members.is_array()) return added;
  for (const json& m : members) {
    std::string conv = rowText(m, "conv_id");
    int32_t emp = rowInt(m, "emp_id");
    json rows = query("select is_valid from conv_emp where conv_id = ? and emp_id = ?", {conv, emp});
    bool changed = false;
    if (rows.empty()) {
      changed = run("insert into conv_emp(conv_id, emp_id, is_valid) values (?, ?, 0)", {conv, emp});
    } else if (rowInt(rows[0], "is_valid") == 1) {
      changed = run("update conv_emp set is_valid = 0 where conv_id = ? and emp_id = ?", {conv, emp});
    }
    if (changed) added[rowText(m, "emp_id")] = "1";
  }
  return added;
}

// Only the flag changes, so addConvEmp can bring the same row back later, with its is_admin value
// as it was.
void SqlConvOps::deleteConvEmp(const json& members) {
  if (!members.is_array()) return;
  for (const json& m : members) {
    run("update conv_emp set is_valid = 1 where conv_id = ? and emp_id = ?",
        {rowText(m, "conv_id"), rowInt(m, "emp_id")});
  }
}

void SqlConvOps::deleteConvEmpBy(const std::string& conv_id) {
  run("update conv_emp set is_valid = 1 where conv_id = ?", {conv_id});
}

void SqlConvOps::setAdminFlagOfConvAndEmpAndFlag(const std::string& conv_id, int32_t emp_id, int32_t flag) {
  run("update conv_emp set is_admin = ? where conv_id = ? and emp_id = ?", {flag, conv_id, emp_id});
}

// No row answers 0, which a caller cannot tell from a stored 0.
int32_t SqlConvOps::getAdminFlagOfConvAndEmp(const std::string& conv_id, int32_t emp_id) {
  json rows = query("select is_admin from conv_emp where conv_id = ? and emp_id = ?", {conv_id, emp_id});
  return rows.empty() ? 0 : rowInt(rows[0], "is_admin");
}

// Only rows with conv_type 1 take a group type; for another conversation the statement matches
// nothing.
void SqlConvOps::updateGroupTypeOfConvAndGroupType(const std::string& conv_id, int32_t group_type) {
  run("update conversation set group_type = ? where conv_id = ? and conv_type = 1", {group_type, conv_id});
}

int32_t SqlConvOps::getGroupTypeOfConv(const std::string& conv_id) {
  json rows = query("select group_type from conversation where conv_id = ?", {conv_id});
  return rows.empty() ? 0 : rowInt(rows[0], "group_type");
}

int32_t SqlConvOps::getAllConvEmpNumByConvId(const std::string& conv_id) {
  // Counts current members who have an employee row and at least one department. The exists test
  // keeps someone in two departments from adding two rows to the count.
  json rows = query(
      "select count(distinct a.emp_id) as n from conv_emp a join employee b on a.emp_id = b.emp_id "
      "where a.conv_id = ? and a.is_valid = 0 and exists (select 1 from emp_dept c where c.emp_id = a.emp_id)",
      {conv_id});
  return rows.empty() ? 0 : rowInt(rows[0], "n");
}

// The records and the conversation are deleted, but the members are only marked as former, so
// their conv_emp rows remain.
void SqlConvOps::deleteConvAndConvRecordsBy(const std::string& conv_id) {
  run("delete from conv_records where conv_id = ?", {conv_id});
  run("delete from conversation where conv_id = ?", {conv_id});
  deleteConvEmpBy(conv_id);
}

// Stores the first element only, so several records need one call each. "returning *" hands back
// the row as stored, including columns the database filled itself, and anything but one returned
// row answers nullopt.
std::optional<json> SqlConvOps::addConvRecord(const json& records) {
  if (!records.is_array() || records.empty()) return std::nullopt;
  const json& r = records[0];
  json rows = query(
      "insert into conv_records(conv_id, emp_id, msg_type, msg_body, file_name, file_size, msg_time, read_flag, "
      "msg_flag, send_flag, origin_msg_id, receipt_msg_flag) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "returning *",
      {rowText(r, "conv_id"), opsIntOf(r, "emp_id"), opsIntOf(r, "msg_type"), opsTextOrNull(r, "msg_body"),
       opsTextOrNull(r, "file_name"), opsTextOrNull(r, "file_size"), opsTextOrNull(r, "msg_time"),
       opsIntOf(r, "read_flag"), opsIntOf(r, "msg_flag"), opsIntOf(r, "send_flag"), opsTextOrNull(r, "origin_msg_id"),
       opsIntOf(r, "receipt_msg_flag")});
  if (rows.size() != 1) return std::nullopt;
  return rows[0];
}

}  // namespace store
