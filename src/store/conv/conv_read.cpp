// Reading message records: counts, the unread total, pages and ranges of a
// chat, one record, the records still sending and the pictures. Lists join
// the sender's "employee" row and the conversation's row (inner joins).
#include <algorithm>

#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_tunables.h"
#include "store/directory/org_values.h"

using nlohmann::json;
using store::rowInt;

namespace {

constexpr const char* kFullList =
    "select a.*, b.emp_name, b.emp_name_eng, b.emp_code, b.emp_logo, b.emp_sex, b.emp_status, b.emp_login_type, "
    "c.conv_type from conv_records a, employee b, conversation c where a.emp_id = b.emp_id and "
    "a.conv_id = c.conv_id ";
constexpr const char* kShortList =
    "select a.*, b.emp_name, b.emp_logo, b.emp_sex, b.emp_status, b.emp_login_type, c.conv_type from "
    "conv_records a, employee b, conversation c where a.emp_id = b.emp_id and a.conv_id = c.conv_id ";

}  // namespace

int32_t ConvDAO::getConvRecordCountBy(const std::string& conv_id) {
  json rows = querySql({"select count(*) as n from conv_records a, employee b where a.conv_id = ? and "
                        "a.emp_id = b.emp_id",
                        {conv_id}});
  return rows.empty() ? 0 : rowInt(rows[0], "n");
}

int32_t ConvDAO::getAllNumNotReadedMessge() {
  // The conversations the list loads: the top-marked ones first, so an old
  // top-marked conversation's unread messages count as its row shows them,
  // then the newest others up to the list's rows. Read as two runs rather
  // than one sorted by the mark: the newest others come from the index on
  // the last message's time, a few rows deep, where sorting by the mark
  // sorts the whole table on every count.
  json rows = querySql({"with top as (select conv_id from conversation where display_flag = 0 and is_set_top = 1 "
                        "order by last_msg_time desc limit ?1) "
                        "select count(*) as n from conv_records where read_flag = 1 and msg_flag = 1 and conv_id in "
                        "(select conv_id from top union all select conv_id from (select conv_id from conversation "
                        "where display_flag = 0 and is_set_top is not 1 order by last_msg_time desc "
                        "limit max(0, ?1 - (select count(*) from top))))",
                        {store::kConversationListRows}});
  int32_t total = rows.empty() ? 0 : rowInt(rows[0], "n");
  auto neighbours = store::convNeighbours();
  total += neighbours->getAllNoReadBroadcastNum(0) + neighbours->getAllNoReadBroadcastNum(2);
  store::convConn()->setNoReadCount(total);
  return total;
}

std::vector<int32_t> ConvDAO::getNotReadMsgId(const std::string& conv_id) {
  std::vector<int32_t> ids;
  for (const json& row :
       querySql({"select id from conv_records where conv_id = ? and msg_flag = 1 and read_flag = 1", {conv_id}})) {
    ids.push_back(rowInt(row, "id"));
  }
  return ids;
}

store::RecordList ConvDAO::getConvRecordListByAndPage(const std::string& conv_id, int32_t page) {
  int64_t offset = page <= 1 ? 0 : (static_cast<int64_t>(page) - 1) * store::kRecordPageRows;
  return recordsOf({std::string(kShortList) + "and a.conv_id = ? order by a.msg_time asc, a.id asc limit ? offset ?",
                    {conv_id, store::kRecordPageRows, offset}});
}

std::shared_ptr<ConvRecord> ConvDAO::getConvRecordByMsgId(const std::string& msg_id) {
  store::RecordList list = recordsOf({std::string(kFullList) + "and a.id = ?", {store::idValue(msg_id)}});
  return list.empty() ? nullptr : list[0];
}

store::RecordList ConvDAO::getAllSendingRecords() {
  return recordsOf("select a.*, c.conv_type from conv_records a, conversation c where a.conv_id = c.conv_id and "
                   "a.msg_flag = 0 and a.send_flag = 0 order by a.msg_time desc, a.id desc");
}

store::RecordList ConvDAO::getConvRecordByAndLimitAndOffset(const std::string& conv_id, int32_t limit,
                                                            int32_t offset) {
  return recordsOf({std::string(kFullList) + "and a.conv_id = ? order by a.msg_time asc, a.id asc limit ? offset ?",
                    {conv_id, limit, offset}});
}

// The bare bound on the time (implied by the test beside it) lets the
// conversation's time index start at the record; the test alone is an OR,
// which the index cannot seek by, and the page was found by walking every
// record after it.
store::RecordList ConvDAO::getConvRecordsBeforeAndLimit(const std::string& conv_id,
                                                        const std::optional<std::pair<std::string, int32_t>>& before,
                                                        int32_t limit) {
  store::RecordList list =
      before ? recordsOf({std::string(kFullList) +
                              "and a.conv_id = ? and a.msg_time <= ? and (a.msg_time < ? or (a.msg_time = ? and "
                              "a.id < ?)) order by a.msg_time desc, a.id desc limit ?",
                          {conv_id, before->first, before->first, before->first, before->second, limit}})
             : recordsOf({std::string(kFullList) + "and a.conv_id = ? order by a.msg_time desc, a.id desc limit ?",
                          {conv_id, limit}});
  std::reverse(list.begin(), list.end());
  return list;
}

store::RecordList ConvDAO::getConvRecordsFromAndLimit(const std::string& conv_id,
                                                      const std::pair<std::string, int32_t>& from, int32_t limit) {
  return recordsOf({std::string(kFullList) +
                        "and a.conv_id = ? and a.msg_time >= ? and (a.msg_time > ? or (a.msg_time = ? and a.id >= ?)) "
                        "order by a.msg_time asc, a.id asc limit ?",
                    {conv_id, from.first, from.first, from.first, from.second, limit}});
}

store::RecordList ConvDAO::getPicConvRecordBy(const std::string& conv_id) {
  return recordsOf({std::string(kShortList) + "and a.conv_id = ? and a.msg_type = 1 order by a.msg_time asc, a.id asc",
                    {conv_id}});
}

store::RecordList ConvDAO::recordsOf(const SqlStatement& sql) {
  store::RecordList list;
  for (const json& row : querySql(sql)) list.push_back(getConvRecordByDicData(row));
  return list;
}
