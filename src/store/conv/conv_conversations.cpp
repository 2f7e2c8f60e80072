// Conversation rows: receive setting, lookup, creation, titles, the lists
// of the conversation screen and of forwarding, searches and paging, and
// deleting every conversation.
#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_like.h"
#include "store/conv/conv_tunables.h"
#include "store/id_list.h"
#include "store/records/record_fields.h"
#include "util/NotificationUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

// A dictionary value as text to bind: a missing value is NULL, a given one
// (the empty text too) is stored as text. A group known only by id is
// stored with an empty creation time, which is how the session finds the
// groups whose details it must fetch.
json textValue(const json& dict, const char* key) {
  // A dictionary that is not an object counts as one with every key missing, so the text columns
  // built from it are bound as NULL.
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(key);
  if (it == dict.end() || it->is_null()) return nullptr;
  return rowText(dict, key);
}

}  // namespace

bool ConvDAO::getRcvMsgFlagOfConvByConvId(const std::string& conv_id) {
  json rows = querySql({"select recv_flag from conversation where conv_id = ?", {conv_id}});
  return rows.size() == 1 && rowInt(rows[0], "recv_flag") == 1;
}

void ConvDAO::updateRcvMsgFlagOfConvByConvIdAndRcvMsgFlag(const std::string& conv_id, int32_t flag) {
  run({"update conversation set recv_flag = ? where conv_id = ?", {flag, conv_id}});
  // The write's result is not looked at: the notification goes out even if no row has the id. The
  // flag travels as text, so 1 arrives as "1".
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}, {"rcv_msg_flag", std::to_string(flag)}}, 0);
}

std::optional<json> ConvDAO::searchConversationBy(const std::string& conv_id) {
  json rows = querySql({"select * from conversation where conv_id = ?", {conv_id}});
  // No row and more than one row both answer nothing, so a caller cannot tell the two apart.
  if (rows.size() != 1) return std::nullopt;
  return rows[0];
}

// Anything but an array is ignored whole, while a bad element inside an array is skipped alone. No
// transaction is opened here, so rows stored before a failing one stay.
void ConvDAO::addConversation(const json& convs) {
  if (!convs.is_array()) return;
  for (const json& d : convs) {
    if (!d.is_object()) continue;
    std::string conv_id = rowText(d, "conv_id");
    // The creation time is bound twice, the second time as "last_msg_time": a new conversation
    // sorts by when it was created until a message moves it. A failed insert does not end the
    // loop.
    step("-[ConvDAO addConversation:]",
         {"insert into conversation(conv_id, conv_type, conv_title, conv_remark, recv_flag, create_emp_id, "
          "create_time, last_msg_id, last_msg_time) values(?,?,?,?,?,?,?,?,?)",
          {textValue(d, "conv_id"), rowInt(d, "conv_type"), textValue(d, "conv_title"),
           textValue(d, "conv_remark"), rowInt(d, "recv_flag"), rowInt(d, "create_emp_id"),
           textValue(d, "create_time"), rowInt(d, "last_msg_id"), textValue(d, "create_time")}});
    // The id of a single chat is the peer's employee id, so the same text serves as both keys. The
    // member is added even when the insert above did nothing.
    if (rowInt(d, "conv_type") == 0) {
      addConvEmp(json::array({{{"conv_id", conv_id}, {"emp_id", conv_id}}}));
    }
  }
}

// This is no partial update: all three columns are written each time, and a title or creation time
// absent from the values overwrites the stored one with NULL.
void ConvDAO::updateConversationAndValues(const std::string& conv_id, const json& values) {
  StepResult r = step("-[ConvDAO updateConversation:andValues:]",
                      {"update conversation set conv_title = ?, create_emp_id = ?, create_time = ? where conv_id = ?",
                       {textValue(values, "conv_title"), rowInt(values, "create_emp_id"),
                        textValue(values, "create_time"), conv_id}});
  // Only a statement that could not be prepared stops the notification; one that matched no row
  // still posts.
  if (!r.prepared) return;
  // The copy lets the id be added without touching the caller's values. Values that are no object
  // become an empty one, because setting a text key on an array or a plain value would throw.
  json info = values.is_object() ? values : json::object();
  info["conv_id"] = conv_id;
  sendNewConvNotificationAndCmdType(info, 3);
}

store::ConvList ConvDAO::getRecentConvForTransMsg() {
  json rows = querySql({"select *, 'Y' as display_merge_logo from conversation where display_flag = 0 and "
                        "(conv_type = 0 or conv_type = 1) order by last_msg_time desc limit ?",
                        {store::kForwardListRows}});
  store::ConvList list;
  for (const json& row : rows) {
    // Rows are converted one by one instead of through convListOf, so no unread counts are queried
    // for the forwarding list.
    auto conv = getConversationByDicData(row);
    conv->recordType = 0;
    if (conv->conv_type.get() == 1) conv->totalEmpCount = getAllConvEmpNumByConvId(conv->conv_id.get());
    list.push_back(conv);
  }
  return list;
}

store::ConvList ConvDAO::getRecentConversation(int32_t /*unused*/) {
  // Top-marked conversations come first in the list, so they are always
  // among the rows read, however old their last message.
  store::ConvList list =
      convListOf({"select *, 'N' as display_merge_logo from conversation where display_flag = 0 "
                  "order by (is_set_top = 1) desc, last_msg_time desc limit ?",
                  {store::kConversationListRows}});
  // The statement's order decides which rows fall within the limit; the order shown on screen is
  // set here.
  store::sortConversations(list);
  return list;
}

