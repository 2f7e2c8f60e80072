#include "Conv/chat/portal_message.h"

#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_text.h"
#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/shared_records.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/utf8.h"
#include "util/ui/KRVLoadingView.h"

namespace conv {

namespace {

// A portal text longer than this (in portal units: a CJK character counts
// two, any other character one) travels as a long message, kept to its
// first 15,000 characters.
constexpr size_t kTormiLongUnits = 780;
constexpr size_t kTormiMaxUnits = 15000;
constexpr int32_t kPortalStateSending = 0;
constexpr int32_t kPortalStateUploading = 2;
constexpr int32_t kPortalSendWithoutShowing = 0;

bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

}  // namespace

size_t portalTextUnits(const std::string& text) {
  const std::u16string units = util::toUtf16(text);
  size_t n = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    n += isCjk(c) ? 2 : 1;
  }
  return n;
}

namespace {

void showSentTip() {
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(StringUtil::getLocalizableString("sent"));
  indicator.showTickView();
  indicator.show();
  indicator.hideAfter(0.5);
}

}  // namespace

ChatPortal::ChatPortal(ChatHost& host, Screen screen) : host_(host), screen_(std::move(screen)) {}

void ChatPortal::appeared() {
  if (!sendOnAppear_) return;
  sendOnAppear_ = false;
  sendMsgFromTormi();
}

bool ChatPortal::saveMsgFromTormi() {
  LogUtil::debug("-[talkSessionViewController saveMsgFromTormi]");
  auto lauchChatParm = launch_;
  if (!lauchChatParm || !lauchChatParm->convRecord) return false;
  auto& record = *lauchChatParm->convRecord;
  const std::string text = record.msg_body.get();
  const bool isLong = portalTextUnits(text) > kTormiLongUnits;
  std::string body = text;
  if (isLong) {
    body = cutToUnits(text, kTormiMaxUnits);
    record.msg_type = 7;
    record.file_name = cutToUnits(body, kLongMsgHeadUnits);
    // The size the receiver is told is that of the file it downloads.
    record.file_size = std::to_string(msgByteLength(body));
  } else {
    record.msg_type = 0;
    // A new group's first message waits for the group: it is stored and
    // sent once the server created it.
    if (record.conv_type.get() == 1 && screen_.lastMsgId() == -1) return true;
  }
  nlohmann::json row = {{"conv_id", record.conv_id.get()},
                        {"emp_id", conn::getConn()->userId.get()},
                        {"msg_type", std::to_string(record.msg_type.get())},
                        {"msg_time", conn::getConn()->getSCurrentTime()},
                        {"read_flag", "0"},
                        {"msg_flag", "0"},
                        {"receipt_msg_flag", "0"}};
  if (isLong) {
    const auto name = screen_.writeLongMsgFile(body);
    if (!name) return false;
    row["msg_body"] = *name;
    row["send_flag"] = std::to_string(kPortalStateUploading);
    row["file_name"] = record.file_name.get();
    row["file_size"] = record.file_size.get();
  } else {
    row["msg_body"] = body;
    row["send_flag"] = std::to_string(kPortalStateSending);
  }
  auto answer = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array({row}));
  if (!answer) {
    LogUtil::debug("保存失败");
    return false;
  }
  std::string id;
  if (auto it = answer->find("msg_id"); it != answer->end()) id = it->is_string() ? it->get<std::string>() : platform::dumpReplacing(*it);
  auto stored = host_.storedRecord(id);
  if (!stored) return false;
  lauchChatParm->convRecord = stored;
  LogUtil::debug("-[talkSessionViewController saveMsgFromTormi] stored " + id);
  return true;
}

void ChatPortal::sendMsgFromTormi() {
  LogUtil::debug("-[talkSessionViewController sendMsgFromTormi]");
  auto lauchChatParm = launch_;
  if (!lauchChatParm || !lauchChatParm->convRecord) return;
  auto record = lauchChatParm->convRecord;
  const bool unseen = lauchChatParm->openType == kPortalSendWithoutShowing;
  // The send and creation answers reach a screen that is not shown.
  if (unseen) screen_.followUnseen();
  if (record->msg_type.get() == 0 && host_.chatTalkType() == 1 && screen_.lastMsgId() == -1) {
    waitsForGroup_ = unseen;
    host_.sendRecord(0, record->msg_body.get(), -1, "", std::nullopt);
    return;
  }
  const int32_t msgId = record->msgId.get();
  if (unseen) tipMsgId_ = msgId;
  if (record->msg_type.get() == 0) {
    host_.watchSendAnswer(msgId);
    conn::getConn()->sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag(
        record->conv_id.get(), record->conv_type.get(), 0, record->msg_body.get(), record->origin_msg_id.get(),
        platform::leadingInteger<int>(record->msg_time.get(), 0), 0);
  } else {
    screen_.uploadLongMsg(record);
  }
}

// The "sent" tip of a portal message shows on its send answer, not before.
void ChatPortal::sendAnswered(int32_t msgId, bool sent) {
  if (tipMsgId_ == 0 || msgId != tipMsgId_) return;
  tipMsgId_ = 0;
  if (sent) showSentTip();
  if (!screen_.shown()) screen_.forgetUnseen();
}

void ChatPortal::groupCreated(int32_t newestMsgId) {
  if (!waitsForGroup_) return;
  // The portal's message, sent from a screen that is not shown: its send
  // answer shows the "sent" tip.
  waitsForGroup_ = false;
  if (newestMsgId != 0) tipMsgId_ = newestMsgId;
  if (tipMsgId_ == 0 && !screen_.shown()) screen_.forgetUnseen();
}

void ChatPortal::groupNotCreated() {
  if (!waitsForGroup_) return;
  waitsForGroup_ = false;
  if (!screen_.shown()) screen_.forgetUnseen();
}

}  // namespace conv
