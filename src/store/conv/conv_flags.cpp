// Conversation flags and upkeep: whether a group exists on the server,
// member flags, the last record, hidden and top marks, group types, finding
// a group by its members, and the lists the session layer asks for.
#include <algorithm>
#include <set>

#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_tunables.h"
#include "store/directory/org_values.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

// A last_msg_id of -1 marks a group that does not exist on the server yet; a conversation with no
// row also answers false.
bool ConvDAO::isGroupCreate(const std::string& conv_id) {
  json rows = querySql({"select last_msg_id from conversation where conv_id = ?", {conv_id}});
  return !rows.empty() && rowInt(rows[0], "last_msg_id") != -1;
}

// Writing 0 over the -1 is what makes isGroupCreate answer true. The next updateConvLastRecord
// that finds a record replaces the 0 with that record's id.
void ConvDAO::setGroupCreateFlag(const std::string& conv_id) {
  run({"update conversation set last_msg_id = 0 where conv_id = ?", {conv_id}});
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 15);
}

// Both columns get the same time as decimal text. A filled create_time also takes the conversation
// off the list of selectConvNeedGetGroupInfo, which looks for ''.
void ConvDAO::updateConversationTimeAndTime(const std::string& conv_id, int32_t time) {
  std::string t = std::to_string(time);
  run({"update conversation set create_time = ?, msg_group_time = ? where conv_id = ?", {t, t, conv_id}});
}

// In conv_emp an is_valid of 0 means a current member and 1 a removed one. The rows stay in the
// table, so every membership query has to test is_valid itself.
void ConvDAO::deleteConvEmpBy(const std::string& conv_id) {
  run({"update conv_emp set is_valid = 1 where conv_id = ?", {conv_id}});
}

bool ConvDAO::userExistInConvEmp(const std::string& conv_id) {
  return !querySql({"select emp_id from conv_emp where conv_id = ? and emp_id = ? and is_valid = 0",
                    {conv_id, store::idValue(store::convConn()->userId())}})
              .empty();
}

// searchConvsationByConvEmps compares this text as a whole, so the order by emp_id and the bare
// comma are part of the contract. Members without an employee row are left out.
std::string ConvDAO::getConvEmpBy(const std::string& conv_id) {
  json rows = querySql({"select a.emp_id from conv_emp a, employee b where a.conv_id = ? and a.is_valid = 0 and "
                        "a.emp_id = b.emp_id order by a.emp_id",
                        {conv_id}});
  std::string text;
  for (const json& row : rows) {
    if (!text.empty()) text += ",";
    text += std::to_string(rowInt(row, "emp_id"));
  }
  return text;
}

void ConvDAO::setRcvMsgFlagOfConvAndEmpAndFlag(const std::string& conv_id, int32_t emp_id, int32_t flag) {
  run({"update conv_emp set rcv_msg_flag = ? where conv_id = ? and emp_id = ?", {flag, conv_id, emp_id}});
}

void ConvDAO::setAdminFlagOfConvAndEmpAndFlag(const std::string& conv_id, int32_t emp_id, int32_t flag) {
  run({"update conv_emp set is_admin = ? where conv_id = ? and emp_id = ?", {flag, conv_id, emp_id}});
}

int32_t ConvDAO::getAdminFlagOfConvAndEmp(const std::string& conv_id, int32_t emp_id) {
  json rows = querySql({"select is_admin from conv_emp where conv_id = ? and emp_id = ?", {conv_id, emp_id}});
  return rows.empty() ? 0 : rowInt(rows[0], "is_admin");
}

// Type 0 picks the oldest record, any other value the newest. The id decides between records with
// equal msg_time, so the answer is stable.
std::optional<json> ConvDAO::getConvMsgTimeAndType(const std::string& conv_id, int32_t type) {
  const char* sql = type == 0 ? "select * from conv_records where conv_id = ? order by msg_time asc, id asc limit 1"
                              : "select * from conv_records where conv_id = ? order by msg_time desc, id desc limit 1";
  json rows = querySql({sql, {conv_id}});
  if (rows.empty()) return std::nullopt;
  return rows[0];
}

