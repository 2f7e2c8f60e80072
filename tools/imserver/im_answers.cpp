// How the IM port answers each request it understood.
#include <ctime>
#include <set>

#include "imserver/commands.h"
#include "imserver/im_server.h"

namespace imserver {

namespace {

// Body for answers that carry a single number, mostly a result where 0 means success.
Bytes u32Body(uint32_t v) {
  ByteWriter w;
  w.u32(v);
  return w.take();
}

uint32_t nowSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

// A field the request lacks reads as 0, so callers cannot tell a missing number from a zero one.
uint32_t field32(const nlohmann::json& f, const char* name) { return f.value(name, 0u); }

std::vector<uint32_t> idList(const nlohmann::json& f, const char* name) {
  std::vector<uint32_t> out;
  // A missing list gives no ids, but an element that is not a number makes get throw.
  for (const auto& id : f.value(name, nlohmann::json::array())) out.push_back(id.get<uint32_t>());
  return out;
}

// A list answer of commands 118, 120, 122 and 160: a 16-bit number, the
// result, two 16-bit numbers (a flag and the record count), then the area.
Bytes shortListAnswer(uint16_t flag, const AnswerArea& area) {
  // The calls are chained in wire order and put ten bytes before the area. The count is cut to 16
  // bits, so an area must hold fewer than 65536 records.
  ByteWriter w;
  w.u16(0).u32(0).u16(flag).u16(static_cast<uint16_t>(area.records)).bytes(area.bytes);
  return w.take();
}

}  // namespace

// Dispatches one decoded request. It may run in the session's serving loop or in the thread that
// calls releaseHeld, and the helpers it calls take mutex_ themselves, so no caller may hold that
// lock. The directory is copied first, so one answer is built from one state even if setDirectory
// runs meanwhile.
void ImServer::answer(const SessionPtr& s, const Packet& p, const nlohmann::json& f) {
  Directory dir = directory();
  size_t pageRecords;
  std::set<uint16_t> miscounted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pageRecords = script_.directoryPageRecords;
    miscounted = script_.miscountedLists;
  }
  // The record count sits at bytes 9 and 10 of a list page.
  auto pagesOf = [&](uint16_t answer, std::vector<Bytes> pages) {
    // Makes the first page announce one record more than it carries, for the lists the script
    // names. Later pages stay as built. The sum carries over both bytes: 00 ff (255) becomes 01 00
    // (256). The size test keeps index 10 inside the page.
    if (miscounted.count(answer) && !pages.empty() && pages[0].size() > 10) {
      const uint16_t n = static_cast<uint16_t>((pages[0][9] << 8 | pages[0][10]) + 1);
      pages[0][9] = static_cast<uint8_t>(n >> 8);
      pages[0][10] = static_cast<uint8_t>(n & 0xff);
    }
    return pages;
  };
  uint32_t userId = 0;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    userId = s->userId;
  }
  auto reply = [&](uint16_t command, const Bytes& body) { sendPacketOn(s, kFrameAnswer, command, body); };
  switch (p.command) {
    case cmd::kLogin: answerLogin(s, f); return;
    case cmd::kLogout: {
      ByteWriter w;
      w.u32(userId).u8(static_cast<uint8_t>(f.value("logoutType", 0)));
      {
        // Cleared before the answer goes out, so sessionOfUser already passes this session over
        // when the client reads it. The connection stays open and userId is kept.
        std::lock_guard<std::mutex> lock(s->mutex);
        s->loggedIn = false;
      }
      reply(cmd::kLogoutAck, w.data());
      return;
    }
    case cmd::kAlive: {
      int32_t result = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each queued result serves one heartbeat, first in first out; an empty queue means 0.
        // With 5 and 7 queued, three heartbeats are answered 5, 7 and 0.
        if (!script_.heartbeatResults.empty()) {
          result = script_.heartbeatResults.front();
          script_.heartbeatResults.pop_front();
        }
      }
      reply(cmd::kAliveAck, u32Body(static_cast<uint32_t>(result)));
      return;
    }
    case cmd::kSendMsg: answerMessage(s, p); return;
    case cmd::kMsgRecvAck: {
      const uint64_t msgId = f.value("msgId", uint64_t{0});
      // The order matters: takeHandedOut is tried only when acknowledge returned false, and the
      // receipt notices follow only if it yields a message whose sender asked for a receipt.
      if (offline_.acknowledge(userId, msgId, field32(f, "netId"))) {
        pushSentElsewhere(s, userId);
      } else if (auto sent = offline_.takeHandedOut(userId, msgId); sent && sent->receiptFlag == kReceiptAsked) {
        // The device has stored its own receipt message: the demo people read it.
        pushDemoReadNotices(s, userId, sent->groupId, sent->receiverId, sent->msgId);
      }
      return;
    }
    case cmd::kCleanOrgAck: return;  // acknowledgements need no answer
    case cmd::kMsgRead: {
      ByteWriter w;
      w.u32(0).u32(field32(f, "userId")).u32(field32(f, "senderId")).u64(f.value("msgId", uint64_t{0}));
      reply(cmd::kMsgReadAck, w.data());
      // The reader gets his answer first, then the sender's latest logged-in session gets the
      // notice. With no such session nothing is pushed from here.
      if (SessionPtr sender = sessionOfUser(field32(f, "senderId"))) {
        ByteWriter n;
        n.u32(field32(f, "userId")).u32(field32(f, "senderId")).u64(f.value("msgId", uint64_t{0}));
        n.u8(static_cast<uint8_t>(f.value("flag", 0))).u32(field32(f, "time"));
        sendPacketOn(sender, kFramePush, cmd::kMsgReadNotice, n.data());
      }
      return;
    }
    case cmd::kCheckTime: {
      ByteWriter w;
      // The client's serial is echoed, which lets it match the time to its request.
      w.u32(field32(f, "serial")).u32(nowSeconds());
      reply(cmd::kCheckTimeAck, w.data());
      return;
    }
    case cmd::kOfflineCount: answerOfflineCount(s); return;
    case cmd::kUnreadCount: reply(cmd::kUnreadCountAck, u32Body(0)); return;
    case cmd::kModifyInfo: {
      // Only the fields a user may change of his own entry, with a value
      // that fits the request's 50 bytes; anything else is refused.
      // A change goes to the logged-in user's own entry only, and a field
      // the script refuses is refused like one without permission.
      static const std::set<uint32_t> kFields = {4, 5, 7, 8, 10, 11, 12, 13, 14, 15};
      const uint32_t field = f.value("fieldType", 0u);
      bool refused = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        refused = script_.refusedModifyFields.count(field) > 0;
      }
      // Field 4 with length 50 passes; length 51, or field 6, is refused. The test for user 0
      // stops a request naming user 0 from matching a session that has no user. Only the verdict
      // is sent: the directory stays as it is.
      const bool ok = kFields.count(field) && f.value("valueLength", 0u) <= 50 && userId != 0 &&
                      field32(f, "userId") == userId && !refused;
      reply(cmd::kModifyInfoAck, u32Body(ok ? 0 : 1));
      return;
    }
    case cmd::kLogoChange: {
      ByteWriter w;
      w.u16(0);
      reply(cmd::kLogoChangeAck, w.data());
      return;
    }
    case cmd::kUserInfo: {
      // The pointer leads into the local directory copy, so it must not outlive this call.
      const EmpEntry* e = dir.findUser(field32(f, "userId"));
      ByteWriter w;
      // An unknown user gets result 1 and the two zero numbers, with no record after them.
      w.u32(e ? 0 : 1).u32(0).u32(0);
      if (e) w.bytes(encodeUserInfoRecord(*e));
      reply(cmd::kUserInfoAck, w.data());
      return;
    }
    case cmd::kOrgSyncType: answerOrgSyncType(s, f); return;
    case cmd::kDeptList:
      // Pages go through pagesOf so that the script can falsify the count; the user list below is
      // sent as built.
      sendPacketsOn(s, kFrameAnswer, cmd::kDeptListAck,
                    pagesOf(cmd::kDeptListAck, deptPages(dir, field32(f, "stamp"), pageRecords)));
      return;
    case cmd::kUserList:
      sendPacketsOn(s, kFrameAnswer, cmd::kUserListAck, userPages(dir, field32(f, "stamp"), pageRecords));
      return;
    case cmd::kUserDeptList:
      sendPacketsOn(s, kFrameAnswer, cmd::kUserDeptListAck,
                    pagesOf(cmd::kUserDeptListAck, linkPages(dir, field32(f, "stamp"), pageRecords)));
      return;
    case cmd::kRankList:
    case cmd::kProfessionList:
    case cmd::kAreaList: {
      // The whole list when the client is behind its stamp, else one empty
      // page; the continuation value is the pages still to come.
      std::vector<Bytes> records;
      auto stamp = dir.attrStamps.find(p.command);
      auto list = dir.attrs.find(p.command);
      // Both maps are keyed by the request's command. A client whose stamp equals the list's is up
      // to date and gets no records.
      if (stamp != dir.attrStamps.end() && list != dir.attrs.end() && field32(f, "stamp") < stamp->second) {
        for (const AttrEntry& a : list->second) records.push_back(encodeAttrRecord(a));
      }
      const auto areas = packAnswerAreas(records);
      for (size_t i = 0; i < areas.size(); ++i) {
        // The answer's command is taken as the request's plus one, so a list added to this case
        // must keep that numbering. Three areas are sent with the values 2, 1 and 0, and the 0
        // marks the last.
        reply(static_cast<uint16_t>(p.command + 1),
              shortListAnswer(static_cast<uint16_t>(areas.size() - 1 - i), areas[i]));
      }
      return;
    }
    case cmd::kUserLogoList: {
      // Recorded avatar changes replace the directory-based list entirely; the two are not merged.
      if (roaming_.hasAvatarChanges()) {
        answerRoaming(s, p, f);
        return;
      }
      std::vector<Bytes> records;
      if (field32(f, "stamp") < dir.empStamp) {
        for (const auto& e : dir.emps) records.push_back(encodeUserRecord(e.id, 1));
      }
      for (const AnswerArea& area : packAnswerAreas(records)) reply(cmd::kUserLogoListAck, shortListAnswer(1, area));
      return;
    }
    case cmd::kStatusQuery: answerStatusQuery(s, f); return;
    case cmd::kCreateGroup:
    case cmd::kModifyGroup:
    case cmd::kGroupInfo:
    case cmd::kModifyMember:
    case cmd::kQuitGroup: answerGroupChange(s, p, f); return;
    case cmd::kConvRecvFlag: answerGroup(s, p, f); return;
    case cmd::kSyncSystemGroup:
    case cmd::kSyncUserData:
    case cmd::kModifyUserData:
    case cmd::kSyncRobot: answerRoaming(s, p, f); return;
    default: return;
  }
}

