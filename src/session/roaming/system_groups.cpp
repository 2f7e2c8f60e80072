// The system-group step of the post-login chain: request, the announced
// number of notices, deleted groups (137) and new or changed groups whose
// member lists may span several packets (188). The step ends when every
// announced notice was handled (the stamp is stored) or, when notices stop
// coming, after a bound (the stamp stays, the next login asks again).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/commands/group.h"
#include "engine/commands/roaming.h"
#include "platform/notification_center.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/roaming/chain_step.h"
#include "session/roaming/roaming_tunables.h"
#include "session/roaming/user_data_conn.h"
#include "session/robots/robot_conn.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/side/user_data_dao.h"
#include "platform/checked_numbers.h"
#include "platform/utf8.h"

using nlohmann::json;

namespace {

// One step serves the request, the answer, the notices and the deadline. Its deadline callback
// holds a bare `this`, so the step has to outlive every deadline; the function-local static does
// so until exit.
session::ChainStep& systemGroupStep() {
  static session::ChainStep step("-[UserDataConn sendSystemGroupSync]");
  return step;
}

// The field may fill all 20 bytes without a terminator, so the length is bounded by the field's
// size.
std::string groupIdOf(const char (&field)[20]) { return std::string(field, strnlen(field, sizeof field)); }

void postSystemGroupUpdate() {
  platform::NotificationCenter::defaultCenter().post("SYSTEM_GROUP_UPDATE_NOTIFICATION");
}

// Goes on with the chain after the groups. A set afterSystemGroups hook takes the place of the
// robot sync, so it has to carry the chain on itself.
void startRobots(conn& c) {
  auto udc = UserDataConn::getConn();
  if (udc->afterSystemGroups) {
    udc->afterSystemGroups(c);
  } else {
    RobotConn::getConn()->syncRobotInfo();
  }
}

void countHandledNotice(conn& c) {
  ++c.systemGroupCurCount;
  session::checkAndFinishSystemGroupSync(c);
}

}  // namespace

void UserDataConn::sendSystemGroupSync() {
  auto c = conn::getConn();
  const int32_t oldStamp = c->oldVgroupTime.load();
  const int32_t newStamp = c->VgroupTime.load();
  session::logf("%s,old time is %d, new time is %d", "-[UserDataConn sendSystemGroupSync]", oldStamp, newStamp);
  // Nothing is due when the stamps are equal or the stored one is ahead, for example 500 and 500;
  // the chain then goes on without opening the step.
  if (oldStamp >= newStamp) {
    startRobots(*c);
    return;
  }
  // Counts and half-collected member lists of an earlier round are dropped first, or they would be
  // added to this one.
  c->systemGroupCurCount = 0;
  c->systemGroupSyncCount = 0;
  bigSystemGroupDic.clear();
  bigSystemGroupIds_.clear();
  std::weak_ptr<conn> weak = c;
  // The step opens before the request goes out, because an answer that finds it closed is ignored.
  // The callback holds the connection weakly, so a pending deadline does not keep it alive.
  systemGroupStep().open(session::kSystemGroupSyncTimeoutSeconds, [weak] {
    if (auto live = weak.lock()) {
      live->systemGroupCurCount = 0;
      live->systemGroupSyncCount = 0;
      startRobots(*live);
    }
  });
  // The result is not looked at: if the request could not be sent, no answer comes and the step's
  // deadline moves the chain on.
  c->withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_SyncSystemGroup(ctx, static_cast<uint32_t>(oldStamp)) : -1; });
}

void UserDataConn::processSystemGroupSyncAck(int32_t noticeCount) {
  auto c = conn::getConn();
  // An answer that comes after the deadline must not start the robots a second time.
  if (!systemGroupStep().isOpen()) return;
  c->systemGroupSyncCount = std::max(noticeCount, 0);
  if (noticeCount <= 0) {
    if (systemGroupStep().close()) startRobots(*c);
    return;
  }
  // Notices may have been counted before this answer, so the total can already be reached and no
  // further notice would trigger the check.
  session::checkAndFinishSystemGroupSync(*c);
}

// Works whether or not a sync is running; the handler of command 137 does the counting.
void UserDataConn::processSystemGroupDeleteNotice(const _delete_regulargroup_notice& notice) {
  const std::string groupId = groupIdOf(notice.groupId);
  UserDataDAO::getDatabase()->deleteSystemGroup(groupId);
  OrvixDAO::getDatabase()->updateConversationTimeAndTime(groupId, static_cast<int32_t>(notice.value0));
  postSystemGroupUpdate();
}

