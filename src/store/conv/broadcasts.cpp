// Broadcasts (type 0) and IM notices (type 2) in "system_broadcast", and
// the one conversation of each kind that the list shows for them:
// conversation type 6 for IM notices, type 5 for every other value. A
// notice of another type value moves the type-5 conversation, while the
// list, count and read operations select by the exact type.
#include "store/conv/conv_dao.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"
#include "util/StringUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

constexpr int32_t kImNoticeType = 2;

int32_t convTypeOfBroadcast(int32_t broadcast_type) { return broadcast_type == kImNoticeType ? 6 : 5; }

// Splits the types the same way as convTypeOfBroadcast. The title is used only when the
// conversation is created; later broadcasts do not change it.
const char* titleKeyOfBroadcast(int32_t broadcast_type) {
  return broadcast_type == kImNoticeType ? "im_notice" : "settings_broadcast_message";
}

}  // namespace

// Anything but an array is ignored, and entries that are not objects are skipped without stopping
// the rest. Nothing here looks for a msg_id that is already stored; isBroadcastSaved is there for
// callers to ask.
void ConvDAO::saveBroadcast(const json& broadcasts) {
  if (!broadcasts.is_array()) return;
  for (const json& d : broadcasts) {
    if (!d.is_object()) continue;
    // With the replace handler, text that is not valid UTF-8 is logged with replacement
    // characters; the default handler would throw and end the loop.
    storeLog("--------" + d.dump(-1, ' ', false, json::error_handler_t::replace));
    // read_flag is not among the columns, so whether a new row counts as unread rests on the
    // table's default.
    step("-[ConvDAO saveBroadcast:]",
         {"insert into system_broadcast(sender_id, recver_id, msg_id, sendtime, msglen, asz_titile, asz_message, "
          "broadcast_type) values(?,?,?,?,?,?,?,?)",
          {store::textOrNull(d, "sender_id"), store::textOrNull(d, "recver_id"), store::textOrNull(d, "msg_id"),
           store::textOrNull(d, "sendtime"), store::textOrNull(d, "msglen"), store::textOrNull(d, "asz_titile"),
           store::textOrNull(d, "asz_message"), rowInt(d, "broadcast_type")}});
    // The conversation shows the broadcast's title even when the row could
    // not be written.
    createbroadcastConv(d);
  }
}

bool ConvDAO::isBroadcastSaved(const std::string& msg_id) {
  json rows = querySql({"select count(*) as n from system_broadcast where msg_id = ?", {msg_id}});
  return !rows.empty() && rowInt(rows[0], "n") > 0;
}

// The conversation is found by its type, not by the message. If IM notice m1 arrives first, it
// creates a type-6 conversation with the id m1; when m2 follows, the id stays m1 and only the
// last-message fields move to m2.
void ConvDAO::createbroadcastConv(const json& d) {
  const char* op = "-[ConvDAO createbroadcastConv:]";
  const int32_t type = rowInt(d, "broadcast_type");
  const int32_t conv_type = convTypeOfBroadcast(type);
  const std::string msg_id = rowText(d, "msg_id");

  std::string conv_id;
  json rows = querySql({"select conv_id from conversation where conv_type = ? limit 1", {conv_type}});
  if (!rows.empty()) conv_id = rowText(rows[0], "conv_id");
  if (conv_id.empty()) {
    conv_id = msg_id;
    addConversation(json::array({{{"conv_id", conv_id},
                                  {"conv_type", std::to_string(conv_type)},
                                  {"conv_title", StringUtil::getLocalizableString(titleKeyOfBroadcast(type))},
                                  {"recv_flag", "0"}}}));
    // A new conversation is announced twice, here on creation and again below once its last
    // message is set; an existing one is announced once.
    sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 1);
  }
  // The broadcast saved last wins: its sendtime is not compared with the stored time, so an older
  // one saved later replaces a newer one.
  step(op, {"update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, last_msg_type = 0, "
            "display_flag = 0 where conv_id = ? and conv_type = ?",
            {store::idValue(msg_id), store::textOrNull(d, "asz_titile"), store::textOrNull(d, "sendtime"), conv_id,
             conv_type}});
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 1);
}

json ConvDAO::getBroadcastList(int32_t type) {
  return querySql({"select * from system_broadcast where broadcast_type = ? order by sendtime desc", {type}});
}

// Removes the row only; the conversation keeps showing the title and time it took from it.
void ConvDAO::deleteBroadcastByOne(const std::string& msg_id) {
  step("-[ConvDAO deleteBroadcastByOne:]", {"delete from system_broadcast where msg_id = ?", {msg_id}});
}

void ConvDAO::deleteBroadcastByOneAndConvId(const std::string& msg_id, const std::string& /*conv_id*/) {
  deleteBroadcastByOne(msg_id);
}

void ConvDAO::deleteAllBroadcast(int32_t type) {
  step("-[ConvDAO deleteAllBroadcast:]", {"delete from system_broadcast where broadcast_type = ?", {type}});
}

// In read_flag, 1 means unread and 0 read. A result without exactly one row counts as no unread
// broadcasts.
int32_t ConvDAO::getAllNoReadBroadcastNum(int32_t type) {
  json rows = querySql(
      {"select count(*) as n from system_broadcast where read_flag = 1 and broadcast_type = ?", {type}});
  return rows.size() == 1 ? rowInt(rows[0], "n") : 0;
}

// Unlike the single-message update below, this sends no notification, so a caller that shows the
// unread count must refresh it.
void ConvDAO::setAllBroadcastToRead(int32_t type) {
  step("-[ConvDAO setAllBroadcastToRead:]",
       {"update system_broadcast set read_flag = 0 where read_flag = 1 and broadcast_type = ?", {type}});
}

// True for exactly one unread row with this msg_id; a broadcast that is unknown or already read
// gives false.
bool ConvDAO::needUpdateBroadcastReadFlag(const std::string& msg_id) {
  json rows =
      querySql({"select count(*) as n from system_broadcast where msg_id = ? and read_flag = 1", {msg_id}});
  return rows.size() == 1 && rowInt(rows[0], "n") == 1;
}

void ConvDAO::updateBroadcastReadFlagToReadAndUpdateConvIdAndBroadcastType(const std::string& msg_id,
                                                                           const std::string& conv_id,
                                                                           int32_t type) {
  step("-[ConvDAO updateBroadcastReadFlagToRead:andUpdateConvId:andBroadcastType:]",
       {"update system_broadcast set read_flag = 0 where msg_id = ? and broadcast_type = ? and read_flag = 1",
        {msg_id, type}});
  // Counted after the update, so the message just read is left out: with three unread before, 2 is
  // sent. The count covers the whole broadcast type, and it is sent even when the update matched
  // no row.
  int32_t count = getAllNoReadBroadcastNum(type);
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}, {"unread_msg_count", count}}, 18);
}
