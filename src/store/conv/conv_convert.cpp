// Rows of "conv_records" and "conversation" to records: the derived fields
// (sender names, the last record's send state, draft, mention mark,
// single-chat titles) and the unread counts of a list by conversation type.
#include <filesystem>

#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_like.h"
#include "store/directory/org_values.h"
#include "store/screen_reads.h"
#include "util/StringUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

// The object under the key, unchanged (absent: nothing).
std::string asRead(const json& row, const char* key) { return rowText(row, key); }

// The directory's name replaces the stored title in the record only, not in the table. The
// employee code stands in for an empty name.
void applySinglePeer(ConvDAO& dao, Conversation& conv, const std::string& peer_id) {
  std::shared_ptr<Emp> emp = dao.getEmployeeById(peer_id);
  if (emp) {
    conv.emp = emp;
    conv.conv_title = !emp->storedName().empty() ? emp->storedName() : emp->empCode;
  } else {
    // An unknown peer keeps the row's title and gets an employee holding just the id, so conv.emp
    // is set on both paths.
    auto only_id = std::make_shared<Emp>();
    only_id->setEmpId(store::idValue(peer_id));
    conv.emp = only_id;
  }
}

}  // namespace

std::shared_ptr<ConvRecord> ConvDAO::getConvRecordByDicData(const json& row) {
  auto r = ConvRecord::fromRow(row, 0);
  // The read state is fetched only for records that ask for a receipt, which spares the others a
  // lookup.
  if (r->receiptMsgFlag.get() == 1) r->receiptTips = store::convNeighbours()->getReadStateOfMsg(r->msgId.get());
  return r;
}

// One row can cost several further reads (draft, send state, sender, mention, faces), so callers
// should limit their rows before converting them.
std::shared_ptr<Conversation> ConvDAO::getConversationByDicData(const json& row) {
  auto conv = std::make_shared<Conversation>();
  std::string conv_id = asRead(row, "conv_id");
  conv->conv_id = conv_id;
  conv->conv_type = rowInt(row, "conv_type");
  conv->conv_title = asRead(row, "conv_title");
  conv->conv_remark = asRead(row, "conv_remark");
  conv->create_time = asRead(row, "create_time");
  conv->recv_flag = rowInt(row, "recv_flag");
  conv->last_msg_id = rowInt(row, "last_msg_id");
  conv->create_emp_id = rowInt(row, "create_emp_id");
  conv->groupType = rowInt(row, "group_type");
  const int32_t type = conv->conv_type.get();

  // This reads the id and type from the record, not from the row, so both must be set before the
  // call.
  processAboutGroupMergedLogoWithConversationAndDicData(*conv, row);

  conv->isSetTop = rowInt(row, "is_set_top") == 1;
  conv->setTopTime = rowInt(row, "set_top_time");
  if (type == 7) {
    conv->lastInput_msg = store::convNeighbours()->getMassLastInputMsgByConvId(conv_id).value_or("");
  } else {
    conv->lastInput_msg = getLastInputMsgByConvId(conv_id).value_or("");
  }

  // The last record is put together from columns kept on the conversation row, so it is there even
  // when no message exists. Only its send state comes from "conv_records", with 1 standing when no
  // row is found.
  auto last = std::make_shared<ConvRecord>();
  last->msg_type = rowInt(row, "last_msg_type");
  last->msg_body = asRead(row, "last_msg_body");
  last->msg_time = asRead(row, "last_msg_time");
  last->emp_id = rowInt(row, "last_emp_id");
  last->send_flag = 1;
  // -1 marks a group that exists only on this device and has no record to look up.
  if ((type == 0 || type == 1) && conv->last_msg_id.get() != -1) {
    json rows = querySql({"select send_flag from conv_records where id = ?", {conv->last_msg_id.get()}});
    if (!rows.empty()) last->send_flag = rowInt(rows[0], "send_flag");
  }

  if (type == 0) {
    applySinglePeer(*this, *conv, conv_id);
  } else if (type == 1 && !last->msg_body.get().empty()) {
    std::string sender = std::to_string(last->emp_id.get());
    if (auto emp = getEmployeeById(sender)) {
      last->emp_code = emp->empCode;
      last->setEmp_name(emp->storedName());
      last->emp_name_eng = emp->empNameEng;
    } else {
      // A sender missing from the directory is shown by id, so 42 appears as "42".
      last->setEmp_name(sender);
    }
    // Without a user name there is no mention of the user, only a bare "@".
    const std::string name = store::convConn()->userName();
    // All unread received records are searched, not just the last one, so an earlier mention still
    // marks the conversation.
    conv->is_tip_me = !name.empty() && getStateUnreadTipMeAndTip(conv_id, "@" + name);
  } else if (type == 8) {
    // The peer's id follows the first bar: "12|345" gives "345". An id without a bar leaves the
    // title as stored and sets no employee.
    size_t bar = conv_id.find('|');
    if (bar != std::string::npos) applySinglePeer(*this, *conv, conv_id.substr(bar + 1));
  }

  conv->last_record = last;
  // The test is for the key, not for its text: a NULL time has no key and falls back to the
  // creation time, while an empty time stays empty.
  conv->msg_time = row.contains("last_msg_time") ? last->msg_time.get() : conv->create_time.get();
  return conv;
}

