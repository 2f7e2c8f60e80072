// Decodes each request body into named fields for the request log.
#include <initializer_list>

#include "imserver/commands.h"
#include "imserver/login_codec.h"
#include "imserver/message_contents.h"
#include "imserver/message_codec.h"
#include "imserver/request_log.h"

namespace imserver {

namespace {

// kIds16 stands for a 16-bit count followed by that many 32-bit ids. The other kinds read one
// value or skip bytes.
enum class Kind { kU8, kU16, kU32, kU64, kText, kSkip, kIds16 };

// The name is a borrowed pointer, which the string literals used in the field lists keep valid.
struct Field {
  const char* name;
  Kind kind;
  size_t width = 0;  // kText and kSkip
};

// Reads the fields strictly in list order, so the list is the body's layout. Reads are not checked
// one by one; the reader's state is tested once at the end, and a short body gives an object with
// only "error" in place of the partly filled one.
nlohmann::json readFields(const Bytes& body, std::initializer_list<Field> fields) {
  ByteReader r(body);
  nlohmann::json out = nlohmann::json::object();
  for (const Field& f : fields) {
    switch (f.kind) {
      case Kind::kU8: out[f.name] = r.u8(); break;
      case Kind::kU16: out[f.name] = r.u16(); break;
      case Kind::kU32: out[f.name] = r.u32(); break;
      case Kind::kU64: out[f.name] = r.u64(); break;
      case Kind::kText: out[f.name] = r.fixedText(f.width); break;
      case Kind::kSkip: r.skip(f.width); break;
      case Kind::kIds16: {
        uint16_t count = r.u16();
        nlohmann::json ids = nlohmann::json::array();
        // Testing the reader as well as the count ends the loop soon after the data runs out, even
        // if a short body claims 65,535 ids.
        for (uint16_t i = 0; i < count && r.ok(); ++i) ids.push_back(r.u32());
        out[f.name] = ids;
        break;
      }
    }
  }
  if (!r.ok()) return {{"error", "body of " + std::to_string(body.size()) + " bytes is short of its fields"}};
  // Extra bytes are reported but are not an error: a 6-byte body for a command with a single
  // 32-bit field gives that field and trailingBytes 2.
  if (r.remaining() != 0) out["trailingBytes"] = r.remaining();
  return out;
}

constexpr Field U8(const char* n) { return {n, Kind::kU8}; }
constexpr Field U32(const char* n) { return {n, Kind::kU32}; }
constexpr Field U64(const char* n) { return {n, Kind::kU64}; }
constexpr Field Text(const char* n, size_t w) { return {n, Kind::kText, w}; }
// The empty name is never used as a key, since a skipped field stores nothing.
constexpr Field Skip(size_t w) { return {"", Kind::kSkip, w}; }
constexpr Field Ids(const char* n) { return {n, Kind::kIds16}; }

// The login body has its own decoder because its layout depends on lengths it carries. The device
// bytes are logged as hex, as they need not be text.
nlohmann::json loginFields(const Bytes& body) {
  auto login = decodeLoginRequest(body);
  if (!login) return {{"error", "login body does not match its lengths"}};
  return {{"appType", login->appType},   {"account", login->account}, {"clientType", login->clientType},
          {"password", login->password}, {"device", hex(login->device)}, {"token", login->token}};
}

// The fixed header fields and the raw content in hex are present for every message that decodes.
// Readable fields are added on top only when the content parses for its type, so content that does
// not parse leaves them out without turning the request into an error.
nlohmann::json sendMsgFields(const Bytes& body) {
  auto m = decodeSendMsg(body);
  if (!m) return {{"error", "message body does not match its content length"}};
  nlohmann::json out = {{"senderId", m->senderId}, {"receiverId", m->receiverId}, {"groupId", m->groupId},
                        {"msgId", m->msgId},       {"convKind", m->convKind},     {"msgType", m->msgType},
                        {"byte38", m->byte38},     {"receiptFlag", m->receiptFlag}, {"srcMsgId", m->srcMsgId},
                        {"time", m->time},         {"byte52", m->byte52},         {"byte53", m->byte53},
                        {"contentLength", m->content.size()}, {"content", hex(m->content)}};
  if (m->msgType == 0) {
    if (auto text = textOfContent(m->content)) out["text"] = *text;
  }
  // These four types share the file content reader. Only type 7 also reports a head.
  if (m->msgType == 1 || m->msgType == 2 || m->msgType == 4 || m->msgType == 7) {
    if (auto file = readFileContent(m->msgType, m->content)) {
      out["fileSize"] = file->size;
      out["fileName"] = file->name;
      out["fileKey"] = file->key;
      if (m->msgType == 7) out["head"] = file->head;
    }
  }
  return out;
}

nlohmann::json modifyInfoFields(const Bytes& body) {
  // The value sits in a 50-byte slot whatever its real length, so the whole slot is read first and
  // cut afterwards.
  nlohmann::json out = readFields(body, {U32("userId"), U8("fieldType"), U8("valueLength"), Text("rawValue", 50)});
  // Must come before the slice below: a short body has no valueLength key and too few bytes to
  // copy from.
  if (out.contains("error")) return out;
  // The length byte can say up to 255, so it is capped at the slot size to stay inside the value.
  size_t n = std::min<size_t>(out["valueLength"].get<size_t>(), 50);
  // The value starts at offset 6, after the 4-byte user id and two single bytes; a length of 3
  // takes bytes 6 to 8. It is copied from the body, so the length byte alone decides where it
  // ends.
  out["value"] = std::string(body.begin() + 6, body.begin() + 6 + static_cast<long>(n));
  out.erase("rawValue");
  return out;
}

// Reads a layout with fixed slots: a 50-byte key, ten user ids and ten group ids, each part
// preceded by the number in use. readFields cannot express this, as its id lists are only as long
// as their count.
nlohmann::json logoChangeFields(const Bytes& body) {
  ByteReader r(body);
  nlohmann::json out;
  out["userId"] = r.u32();
  out["fieldType"] = r.u8();
  size_t keyLength = r.u8();
  std::string key = r.text(50);
  out["key"] = key.substr(0, std::min<size_t>(keyLength, 50));
  size_t users = r.u8();
  nlohmann::json ids = nlohmann::json::array();
  // All ten slots are read even if fewer are in use, because the group count comes after the last
  // one. With a count of 2, the ids in slots 2 to 9 are read and dropped.
  for (size_t i = 0; i < 10; ++i) {
    uint32_t id = r.u32();
    if (i < users) ids.push_back(id);
  }
  out["userIds"] = ids;
  size_t groups = r.u8();
  nlohmann::json gids = nlohmann::json::array();
  // The same rule as for the users: unused slots are consumed but not listed, and a count above
  // ten gives ten groups.
  for (size_t i = 0; i < 10; ++i) {
    std::string g = r.fixedText(20);
    if (i < groups) gids.push_back(g);
  }
  out["groupIds"] = gids;
  // One test covers all the reads above, so values gathered from a short body are never returned.
  if (!r.ok()) return {{"error", "avatar-change body of " + std::to_string(body.size()) + " bytes"}};
  return out;
}

}  // namespace

// Picks the layout by command. Failures come back as an object with "error", so the caller can
// store a result for unknown commands too. The field names are also a contract: RoamingService
// looks up "dataType", "stamp" and "ids" by these keys.
nlohmann::json decodeRequestFields(uint16_t command, const Bytes& body) {
  switch (command) {
    case cmd::kLogin: return loginFields(body);
    case cmd::kLogout: return readFields(body, {U32("userId"), U8("logoutType"), Skip(1), U8("exitType")});
    case cmd::kAlive: return readFields(body, {U32("userId")});
    case cmd::kModifyInfo: return modifyInfoFields(body);
    case cmd::kDeptList:
    case cmd::kUserList:
    case cmd::kUserDeptList:
    case cmd::kRankList:
    case cmd::kProfessionList:
    case cmd::kAreaList:
    case cmd::kUserLogoList:
      // These list requests share one layout, 13 bytes long, so a change here affects all seven
      // commands.
      return readFields(body, {U32("userId"), U32("companyId"), U8("clientType"), U32("stamp")});
    case cmd::kUserInfo: return readFields(body, {U32("userId"), U32("kind")});
    case cmd::kCreateGroup:
      // The member list comes last because it is the only part whose length varies.
      return readFields(body, {U32("userId"), Text("groupId", 20), Text("name", 51), U32("time"), Ids("members")});
    case cmd::kModifyGroup:
      return readFields(body,
                        {U32("userId"), Text("groupId", 20), U8("changeType"), Text("value", 51), U32("time")});
    case cmd::kGroupInfo:
    case cmd::kQuitGroup: return readFields(body, {U32("userId"), Text("groupId", 20)});
    case cmd::kModifyMember:
      return readFields(body,
                        {U32("userId"), Text("groupId", 20), U8("operation"), U32("time"), Ids("members")});
    case cmd::kSendMsg: return sendMsgFields(body);
    case cmd::kMsgRecvAck: return readFields(body, {U32("userId"), U64("msgId"), U32("netId")});
    case cmd::kMsgRead:
      return readFields(body, {U32("userId"), U32("senderId"), U64("msgId"), U8("flag"), U32("time")});
    case cmd::kSyncSystemGroup: return readFields(body, {U32("userId"), U32("stamp")});
    case cmd::kCheckTime: return readFields(body, {U32("serial")});
    case cmd::kOfflineCount: return readFields(body, {U32("userId"), U8("clientType")});
    case cmd::kLogoChange: return logoChangeFields(body);
    case cmd::kOrgSyncType:
      // The skipped byte keeps the three want flags at their offsets. The stamps follow in the
      // same order as the flags: departments, links, third.
      return readFields(body, {U32("userId"), U32("companyId"), U8("clientType"), Skip(1), U8("wantDepts"),
                               U8("wantLinks"), U8("wantThird"), U32("deptStamp"), U32("linkStamp"),
                               U32("thirdStamp")});
    case cmd::kConvRecvFlag: return readFields(body, {Text("convId", 20), U32("userId"), U32("flag")});
    case cmd::kUnreadCount: return readFields(body, {U32("userId"), U32("count")});
    case cmd::kSyncUserData:
      return readFields(body, {U32("userId"), U32("companyId"), U8("clientType"), U8("dataType"), U32("stamp")});
    case cmd::kModifyUserData:
      return readFields(body, {U32("userId"), U32("number"), U8("clientType"), U8("dataType"), U8("updateType"),
                               Ids("ids")});
    case cmd::kStatusQuery:
      // The company comes before the user here, unlike in the list requests above; the order of
      // the fields must be kept.
      return readFields(body, {U32("companyId"), U8("clientType"), U32("userId"), U8("kind"), Ids("ids")});
    case cmd::kSyncRobot:
      return readFields(body, {U32("companyId"), U32("userId"), U8("clientType"), Skip(1), U32("stamp")});
    case cmd::kCleanOrgAck: return readFields(body, {U32("userId"), U32("timestamp"), U8("type")});
    default: return {{"error", "unknown request command " + std::to_string(command)}};
  }
}

}  // namespace imserver
