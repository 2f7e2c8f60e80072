// How the IM port answers group requests and tells the other members.
#include <algorithm>
#include <ctime>

#include "imserver/commands.h"
#include "imserver/group_service.h"
#include "imserver/im_server.h"

namespace imserver {

bool GroupRecord::hasMember(uint32_t userId) const {
  return std::find(members.begin(), members.end(), userId) != members.end();
}

namespace {

std::vector<uint32_t> idsOf(const nlohmann::json& f, const char* name) {
  std::vector<uint32_t> out;
  // A missing field gives an empty list, while an entry that is not a number makes get throw.
  for (const auto& id : f.value(name, nlohmann::json::array())) out.push_back(id.get<uint32_t>());
  return out;
}

// A 16-bit count, then 32 bits for each id: three ids take 14 bytes.
void writeIds(ByteWriter& w, const std::vector<uint32_t>& ids) {
  w.u16(static_cast<uint16_t>(ids.size()));
  for (uint32_t id : ids) w.u32(id);
}

// Everyone who was or is a member, each once.
std::vector<uint32_t> everyone(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  for (uint32_t id : b) {
    // The search includes ids just appended, so {1, 2} with {2, 3, 3} gives {1, 2, 3}; the order
    // of the first list is kept.
    if (std::find(a.begin(), a.end(), id) == a.end()) a.push_back(id);
  }
  return a;
}

}  // namespace

Bytes groupInfoAnswerBody(const std::string& groupId, const GroupRecord* group) {
  // A null group yields the failed result in the same layout, with the id asked for, blank fields
  // and a member count of 0.
  const GroupRecord g = group ? *group : GroupRecord{};
  ByteWriter w;
  w.u32(group ? 0 : kGroupResultFailed).u32(g.creatorId).fixed(groupId, 20).fixed(g.name, 51).zeros(51);
  w.u32(g.time);
  writeIds(w, g.members);
  return w.data();
}

// Hands out a copy, so a caller can work on it without the lock; a change takes effect only once
// it goes back through putGroup.
std::optional<GroupRecord> ImServer::group(const std::string& groupId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = groups_.find(groupId);
  if (it == groups_.end()) return std::nullopt;
  return it->second;
}

void ImServer::putGroup(GroupRecord g) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string id = g.id;
  groups_[id] = std::move(g);
}

void ImServer::pushToMembers(const std::vector<uint32_t>& users, uint32_t except, uint16_t command,
                             const Bytes& body) {
  for (uint32_t id : users) {
    if (id == except) continue;
    // Members without a session are passed over; nothing is kept here for them to receive later.
    if (SessionPtr peer = sessionOfUser(id)) sendPacketOn(peer, kFramePush, command, body);
  }
}