void ConvDAO::processAboutGroupMergedLogoWithConversationAndDicData(Conversation& conv, const json& row) {
  if (conv.conv_type.get() != 1) return;
  std::string name = StringUtil::getDetailMergedGroupLogoName(conv.conv_id.get());
  std::error_code ec;
  // With the error code, a path that cannot be checked counts as missing instead of throwing.
  bool file = !name.empty() && std::filesystem::exists(StringUtil::getMergedGroupLogoPathWithName(name), ec);
  conv.displayMergeLogo = file && rowText(row, "display_merge_logo") == "Y";
  // Faces are loaded whenever the logo is not shown, so a list marked 'N' gets them even if the
  // file exists.
  if (!conv.displayMergeLogo) {
    conv.groupLogoEmpArray = std::make_shared<store::MemberList>(getGroupLogoEmpArrayBy(conv.conv_id.get()));
  }
  // Drawing depends on the file alone, not on the list's mark. It runs in the background, so this
  // row keeps its faces and a later conversion can find the file.
  if (!file) startMergedLogoDrawing(conv);
}

store::ConvList ConvDAO::getConvListByResult(const json& rows) {
  // A few statements a row: a batch running meanwhile gives way.
  store::ScreenRead read;
  store::ConvList list;
  auto neighbours = store::convNeighbours();
  for (const json& row : rows) {
    auto conv = getConversationByDicData(row);
    conv->recordType = 0;
    const std::string conv_id = conv->conv_id.get();
    switch (conv->conv_type.get()) {
      case 2:
        // Inside the switch, continue moves on to the next row and drops this one, whereas break
        // reaches the push_back below. Ids 0 and -1 both mean there is no message to show.
        if (conv->last_msg_id.get() < 1) continue;
        conv->unread = neighbours->getUnreadMsgCountOfPS(store::idValue(conv_id));
        conv->serviceModel = neighbours->getServiceByServiceId(store::idValue(conv_id));
        break;
      case 3:
        if (conv->last_msg_id.get() < 1) continue;
        // The count is asked under the fixed id -2, not under the conversation's own id.
        conv->unread = neighbours->getUnreadMsgCountOfPS(-2);
        break;
      case 4:
        if (conv->last_msg_id.get() < 1) continue;
        conv->unread = neighbours->getAllNewPushNotiCountWithAppid(conv_id);
        conv->appModel = neighbours->getAPPModelByAppid(conv_id);
        break;
      case 5:
        // Broadcast type 0 is counted here and type 2 (IM notices) in the next case. Neither row
        // is dropped when it is empty.
        conv->unread = neighbours->getAllNoReadBroadcastNum(0);
        break;
      case 6:
        conv->unread = neighbours->getAllNoReadBroadcastNum(2);
        break;
      case 9:
        if (!neighbours->hasFLTGroup()) continue;
        conv->unread = neighbours->getUnreadMsgCountOfFLT();
        break;
      default: {
        // Read flag 1 means unread and message flag 1 means received, so the user's own messages
        // are not counted.
        json count = querySql({"select count(*) as n from conv_records where conv_id = ? and read_flag = 1 "
                               "and msg_flag = 1",
                               {conv_id}});
        conv->unread = count.empty() ? 0 : rowInt(count[0], "n");
        break;
      }
    }
    list.push_back(conv);
  }
  return list;
}

// The pattern and its escape clause belong together: they let a "%" or "_" in a user name match
// only itself.
bool ConvDAO::getStateUnreadTipMeAndTip(const std::string& conv_id, const std::string& tip) {
  json rows = querySql({std::string("select count(*) as n from conv_records where conv_id = ? and read_flag = 1 and "
                                    "msg_flag = 1 and msg_body like ?") +
                            store::kLikeEscape,
                        {conv_id, store::containsPattern(tip)}});
  return !rows.empty() && rowInt(rows[0], "n") > 0;
}

std::string ConvDAO::removeBackspaceLineOfMsgBody(const std::string& body) {
  // Every line break at either end goes, whatever mix of "\r" and "\n": a
  // body trimmed once is trimmed for good, so a stored body is found again
  // by the text it was stored from.
  const size_t start = body.find_first_not_of("\r\n");
  // A body of nothing but line breaks ends here, as substr would throw on npos.
  if (start == std::string::npos) return {};
  // For "\r\nhi\n" the start is 2 and the last kept position 3, so 3 - 2 + 1 = 2 characters
  // remain: "hi". Breaks inside the text stay.
  return body.substr(start, body.find_last_not_of("\r\n") - start + 1);
}
