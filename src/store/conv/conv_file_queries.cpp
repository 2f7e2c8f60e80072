// File messages among the stored records: records of type 4 whose body is
// the file's key on the file service and whose "file_name" is the file's
// name. A page with sender and conversation, the count, a search over file
// and conversation names, expiry of a key and the key's replacement after
// a new upload. Nothing here posts a change; the file screens reload.
#include <algorithm>

#include "store/conv/conv_dao.h"
#include "store/conv/conv_like.h"
#include "store/directory/org_values.h"

using nlohmann::json;
using store::rowInt;

namespace {

constexpr int32_t kFileMsgType = 4;
constexpr int32_t kSendFlagExpired = 5;

}  // namespace

store::RecordList ConvDAO::getFileConvRecordsWithLimitAndOffset(int32_t limit, int32_t offset) {
  // A negative limit would mean "no limit" to SQLite, a negative offset
  // nothing sensible: both read as 0.
  limit = std::max(limit, 0);
  offset = std::max(offset, 0);
  return recordsOf({"select a.*, b.emp_name, b.emp_name_eng, b.emp_logo, b.emp_sex, b.emp_status, b.emp_login_type, "
                    "c.conv_type, c.conv_title from conv_records a, employee b, conversation c where "
                    "a.emp_id = b.emp_id and a.conv_id = c.conv_id and a.msg_type = ? "
                    "order by a.msg_time desc, a.id desc limit ? offset ?",
                    {kFileMsgType, limit, offset}});
}

int32_t ConvDAO::getFileConvRecordsCount() {
  json rows = querySql(
      {"select count(*) as n from conv_records where msg_type = ? and send_flag >= 0", {kFileMsgType}});
  return rows.size() == 1 ? rowInt(rows[0], "n") : 0;
}

store::RecordList ConvDAO::searchConvRecordsWithStr(const std::string& text) {
  // The file name and the conversation title are joined before matching,
  // so a text may span the end of one and the start of the other. A
  // missing name or title counts as empty rather than hiding the record.
  return recordsOf({std::string("select a.*, c.conv_type, c.conv_title from conv_records a, conversation c where "
                                "a.conv_id = c.conv_id and a.msg_type = ? and "
                                "(ifnull(trim(a.file_name), '') || ifnull(trim(c.conv_title), '')) like ?") +
                        store::kLikeEscape + " order by a.msg_time desc, a.id desc",
                    {kFileMsgType, store::containsPattern(text)}});
}

void ConvDAO::setConvRecordsHasExpiredWithUrl(const std::string& key) {
  step("-[ConvDAO setConvRecordsHasExpiredWithUrl:]",
       {"update conv_records set send_flag = ? where msg_type = ? and msg_body = ?",
        {kSendFlagExpired, kFileMsgType, key}});
}

void ConvDAO::updateConvFileRecordWithOLdMSGAndMSG(const std::string& old_key, const std::string& new_key) {
  const char* op = "-[ConvDAO updateConvFileRecordWithOLdMSG:andMSG:]";
  json rows = querySql({"select id from conv_records where msg_type = ? and msg_body = ?", {kFileMsgType, old_key}});
  for (const json& row : rows) {
    step(op, {"update conv_records set msg_body = ? where id = ? and msg_type = ?",
              {new_key, rowInt(row, "id"), kFileMsgType}});
  }
}