// The changing commands work on a copy of the group, store it if the request is allowed, answer
// the asker and tell the other members; a refused request stops at the answer.
void ImServer::answerGroupChange(const SessionPtr& s, const Packet& p, const nlohmann::json& f) {
  uint32_t userId;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    // The acting user comes from the session, not from the request, so the permission checks below
    // rest on who is logged in.
    userId = s->userId;
  }
  auto reply = [&](uint16_t command, const Bytes& body) { sendPacketOn(s, kFrameAnswer, command, body); };
  const std::string groupId = f.value("groupId", std::string());
  const uint32_t time = f.value("time", 0u);
  std::optional<GroupRecord> before = group(groupId);
  // The size the login answer announced: a group never grows beyond it.
  size_t maxMembers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    maxMembers = script_.login.maxGroupMembers;
  }
  switch (p.command) {
    case cmd::kCreateGroup: {
      GroupRecord g{groupId, f.value("name", std::string()), userId, time, idsOf(f, "members")};
      // Asking again for one's own group (an earlier answer was lost) is fine.
      bool ok = !groupId.empty() && (!before || before->creatorId == userId) && g.members.size() <= maxMembers;
      // Repeating the request replaces the whole record, name and members included. A list of
      // exactly maxMembers passes; an empty id or a group created by someone else does not.
      if (ok) putGroup(g);
      ByteWriter w;
      w.u32(ok ? 0 : kGroupResultFailed).fixed(g.id, 20).fixed(g.name, 51).u32(time);
      writeIds(w, g.members);
      reply(cmd::kCreateGroupAck, w.data());
      if (!ok) return;
      ByteWriter n;
      n.u32(userId).fixed(g.id, 20).fixed(g.name, 51).u32(time);
      writeIds(n, g.members);
      pushToMembers(g.members, userId, cmd::kCreateGroupNotice, n.data());
      return;
    }
    case cmd::kModifyGroup: {
      // The test for a known group must come first, as mayChange is called on the stored record.
      bool ok = before && before->mayChange(userId);
      uint8_t type = static_cast<uint8_t>(f.value("changeType", 0));
      std::string value = f.value("value", std::string());
      if (ok) {
        before->name = value;
        putGroup(*before);
      }
      ByteWriter w;
      w.u32(ok ? 0 : kGroupResultFailed).fixed(groupId, 20).u8(type).fixed(value, 51).u32(time);
      reply(cmd::kModifyGroupAck, w.data());
      if (!ok) return;
      ByteWriter n;
      n.fixed(groupId, 20).u8(type).fixed(value, 51).u32(userId).u32(time);
      pushToMembers(before->members, userId, cmd::kModifyGroupNotice, n.data());
      return;
    }
    case cmd::kGroupInfo:
      reply(cmd::kGroupInfoAck, groupInfoAnswerBody(groupId, before ? &*before : nullptr));
      return;
    case cmd::kModifyMember: {
      bool ok = before && before->mayChange(userId);
      uint8_t operation = static_cast<uint8_t>(f.value("operation", 0));
      std::vector<uint32_t> ids = idsOf(f, "members");
      std::vector<uint32_t> told;
      if (ok) {
        // Changed in a second copy, so that `before` still has the old members for the notice and
        // nothing is stored if the limit is passed.
        GroupRecord g = *before;
        if (operation == 0) {
          // Adding a present member changes nothing: {1, 2} plus {2, 3} gives {1, 2, 3}.
          g.members = everyone(g.members, ids);
        } else if (operation == 1) {
          std::erase_if(g.members, [&](uint32_t m) { return std::find(ids.begin(), ids.end(), m) != ids.end(); });
        }
        // Old and new members together, so those just removed hear of it too: taking 3 out of {1,
        // 2, 3} still tells 3.
        told = everyone(before->members, g.members);
        // Measured after the merge, so with a limit of 3, adding 2 and 3 to {1, 2} passes.
        ok = g.members.size() <= maxMembers;
        if (ok) putGroup(std::move(g));
      }
      ByteWriter w;
      w.u32(ok ? 0 : kGroupResultFailed).fixed(groupId, 20).u8(operation).u32(time);
      writeIds(w, ids);
      reply(cmd::kModifyMemberAck, w.data());
      if (!ok) return;
      ByteWriter n;
      n.u32(userId).fixed(groupId, 20).u8(operation).u32(time);
      writeIds(n, ids);
      pushToMembers(told, userId, cmd::kModifyMemberNotice, n.data());
      return;
    }
    case cmd::kQuitGroup: {
      bool ok = before && before->hasMember(userId);
      if (ok) {
        GroupRecord g = *before;
        // The leaver is out of this list before the notice goes to it, so just the remaining
        // members are told. A group left without members stays stored.
        std::erase(g.members, userId);
        putGroup(g);
        ByteWriter n;
        // This notice carries the server's own time, where the other changes pass on the time of
        // the request.
        n.u32(userId).u32(static_cast<uint32_t>(std::time(nullptr))).fixed(groupId, 20);
        pushToMembers(g.members, userId, cmd::kQuitGroupNotice, n.data());
      }
      ByteWriter w;
      // The result is 16 bits wide in this answer, against 32 in the other group answers.
      w.u16(ok ? 0 : static_cast<uint16_t>(kGroupResultFailed)).fixed(groupId, 20);
      reply(cmd::kQuitGroupAck, w.data());
      return;
    }
    // A command not handled above gets no answer from here.
    default: return;
  }
}

}  // namespace imserver
