// The receive handlers of the group answers (48, 52, 56, 58, 90) and the
// group pushes (49, 53, 59, 91). Answers to the user's own requests end
// that request's deadline; what is stored comes from the server's record
// only (its member list, its name), never from a chat message.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/commands/group.h"
#include "platform/checked_numbers.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/groups/group_store.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "platform/utf8.h"

namespace session {
namespace {

// Upper limit on the ids taken from one record, whatever count the record states.
constexpr size_t kMaxGroupMembers = 500;

// N is taken from the array itself, so the read stops at the field's end even when the text fills
// it without a terminating zero.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A group's name or notice, which the server cuts to its field by bytes.
template <size_t N>
std::string shownText(const char (&field)[N]) {
  return platform::validUtf8Field(std::string_view(field, strnlen(field, N)));
}

// The records are packed: their id lists need not be aligned, so each id
// is copied out of the record's bytes.
template <typename Record>
std::vector<std::string> memberIds(const Record& record) {
  constexpr size_t kCapacity = sizeof(record.memberIds) / sizeof(uint32_t);
  std::vector<std::string> out;
  // The smallest of the stated count, the limit and the room in the record wins: a stated count of
  // 700 yields at most 500 ids, which keeps the copy loop inside the record.
  const size_t n = std::min<size_t>({record.memberCount, kMaxGroupMembers, kCapacity});
  out.reserve(n);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record) + offsetof(Record, memberIds);
  for (size_t i = 0; i < n; ++i) {
    uint32_t id = 0;
    std::memcpy(&id, bytes + i * sizeof id, sizeof id);
    out.push_back(std::to_string(id));
  }
  return out;
}

// Guards the pushes that change a group, so that no member row or notice line is written for a
// conversation that is not stored. An empty id counts as not stored.
bool groupStored(const std::string& groupId) {
  return !groupId.empty() && OrvixDAO::getDatabase()->searchConversationBy(groupId).has_value();
}

// Ends the deadline that createConversationAndNameAndEmps started, for success and failure alike,
// then reports the outcome to the screens.
void onCreateGroupAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<_CreateGroupAck>(body);
  c.stopTimeoutTimer(RequestKind::CreateGroup);
  const std::string groupId = fieldText(ack.groupId);
  // 7 reports failure and is the starting value; 6 replaces it only when the result is 0 and the
  // answer names a group.
  int32_t cmdId = 7;
  if (ack.result == 0 && !groupId.empty()) {
    auto db = OrvixDAO::getDatabase();
    db->setGroupCreateFlag(groupId);
    // The conversation takes the time from the server's answer rather than this device's clock.
    db->updateConversationTimeAndTime(groupId, static_cast<int32_t>(ack.time));
    logf("create group success ,groupid is %s", groupId.c_str());
    cmdId = 6;
  } else {
    logf("create group failure");
  }
  postImNotification("CONVERSATION_NOTIFICATION", cmdId, {{"CONV_ID", groupId}});
}

// Someone's new group is passed whole to the shared store function, which decides whether it is
// new here and whether an invitation line is due.
void onCreateGroupNotice(conn& c, const uint8_t* body) {
  const auto n = bodyAs<_CreateGroupNotice>(body);
  createGroupAndNameAndCreateorAndGroupTimeAndEmps(c, fieldText(n.groupId), shownText(n.name),
                                                 static_cast<int32_t>(n.creatorId), std::to_string(n.time),
                                                 memberIds(n));
}

void onGroupInfoAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<_GetGroupInfoAck>(body);
  if (ack.result != 0) {
    logf("get group info failure");
    return;
  }
  logf("get group info success");
  logf("------empNum-: %d", static_cast<int>(ack.memberCount));
  // value4 is passed as the creator's id and value130 as the group's time. This takes the same
  // path as the creation push, so a group already stored is updated and its member list replaced.
  createGroupAndNameAndCreateorAndGroupTimeAndEmps(c, fieldText(ack.groupId), shownText(ack.name),
                                                 static_cast<int32_t>(ack.value4), std::to_string(ack.value130),
                                                 memberIds(ack));
}

// Reports the outcome only. The member rows and the notice line are written by
// onModifyMemberNotice when the push is handled.
void onModifyMemberAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<_ModiMemberAck>(body);
  c.stopTimeoutTimer(RequestKind::ModifyGroupMember);
  const std::string groupId = fieldText(ack.groupId);
  if (ack.result == 0) {
    logf("modify group member success grpid is %s", groupId.c_str());
    postImNotification("MODIFYMEBER_NOTIFICATION", 9, {{"GRP_ID", groupId}});
  } else {
    logf("modify group member failure");
    // The failure notice carries no group id, so a receiver cannot rely on GRP_ID being there.
    postImNotification("MODIFYMEBER_NOTIFICATION", 10);
  }
}