void ImServer::answerLogin(const SessionPtr& s, const nlohmann::json& f) {
  // The scripted reply takes precedence, and the directory fills what the script left unset: 0 for
  // numbers, empty for texts, negative for sex. An account the directory lacks gets user id 1
  // unless the script names another.
  LoginReply reply;
  Directory dir;
  bool checkPasswords;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reply = script_.login;
    dir = directory_;
    checkPasswords = script_.checkPasswords;
  }
  const EmpEntry* e = dir.findAccount(f.value("account", std::string()));
  if (reply.userId == 0) reply.userId = e ? e->id : 1;
  if (e && reply.userName.empty()) reply.userName = e->name;
  if (e && reply.userEnglishName.empty()) reply.userEnglishName = e->nameEng;
  if (reply.sex < 0) reply.sex = e ? static_cast<int8_t>(e->sex) : 0;
  // The check is skipped when the script already refuses the login, so a scripted result is not
  // overwritten by 3. An unknown account fails in the same way as a wrong password.
  if (checkPasswords && reply.result == 0 && (!e || e->password != f.value("password", std::string()))) {
    reply.result = 3;
    if (reply.message.empty()) reply.message = "wrong account or password";
  }
  if (reply.companyId == 0) reply.companyId = dir.companyId;
  auto stamp = [&](StampIndex i, uint32_t v) {
    // Zero counts as unset, so a scripted stamp of 0 is replaced by the directory's value.
    if (reply.stamps[i] == 0) reply.stamps[i] = v;
  };
  stamp(kStampCompany, 1);
  stamp(kStampDepts, dir.deptStamp);
  stamp(kStampEmps, dir.empStamp);
  stamp(kStampLinks, dir.linkStamp);
  auto attrStamp = [&](uint16_t command) {
    auto it = dir.attrStamps.find(command);
    return it == dir.attrStamps.end() ? 0u : it->second;
  };
  stamp(kStampRanks, attrStamp(cmd::kRankList));
  stamp(kStampProfessions, attrStamp(cmd::kProfessionList));
  stamp(kStampAreas, attrStamp(cmd::kAreaList));
  stamp(kStampServerTime, nowSeconds());
  {
    // Stored before the answer is sent, so a client that has read it finds the session in its new
    // state. The user id is kept even for a refused login; loggedIn is what tells the two apart.
    std::lock_guard<std::mutex> lock(s->mutex);
    s->userId = reply.userId;
    s->loggedIn = reply.result == 0;
  }
  Bytes body = encodeLoginAnswer(reply);
  // Shortens the answer for tests of truncated bodies. With 100 bytes, cutAfter 40 sends the first
  // 40, while 0 or 100 sends everything. The cut precedes packet building and encryption, so the
  // frame itself is complete.
  if (reply.cutAfter != 0 && reply.cutAfter < body.size()) body.resize(reply.cutAfter);
  sendPacketOn(s, kFrameAnswer, cmd::kLoginAck, body);
}

