// The conversation store's part of read receipts: finding received records
// by their exact network id, finding the own records a read notice is
// about, and checking a reader against a record's conversation.
#include <cstdlib>

#include "platform/checked_numbers.h"
#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/directory/org_values.h"
#include "store/records/record_fields.h"

using nlohmann::json;
using store::idValue;
using store::rowInt;
using store::rowText;

std::vector<std::string> ConvDAO::getMsgIdArrayByExactOriginMsgIdAndSenderId(const std::string& origin_msg_id,
                                                                              int32_t sender_id) {
  std::vector<std::string> ids;
  if (origin_msg_id.empty()) return ids;
  json rows = querySql({"select id from conv_records where emp_id = ? and origin_msg_id = ? order by id",
                        {sender_id, origin_msg_id}});
  for (const json& row : rows) ids.push_back(std::to_string(rowInt(row, "id")));
  return ids;
}

std::vector<int32_t> ConvDAO::getOwnMsgIdArrayOfReadNotice(const std::string& origin_msg_id) {
  std::vector<int32_t> ids;
  if (origin_msg_id.empty()) return ids;
  if (auto one = getMsgIdByOriginMsgId(origin_msg_id)) {
    ids.push_back(platform::leadingInteger<int>(*one, 0));
    return ids;
  }
  // A text that came from another of the user's devices is stored in parts
  // under "<id>|<part>"; the notice names the message, so it is about every
  // part. A longer id that starts with the same digits is no part of it.
  json rows = querySql({"select id from conv_records where emp_id = ?1 and "
                        "substr(origin_msg_id, 1, length(?2) + 1) = ?2 || '|' order by id",
                        {idValue(store::convConn()->userId()), origin_msg_id}});
  for (const json& row : rows) ids.push_back(rowInt(row, "id"));
  return ids;
}

bool ConvDAO::isEmpInConvOfRecord(int32_t record_id, int32_t emp_id) {
  json rows = querySql({"select c.conv_id, c.conv_type from conv_records r, conversation c "
                        "where r.id = ? and r.conv_id = c.conv_id",
                        {record_id}});
  if (rows.size() != 1) return false;
  const std::string conv_id = rowText(rows[0], "conv_id");
  if (rowInt(rows[0], "conv_type") == 0) return conv_id == std::to_string(emp_id);
  json members = querySql({"select count(*) as n from conv_emp where conv_id = ? and emp_id = ?",
                           {conv_id, emp_id}});
  return !members.empty() && rowInt(members[0], "n") > 0;
}