store::ConvList ConvDAO::getConversationBy(const std::string& text) {
  // The conversations whose title holds the text, then those with a member
  // whose name or code holds it, each bound as one list (a short text can
  // find more members than a statement takes placeholders).
  std::vector<std::string> ids;
  // An id found by both title and member is collected twice. That does no harm, since the final
  // select filters the conversation table and gives each row once.
  auto add = [&ids](const json& rows) {
    for (const json& row : rows) {
      const json id = row.value("conv_id", json());
      if (id.is_string()) ids.push_back(id.get<std::string>());
    }
  };
  add(querySql({std::string("select distinct conv_id from conversation where conv_title like ?") + store::kLikeEscape,
                {store::containsPattern(text)}}));
  if (auto emps = searchUserBy(text); emps && !emps->empty()) {
    std::vector<int64_t> emp_ids;
    emp_ids.reserve(emps->size());
    for (const auto& emp : *emps) emp_ids.push_back(emp->emp_id());
    // The text stops at the column name because appendIdList completes the condition; nothing may
    // come between the two.
    SqlStatement sql{"select distinct conv_id from conv_emp where emp_id"};
    store::appendIdList(sql, emp_ids);
    add(querySql(sql));
  }
  // Without a match there is no condition to build, so the last statement is not run.
  if (ids.empty()) return {};
  SqlStatement sql{"select *, 'Y' as display_merge_logo from conversation where conv_id"};
  store::appendIdList(sql, ids);
  // The order clause can be added only now, after appendIdList has finished the condition.
  sql.text += " order by last_msg_time desc";
  store::ConvList list = convListOf(sql);
  for (auto& conv : list) {
    if (conv->conv_type.get() == 1) conv->totalEmpCount = getAllConvEmpNumByConvId(conv->conv_id.get());
  }
  return list;
}

int32_t ConvDAO::getAllConvCount() {
  json rows = querySql("select count(*) as n from conversation");
  return rows.empty() ? 0 : rowInt(rows[0], "n");
}

store::ConvList ConvDAO::getConvsOfPageAndAllPageNum(int32_t page, int32_t pages) {
  // Pages count back from the newest: with 5 pages of 20 rows, page 5 starts at 0, page 3 at 40
  // and page 1 at 80. Widening before the subtraction keeps it from overflowing 32 bits.
  int64_t offset = (static_cast<int64_t>(pages) - page) * store::kConversationPageRows;
  // A page beyond the last, such as 6 of 5, would give -20 and shows the newest rows instead.
  if (offset < 0) offset = 0;
  return convListOf({"select *, 'Y' as display_merge_logo from conversation order by last_msg_time desc "
                     "limit ? offset ?",
                     {store::kConversationPageRows, offset}});
}

store::ConvList ConvDAO::searchChatRecordByConvName(const std::string& text) {
  return convListOf({std::string("select *, 'Y' as display_merge_logo from conversation where conv_title like ?") +
                         store::kLikeEscape + " order by last_msg_time desc",
                     {store::containsPattern(text)}});
}

void ConvDAO::deleteAllConversation() {
  // Files go first, because their names are known only from the rows deleted further down. The app
  // pushes likewise need the conversation rows to learn their ids.
  for (const json& row : querySql("select * from conv_records")) deleteMsgFile(row);
  for (const json& row : querySql({"select conv_id from conversation where conv_type = ?", {4}})) {
    store::convNeighbours()->deleteAPPPushByAppid(rowText(row, "conv_id"));
  }
  run("delete from conv_records");
  for (const json& row : querySql("select conv_id, conv_type, group_type from conversation")) {
    std::string conv_id = rowText(row, "conv_id");
    int32_t group_type = rowInt(row, "group_type");
    // These groups keep their row and their members; display flag 1 takes them out of the lists
    // that read only rows with flag 0.
    if (rowInt(row, "conv_type") == 1 && (group_type == 1 || group_type == 2)) {
      updateDisplayFlagAndFlag(conv_id, 1);
      continue;
    }
    run({"delete from conv_emp where conv_id = ?", {conv_id}});
    run({"delete from conversation where conv_id = ?", {conv_id}});
  }
  // Both notifications come after all deletions, so an observer that reads the store at once finds
  // the final state. The second carries no info, as it concerns no single conversation.
  NotificationUtil::postOnCallingThread("APP_PUSH_REFRESH_NOTIFICATION");
  sendNewConvNotificationAndCmdType(nullptr, 4);
}

void ConvDAO::updateConvInfoAndTypeAndNewValue(const std::string& conv_id, int32_t type, const std::string& value) {
  // Both statements take the value first and the id second, so one binding list fits either.
  const char* sql = type == 0 ? "update conversation set conv_title = ? where conv_id = ?"
                              : "update conversation set conv_remark = ? where conv_id = ?";
  StepResult r = step("-[ConvDAO updateConvInfo:andType:andNewValue:]", {sql, {value, conv_id}});
  if (!r.prepared || type != 0) return;
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}, {"conv_title", value}}, 5);
}

int32_t ConvDAO::getConvCreateEmpIdByConvId(const std::string& conv_id) {
  json rows = querySql({"select create_emp_id from conversation where conv_id = ?", {conv_id}});
  // An unknown conversation answers 0, the same as a stored creator of 0.
  return rows.size() == 1 ? rowInt(rows[0], "create_emp_id") : 0;
}

store::ConvList ConvDAO::convListOf(const SqlStatement& sql) {
  json rows = querySql(sql);
  // An empty result returns before the conversion opens its screen read. The list can be shorter
  // than the rows read, since the conversion leaves some out.
  if (rows.empty()) return {};
  return getConvListByResult(rows);
}