// Applies a membership push to the stored rows, writes a notice line naming who did what to whom,
// and then has the screens and the logo refreshed.
void onModifyMemberNotice(conn& c, const uint8_t* body) {
  const auto n = bodyAs<_ModiMemberNotice>(body);
  const std::string groupId = fieldText(n.groupId);
  if (!groupStored(groupId)) {
    logf("group is not exists ,grpId is %s", groupId.c_str());
    return;
  }
  nlohmann::json rows = nlohmann::json::array();
  std::string names;
  // One pass builds both the database rows and the name list. Every name gets a trailing comma, as
  // in "Ann,Bob,", which is removed below.
  for (const std::string& id : memberIds(n)) {
    rows.push_back({{"conv_id", groupId}, {"emp_id", id}});
    names += actedUponName(c, platform::integerInText<uint32_t>(id, 0)) + ",";
  }
  auto db = OrvixDAO::getDatabase();
  // 0 adds the rows and 1 deletes them; another operation leaves the stored members as they are. A
  // push without ids changes no rows either.
  if (!rows.empty() && n.operation == 0) {
    logf("add member");
    db->addConvEmp(rows);
  } else if (!rows.empty() && n.operation == 1) {
    logf("delete member");
    db->deleteConvEmp(rows);
  }
  // With no ids `names` is empty, and one id with an empty name leaves only ","; both fail this
  // test and no line is written.
  if (names.size() > 1) {
    names.pop_back();
    const char* key = n.operation != 0 ? "group_notify_x_remove_y_from_group" : "group_notify_x_invite_y_join_group";
    const std::string text = StringUtil::fillFormat(StringUtil::getLocalizableString(key), {actorName(c, n.changerId), names});
    saveGroupNotice(c, groupId, text, n.time);
  }
  // Comes after the row changes because the logo is drawn from the members stored at that moment.
  sendGroupMemberModifyNotification(groupId);
}

// On success the value comes from the server's answer, not from what was asked for, and goes out
// twice: 11 answers the request, while the name notification carries the new text.
void onModifyGroupAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<_ModiGroupAck>(body);
  c.stopTimeoutTimer(RequestKind::ModifyGroupInfo);
  const std::string groupId = fieldText(ack.groupId);
  if (ack.result != 0) {
    logf("modify group name failure");
    postImNotification("MODIFYGROUPNAME_NOTIFICATION", 12);
    return;
  }
  const std::string value = shownText(ack.value);
  logf("modify group name success grpid is %s", groupId.c_str());
  postImNotification("MODIFYGROUPNAME_NOTIFICATION", 11, {{"GRP_ID", groupId}});
  sendGroupNameModifyNotification(groupId, value);
  // The line uses the "you" wording with no actor name, since this answer belongs to the user's
  // own request.
  const std::string text =
      StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_you_change_group_name_to_x"), {value});
  saveGroupNotice(c, groupId, text, ack.time);
}

void onModifyGroupNotice(conn& c, const uint8_t* body) {
  const auto n = bodyAs<_ModiGroupNotice>(body);
  const std::string groupId = fieldText(n.groupId);
  logf("modify group notice ,grpid is %s", groupId.c_str());
  if (!groupStored(groupId)) return;
  const std::string value = shownText(n.value);
  auto db = OrvixDAO::getDatabase();
  // changeType selects which field of the conversation receives the value; 0 is the name.
  db->updateConvInfoAndTypeAndNewValue(groupId, n.changeType, value);
  // The common-groups entry carries the group's name, not its remark.
  if (n.changeType == 0) db->updateVirGroupTitleAndTitle(groupId, value);
  sendGroupNameModifyNotification(groupId, value);
  // actorName turns the user's own id into "you", so a change this user made elsewhere still reads
  // correctly.
  const std::string text = StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_x_change_group_name_to_y"),
                                      {actorName(c, n.changerId), value});
  saveGroupNotice(c, groupId, text, n.time);
}

// Ends the deadline started by quitGroup and posts 32 for success or 33 for failure; no stored
// data is touched here.
void onQuitGroupAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<_QuitGroupAck>(body);
  c.stopTimeoutTimer(RequestKind::QuitGroup);
  if (ack.result == 0) {
    postImNotification("QUIT_GROUP_NOTIFICATION", 32);
  } else {
    logf("ret is %d", static_cast<int>(ack.result));
    postImNotification("QUIT_GROUP_NOTIFICATION", 33);
  }
}

void onQuitGroupNotice(conn& c, const uint8_t* body) {
  const auto n = bodyAs<_QuitGroupNotice>(body);
  const std::string groupId = fieldText(n.groupId);
  if (!groupStored(groupId)) return;
  // The braces nest as list, row and pair, giving an array with a single row object. With one
  // level fewer the pairs themselves would become the array's elements.
  OrvixDAO::getDatabase()->deleteConvEmp(
      nlohmann::json::array({{{"conv_id", groupId}, {"emp_id", std::to_string(n.userId)}}}));
  const std::string text = StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_x_quit_group"),
                                      {OrvixDAO::getDatabase()->getEmpNameByEmpId(std::to_string(n.userId))});
  saveGroupNotice(c, groupId, text, n.time);
  // Sent last, after the member's row is removed, so the redrawn logo no longer counts that
  // member.
  sendGroupMemberModifyNotification(groupId);
}

}  // namespace

// Where a group answer has a matching push, the push has the next code: 48 and 49, 52 and 53, 58
// and 59, 90 and 91. Answer 56 has none.
void installGroupHandlers() {
  registerCommandHandler(48, onCreateGroupAnswer);
  registerCommandHandler(49, onCreateGroupNotice);
  registerCommandHandler(52, onModifyGroupAnswer);
  registerCommandHandler(53, onModifyGroupNotice);
  registerCommandHandler(56, onGroupInfoAnswer);
  registerCommandHandler(58, onModifyMemberAnswer);
  registerCommandHandler(59, onModifyMemberNotice);
  registerCommandHandler(90, onQuitGroupAnswer);
  registerCommandHandler(91, onQuitGroupNotice);
}

}  // namespace session