// Collects one group's members over its packets and stores the group once the announced total is
// reached. With a total of 700, packets of 300, 300 and 100 members give sizes 300, 600 and 700,
// and only the third goes past the size check.
void UserDataConn::processSystemGroupMemberPacket(const _create_regulargroup_protocol2_notice& packet) {
  const std::string groupId = groupIdOf(packet.groupId);
  if (groupId.empty()) {
    session::logf("%s,a packet without a group id", "-[UserDataConn processBigSystemGroupCreateNotice:]");
    return;
  }
  json& members = bigSystemGroupDic[groupId];
  // The lookup above creates a null entry for a group's first packet; it becomes an array here.
  if (!members.is_array()) members = json::array();
  const size_t total = packet.value132;
  // The packet's own count is clamped so that a larger number cannot read past the member array.
  const size_t count = std::min<size_t>(packet.memberCount, session::kSystemGroupPacketMaxMembers);
  std::set<int32_t>& seen = bigSystemGroupIds_[groupId];
  for (size_t i = 0; i < count && members.size() < total; ++i) {
    const _regulargroup_member& m = packet.members[i];
    // A packet the server sends again neither repeats its members nor
    // completes the group before the packets still to come.
    if (!seen.insert(static_cast<int32_t>(m.userId)).second) continue;
    // Only the lowest bit of the flag counts: 3 gives 1, 2 gives 0.
    members.push_back({{"emp_id", static_cast<int32_t>(m.userId)}, {"conv_id", groupId}, {"is_admin", m.flag & 1}});
  }
  session::logf("收到固定群组%s的报文,总个数%d,已收到个数%d",
                platform::validUtf8Field(std::string_view(packet.name, strnlen(packet.name, sizeof packet.name))).c_str(),
                static_cast<int>(total), static_cast<int>(members.size()));
  if (members.size() < total) return;
  processBigSystemGroupCreateNotice(packet);
  auto c = conn::getConn();
  // A group counts once, with its completing packet, and only during a sync; a change pushed later
  // is stored but not counted.
  if (systemGroupStep().isOpen()) countHandledNotice(*c);
}

// Title, creator and time come from the packet that completed the group; the members come from the
// collected list, which is moved out and erased so that the next change of this group starts
// empty.
void UserDataConn::processBigSystemGroupCreateNotice(const _create_regulargroup_protocol2_notice& last) {
  const std::string groupId = groupIdOf(last.groupId);
  json members = json::array();
  if (auto it = bigSystemGroupDic.find(groupId); it != bigSystemGroupDic.end()) {
    members = std::move(it->second);
    bigSystemGroupDic.erase(it);
  }
  bigSystemGroupIds_.erase(groupId);
  json group = {{"create_emp_id", static_cast<int32_t>(last.value0)},
                {"conv_id", groupId},
                {"conv_title", platform::validUtf8Field(std::string_view(last.name, strnlen(last.name, sizeof last.name)))},
                {"create_time", std::to_string(last.value124)}};
  UserDataDAO::getDatabase()->addSystemGroupAndValues(group, members);
  session::logf("%s,%s,%d", "-[UserDataConn processBigSystemGroupCreateNotice:]",
                platform::dumpReplacing(group).c_str(), static_cast<int>(members.size()));
  postSystemGroupUpdate();
  OrvixDAO::getDatabase()->updateConversationTimeAndTime(groupId, static_cast<int32_t>(last.value124));
}

namespace session {

// Called after each counted notice and after the answer. A notice ahead of the answer gives 0
// announced against 1 counted, which differs; once the answer announces 1, the numbers match and
// the step ends.
void checkAndFinishSystemGroupSync(conn& c) {
  if (c.systemGroupSyncCount.load() != c.systemGroupCurCount.load()) return;
  // Only the caller that closes the step goes on, so the stamp is saved and the robots are started
  // once, and not after a time-out.
  if (!systemGroupStep().close()) return;
  OrvixUser::getDatabase()->saveVGroupUpdateTime();
  c.systemGroupCurCount = 0;
  c.systemGroupSyncCount = 0;
  startRobots(c);
}

void syncSystemGroups(conn& c, std::function<void()> next) {
  (void)c;
  // Handed over before the sync starts, because with nothing due sendSystemGroupSync starts the
  // robots within the call.
  if (next) RobotConn::getConn()->setNext(std::move(next));
  UserDataConn::getConn()->sendSystemGroupSync();
}

void installRoamingHandlers() {
  // A store borrows the IM database's connection when the database opens:
  // it must exist before the first login.
  UserDataDAO::getDatabase();
  registerCommandHandler(176, [](conn&, const uint8_t* body) {
    UserDataConn::getConn()->processUserDataSyncAck(bodyAs<_roamingdata_synchronize_response>(body));
  });
  registerCommandHandler(178, [](conn&, const uint8_t* body) {
    UserDataConn::getConn()->processUserDataModiAck(bodyAs<_roamingdata_modify_response>(body));
  });
  registerCommandHandler(179, [](conn&, const uint8_t* body) {
    UserDataConn::getConn()->processUserDataModiNotice(bodyAs<_roamingdata_modify_notice>(body));
  });
  registerCommandHandler(82, [](conn&, const uint8_t* body) {
    auto ack = bodyAs<engine::SystemGroupSyncAck>(body);
    logf("固定群组应答总数%d", static_cast<int>(ack.value4));
    UserDataConn::getConn()->processSystemGroupSyncAck(static_cast<int32_t>(ack.value4));
  });
  registerCommandHandler(137, [](conn& c, const uint8_t* body) {
    logf("固定群组删除通知 %d", static_cast<int>(c.systemGroupCurCount.load()));
    UserDataConn::getConn()->processSystemGroupDeleteNotice(bodyAs<_delete_regulargroup_notice>(body));
    if (systemGroupStep().isOpen()) countHandledNotice(c);
  });
  // Nothing is counted here, unlike for 137: a group may take several packets, and the member
  // function counts it when complete.
  registerCommandHandler(188, [](conn&, const uint8_t* body) {
    UserDataConn::getConn()->processSystemGroupMemberPacket(bodyAs<_create_regulargroup_protocol2_notice>(body));
  });
}

}  // namespace session