// Acknowledges a message, runs the scripted reactions to it and delivers it if it is not for a
// group. A body that does not decode gets no answer at all.
void ImServer::answerMessage(const SessionPtr& s, const Packet& p) {
  auto m = decodeSendMsg(p.body);
  if (!m) return;
  int32_t result;
  uint32_t echoId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    result = script_.messageAckResult;
    echoId = directory_.echoUserId;
  }
  // The acknowledgement goes out before anything the message sets off. With a non-zero result it
  // is the only thing sent.
  sendPacketOn(s, kFrameAnswer, cmd::kSendMsgAck, encodeSendMsgAck(result, m->msgId));
  if (result == 0 && m->receiptFlag == kReceiptAsked) answerReceiptReaders(s, *m);
  if (result == 0 && m->receiptFlag == kMassCopy) answerMassReply(s, *m);
  if (result == 0) bringDemoReceiverOnline(s, *m);
  // Messages with a group id end here; what follows delivers to a single receiver.
  if (result != 0 || !m->groupId.empty()) return;
  MsgNotice n;
  n.senderId = m->senderId;
  n.receiverId = m->receiverId;
  n.msgId = m->msgId;
  n.convKind = static_cast<int8_t>(m->convKind);
  n.msgType = static_cast<int8_t>(m->msgType);
  n.receiptFlag = m->receiptFlag;
  n.srcMsgId = m->srcMsgId;
  n.time = m->time;
  // The number is taken before a receiver is looked up, so one is used up even if nobody is logged
  // in to receive it.
  n.netId = net_id_++;
  n.content = m->content;
  // An echo id of 0 means there is no robot. If user 5 sends message 100 to robot 9, a notice from
  // 9 to 5 with id 101 goes back on the same session.
  if (m->receiverId == echoId && echoId != 0) {
    // The robot answers with the same content, as a message of its own.
    n.senderId = echoId;
    n.receiverId = m->senderId;
    n.msgId = m->msgId + 1;
    sendPacketOn(s, kFramePush, cmd::kMsgNotice, encodeMsgNotice(n));
  } else if (SessionPtr peer = sessionOfUser(m->receiverId)) {
    sendPacketOn(peer, kFramePush, cmd::kMsgNotice, encodeMsgNotice(n));
  }
}