// Testing read_flag = 1 leaves rows that are already 0 untouched. No notification is sent from
// here.
void ConvDAO::updateConvInfoToIsReadedSendReadLimt(const std::string& conv_id, int32_t /*unused*/) {
  run({"update conv_records set read_flag = 0 where conv_id = ? and read_flag = 1 and msg_flag = 1", {conv_id}});
}

// Recomputes the conversation's summary from the records still stored, so a deletion must have run
// before this call, as in deleteOneMsg. The change is announced whether or not a record is left.
void ConvDAO::updateConvLastRecord(const std::string& conv_id) {
  std::optional<json> newest = getConvMsgTimeAndType(conv_id, 1);
  if (!newest) {
    // last_msg_id keeps its value here, so a group still marked -1 is not mistaken for one created
    // on the server.
    run({"update conversation set last_msg_body = '', last_msg_type = 0 where conv_id = ?", {conv_id}});
  } else {
    int32_t type = rowInt(*newest, "msg_type");
    // For types 4 and 7 the body only names a stored file, so the list shows the file name
    // instead.
    std::string body = (type == 4 || type == 7) ? rowText(*newest, "file_name") : rowText(*newest, "msg_body");
    // Clearing display_flag brings a hidden conversation back into view.
    step("-[ConvDAO updateConvLastRecord:]",
         {"update conversation set last_msg_id = ?, last_msg_body = ?, last_emp_id = ?, last_msg_type = ?, "
          "display_flag = 0 where conv_id = ?",
          {rowInt(*newest, "id"), body, rowInt(*newest, "emp_id"), type, conv_id}});
  }
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 7);
}

// A hidden conversation (display_flag 1) gives nullptr just like a missing one;
// searchConvsationByConvEmps goes through searchConversationBy instead and can reveal a hidden
// group.
std::shared_ptr<Conversation> ConvDAO::getConversationByConvId(const std::string& conv_id) {
  json rows = querySql({"select *, 'N' as display_merge_logo from conversation where conv_id = ? and "
                        "display_flag = 0",
                        {conv_id}});
  if (rows.empty()) return nullptr;
  store::ConvList list = getConvListByResult(rows);
  return list.empty() ? nullptr : list[0];
}

// Finds a group created by the signed-in user whose current members are exactly the given ones.
// Null entries are skipped, but each member must be listed once, since a repeated id changes both
// the count and the text compared below.
std::shared_ptr<Conversation> ConvDAO::searchConvsationByConvEmps(const store::MemberList& emps) {
  if (emps.empty()) return nullptr;
  std::vector<int32_t> ids;
  for (const auto& e : emps) {
    if (e) ids.push_back(e->emp_id());
  }
  // Sorting makes the text independent of the caller's order: 30, 4, 12 becomes "4,12,30", the
  // form getConvEmpBy builds.
  std::sort(ids.begin(), ids.end());
  std::string wanted;
  for (int32_t id : ids) wanted += (wanted.empty() ? "" : ",") + std::to_string(id);
  const int32_t me = store::idValue(store::convConn()->userId());
  // The joins and the is_valid test match those of getConvEmpBy, so _count agrees with the ids it
  // lists. With several matching groups, the order makes the one with the latest message win.
  json groups = querySql({"select a.conv_id as _conv_id, count(*) as _count from conv_emp a, conversation b, "
                          "employee c where b.create_emp_id = ? and b.conv_type = 1 and a.conv_id = b.conv_id and "
                          "a.is_valid = 0 and a.emp_id = c.emp_id group by a.conv_id order by b.last_msg_time desc",
                          {me}});
  for (const json& g : groups) {
    std::string conv_id = rowText(g, "_conv_id");
    // The cheap count test comes first, so the member query runs only for groups of the right
    // size.
    if (rowInt(g, "_count") != static_cast<int32_t>(ids.size()) || getConvEmpBy(conv_id) != wanted) continue;
    std::optional<json> row = searchConversationBy(conv_id);
    if (!row) continue;
    auto conv = getConversationByDicData(*row);
    if (rowInt(*row, "display_flag") == 1) updateDisplayFlagAndFlag(conv_id, 0);
    sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 11);
    return conv;
  }
  return nullptr;
}

