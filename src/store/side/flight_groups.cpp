// The flight-group entry conversation (type 9) and the expiry of flight
// groups (groups whose ids begin with "g" and whose titles carry the
// flight day as "[yyyy-MM-dd]").
#include <algorithm>

#include "platform/clock.h"
#include "platform/date_format.h"
#include "store/directory/org_dao.h"
#include "store/records/record_fields.h"
#include "store/side/public_service_dao.h"
#include "store/side/side_services.h"
#include "store/side/side_tunables.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

bool isFltGroupId(const std::string& id) { return !id.empty() && id[0] == 'g'; }

// Seconds from the midnight of the title's flight day to now; 0 when the
// text is not such a day.
int64_t elapsedSinceFlightDay(const std::string& day) {
  auto millis = platform::parseDate(day, "yyyy-MM-dd");
  if (!millis) return 0;
  return (platform::Clock::current().wallMillis() - *millis) / 1000;
}

}  // namespace

bool PublicServiceDAO::hasFLTGroup() {
  return queryInt("select count(*) from conversation where substr(conv_id, 1, 1) = 'g'") > 0;
}

int32_t PublicServiceDAO::getUnreadMsgCountOfFLT() {
  return queryInt("select count(*) from conv_records where read_flag = 1 and substr(conv_id, 1, 1) = 'g'");
}

std::shared_ptr<ConvRecord> PublicServiceDAO::getLastConvRecordOfFLT() {
  auto record = std::make_shared<ConvRecord>();
  json rows = querySql("select msg_type, emp_id, send_flag, msg_body, msg_time from conv_records "
                       "where substr(conv_id, 1, 1) = 'g' order by msg_time desc limit 1");
  if (rows.empty()) return record;
  const json& row = rows[0];
  record->msg_type = rowInt(row, "msg_type");
  record->emp_id = rowInt(row, "emp_id");
  record->send_flag = rowInt(row, "send_flag");
  record->msg_body = rowText(row, "msg_body");
  record->msg_time = rowText(row, "msg_time");
  const std::string sender = std::to_string(rowInt(row, "emp_id"));
  auto dir = store::sideDirectory();
  auto emp = dir ? dir->getEmployeeById(sender) : nullptr;
  if (!emp) {
    record->setEmp_name(sender);
    return record;
  }
  // The directory's display name (it follows the IM language and falls back
  // to the account); the record also gets the English name and the account,
  // which its own name getter reads in a language other than Chinese.
  record->setEmp_name(emp->emp_name());
  record->emp_name_eng = emp->empNameEng;
  record->emp_code = emp->empCode;
  return record;
}

std::optional<std::string> PublicServiceDAO::createConvOfFltGroupType(const std::optional<std::string>& conv_id) {
  json rows = querySql("select conv_id from conversation where conv_type = 9 limit 1");
  if (!rows.empty()) return rowText(rows[0], "conv_id");
  if (!conv_id || !isFltGroupId(*conv_id)) return std::nullopt;
  std::string id = conv_id->substr(1);
  convOps()->addConversation(json::array({{{"conv_id", id},
                                           {"conv_type", "9"},
                                           {"conv_title", store::sideServices()->localizedString("flt_group")},
                                           {"recv_flag", "0"}}}));
  return id;
}

void PublicServiceDAO::processFltGroupMsgAndId(const json& record, int32_t row_id) {
  std::string conv_id = rowText(record, "conv_id");
  if (!isFltGroupId(conv_id)) return;
  auto entry = createConvOfFltGroupType(conv_id);
  if (!entry) return;
  if (!run({"update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, last_msg_type = ?, "
            "display_flag = 0 where conv_id = ?",
            {row_id, rowText(record, "msg_body"), rowText(record, "msg_time"), rowInt(record, "msg_type"), *entry}})) {
    storeLog("-[PublicServiceDAO processFltGroupMsg:andId:],exe state is error");
  }
}

void PublicServiceDAO::deleteNotValidFltGroup() {
  auto ops = convOps();
  // Each pass deletes one group; a group whose delete does not take is not
  // read again, so the pass always ends.
  std::vector<std::string> tried;
  while (true) {
    json rows = querySql("select conv_id, conv_title from conversation where conv_type = 1 and conv_id like 'g%' "
                         "order by create_time asc limit 1");
    if (rows.empty()) return;
    const std::string id = rowText(rows[0], "conv_id");
    const std::string title = rowText(rows[0], "conv_title");
    if (std::find(tried.begin(), tried.end(), id) != tried.end()) return;
    if (title.empty()) {
      storeLog("还没有机组群");
      return;
    }
    size_t open = title.find('[');
    size_t close = title.rfind(']');
    if (open == std::string::npos) {
      storeLog("会话id以g开头，但会话标题中不包含[");
    } else if (close == std::string::npos || close < open) {
      storeLog("会话id以g开头，但不包含]，或者位置不对");
    } else if (elapsedSinceFlightDay(title.substr(open + 1, close - open - 1)) > store::kFltGroupValidSeconds) {
      storeLog(title + "已经过期,删除");
    } else {
      return;
    }
    tried.push_back(id);
    ops->deleteConvAndConvRecordsBy(id);
  }
}