// Answers with the status of the chosen users. Kind 3 takes the ids listed, kind 2 the employees
// of the department given as first id, and other kinds the whole directory.
void ImServer::answerStatusQuery(const SessionPtr& s, const nlohmann::json& f) {
  Directory dir;
  bool bitmap;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dir = directory_;
    bitmap = script_.presenceAsBitmap;
  }
  std::vector<uint32_t> ids;
  int kind = f.value("kind", 0);
  if (kind == 3) {
    ids = idList(f, "ids");
  } else {
    std::vector<uint32_t> listed = idList(f, "ids");
    // Kind 2 with an empty list looks for department 0.
    uint32_t dept = kind == 2 && !listed.empty() ? listed[0] : 0;
    for (const auto& e : dir.emps) {
      if (kind != 2 || e.deptId == dept) ids.push_back(e.id);
    }
  }
  auto statusOf = [&](uint32_t id) -> uint8_t {
    auto it = dir.presence.find(id);
    // A user without a presence entry counts as 2, offline.
    return it == dir.presence.end() ? 2 : it->second;
  };
  if (!bitmap) {
    std::array<std::vector<uint32_t>, 4> groups;
    // The mask keeps the index within the four groups: status 5 would land in group 1. This form
    // is sent even if no user was selected.
    for (uint32_t id : ids) groups[statusOf(id) & 3].push_back(id);
    sendFrame(s, buildFrame(kFramePlainPresence, encodeGroupedStatus(groups)));
    return;
  }
  // A bitmap needs a first and a last id, so an empty selection gets no frame.
  if (ids.empty()) return;
  // Sorting lets one pass cut the ids into ranges and keeps the unsigned subtraction below from
  // wrapping.
  std::sort(ids.begin(), ids.end());
  size_t i = 0;
  while (i < ids.size()) {
    uint32_t first = ids[i];
    std::map<uint32_t, uint8_t> values;
    uint32_t last = first;
    // A frame covers ids less than kBitmapMaxIds above its first. Ids 10, 12 and 10 +
    // kBitmapMaxIds give two frames: 10 to 12, then the third id alone. The first id of a range
    // has difference 0 and fits, so the outer loop moves on. Repeated ids collapse in the map.
    for (; i < ids.size() && ids[i] - first < kBitmapMaxIds; ++i) {
      last = ids[i];
      // Bitmap values: 1 away, 2 offline, 3 away on a computer; an online
      // user has no value of its own in this form and is sent as away.
      uint8_t status = statusOf(ids[i]);
      values[ids[i]] = status == 0 ? 1 : status;
    }
    sendFrame(s, buildFrame(kFramePlainBitmap, encodeStatusBitmap(first, last, values)));
  }
}

void ImServer::answerGroup(const SessionPtr& s, const Packet& p, const nlohmann::json& f) {
  auto reply = [&](uint16_t command, const Bytes& body) { sendPacketOn(s, kFrameAnswer, command, body); };
  switch (p.command) {
    case cmd::kConvRecvFlag: {
      ByteWriter w;
      int32_t result = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        result = script_.convRecvFlagResult;
      }
      // The conversation id is echoed in a fixed 20-byte field, followed by the scripted result.
      w.fixed(f.value("convId", std::string()), 20).u32(static_cast<uint32_t>(result));
      reply(cmd::kConvRecvFlagAck, w.data());
      return;
    }
    default: return;
  }
}

void ImServer::answerRoaming(const SessionPtr& s, const Packet& p, const nlohmann::json& f) {
  // One request may yield several packets, which are sent in the order roaming_ returns them.
  for (const OutPacket& out : roaming_.answer(p.command, f)) sendPacketOn(s, kFrameAnswer, out.first, out.second);
}

}  // namespace imserver