void ConvDAO::updateDisplayFlagAndFlag(const std::string& conv_id, int32_t flag) {
  run({"update conversation set display_flag = ? where conv_id = ?", {flag, conv_id}});
}

// Any non-zero flag is stored as 1, while the notification carries the flag as given. The returned
// time equals the stored set_top_time only when pinning; unpinning leaves that column alone.
int32_t ConvDAO::SetTopFlagAndConv(int32_t flag, const std::string& conv_id) {
  const int32_t now = store::convConn()->getCurrentTime();
  if (flag != 0) {
    run({"update conversation set is_set_top = 1, set_top_time = ? where conv_id = ?", {now, conv_id}});
  } else {
    run({"update conversation set is_set_top = 0 where conv_id = ?", {conv_id}});
  }
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}, {"setTop_Flag", flag}}, 17);
  return now;
}

bool ConvDAO::isSetTopWithConvId(const std::string& conv_id) {
  json rows = querySql({"select is_set_top from conversation where conv_id = ?", {conv_id}});
  return !rows.empty() && rowInt(rows[0], "is_set_top") != 0;
}

// The conv_type test keeps a single chat's row unchanged even if its id is passed.
void ConvDAO::updateGroupTypeOfConvAndGroupType(const std::string& conv_id, int32_t group_type) {
  run({"update conversation set group_type = ? where conv_id = ? and conv_type = 1", {group_type, conv_id}});
}

int32_t ConvDAO::getGroupTypeOfConv(const std::string& conv_id) {
  json rows = querySql({"select group_type from conversation where conv_id = ?", {conv_id}});
  return rows.empty() ? 0 : rowInt(rows[0], "group_type");
}

std::vector<std::string> ConvDAO::selectConvNeedGetGroupInfo() {
  std::vector<std::string> ids;
  for (const json& row : querySql("select conv_id from conversation where create_emp_id = 0 and create_time = ''")) {
    ids.push_back(rowText(row, "conv_id"));
  }
  return ids;
}

// Collects employee ids as the keys of a JSON object, so someone met in several places appears
// once: a single chat with 15 and a group of 15 and 22 give {"15":"Y","22":"Y"}. Nullopt means
// nobody was found.
std::optional<json> ConvDAO::selectContactNeedDownLoadLogo() {
  json ids = json::object();
  auto addMembers = [&](const std::string& conv_id) {
    for (const json& m : querySql({"select emp_id from conv_emp where conv_id = ? and is_valid = 0", {conv_id}})) {
      ids[std::to_string(rowInt(m, "emp_id"))] = "Y";
    }
  };
  // The limit counts conversations, not people; one group can add many ids.
  for (const json& row : querySql({"select conv_id, conv_type from conversation order by last_msg_time desc limit ?",
                                   {store::kRecentContactRows}})) {
    std::string conv_id = rowText(row, "conv_id");
    if (rowInt(row, "conv_type") == 0) {
      // In a single chat the conversation id is itself the other person's employee id.
      ids[conv_id] = "Y";
    } else {
      addMembers(conv_id);
    }
  }
  // Rows of "-2" hold conversation ids in virgroup_emp_id, so they are expanded into members; rows
  // of "-1" below hold employee ids and are added directly.
  for (const json& row : querySql({"select virgroup_emp_id from vir_group_emps where virgroup_id = ?", {"-2"}})) {
    addMembers(rowText(row, "virgroup_emp_id"));
  }
  for (const json& row : querySql({"select virgroup_emp_id from vir_group_emps where virgroup_id = ?", {"-1"}})) {
    ids[rowText(row, "virgroup_emp_id")] = "Y";
  }
  if (ids.empty()) return std::nullopt;
  return ids;
}
