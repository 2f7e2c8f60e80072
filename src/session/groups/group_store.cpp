/*
 * Writes the server's group records into the local database, adds readable notice lines and tells
 * the screens what changed. A full record goes through in a fixed order: the conversation first,
 * then its members, then the invitation line, and last the notification that the group is ready.
 * The order matters because the logo is redrawn from the stored members and a screen may read the
 * group as soon as it is notified. Nothing is kept in memory here between calls; the state lies in
 * the database and in conn, whose user id decides between "you" and a directory name.
 */
#include "session/groups/group_store.h"

#include <any>
#include <cstdlib>
#include <memory>

#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/record_fields.h"
#include "util/NotificationUtil.h"
#include "util/StringUtil.h"
#include "platform/checked_numbers.h"

namespace session {
namespace {

using store::rowInt;

// A missing or null column gives empty text. A string comes back without JSON quotes and other
// values are written out, so a number 1700 and the text "1700" compare alike.
std::string groupRowText(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return platform::dumpReplacing(*it);
}

void postWithUserInfo(int32_t cmdId, const nlohmann::json& userInfo) {
  // The std::any holds a shared_ptr to the notification, so a receiver must cast to that exact
  // type. The group's data travels beside it as user info, not inside it.
  auto object = std::make_shared<OrvixNotification>();
  object->cmdId = cmdId;
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("CONVERSATION_NOTIFICATION",
                                                                          std::any(object), userInfo);
}

// The user id is kept as text; it is turned into a number here so it can be compared with the ids
// in group records.
int32_t ownId(conn& c) { return platform::leadingInteger<int>(c.userId.get(), 0); }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ",";
    out += n;
  }
  return out;
}

// The invitation line of a group that is new here; empty when nobody but
// the creator and the user is in it.
std::string invitationText(conn& c, const std::string& groupId, const std::string& name, int32_t creatorId,
                           const std::vector<std::string>& members) {
  const int32_t me = ownId(c);
  std::vector<std::string> invited;
  for (const std::string& m : members) {
    const int32_t id = platform::leadingInteger<int>(m, 0);
    // The creator and the user are left out because the sentence names them separately or implies
    // them: with creator 5, user 7 and members 5, 7 and 9, only 9 is listed.
    if (id == creatorId || id == me) continue;
    invited.push_back(OrvixDAO::getDatabase()->getEmpNameByEmpId(m));
  }
  if (invited.empty()) return {};
  const std::string creator = actorName(c, static_cast<uint32_t>(creatorId));
  // When the user created the group, actorName supplies the "you" form and the sentence names only
  // the others.
  if (creatorId == me) {
    return StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_x_invite_y_join_group"), {creator, joined(invited)});
  }
  // Groups whose id starts with 'g' get their own sentence, which puts the user's name first in
  // the list and names the group instead of the creator.
  if (!groupId.empty() && groupId[0] == 'g') {
    return StringUtil::fillFormat("%@加入了%@机组群", {c.userName.get() + "," + joined(invited), name});
  }
  return StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_x_invite_y_and_z_to_group"),
                    {creator, joined(invited)});
}

}  // namespace

// For the one who acts. The unsigned id is cast to the signed type ownId returns, so both sides of
// the comparison have the same form.
std::string actorName(conn& c, uint32_t empId) {
  if (static_cast<int32_t>(empId) == ownId(c)) return StringUtil::getLocalizableString("group_notify_big_you");
  return OrvixDAO::getDatabase()->getEmpNameByEmpId(std::to_string(empId));
}

// Differs from actorName only in the text used for the user, because the acting and the acted-upon
// form are separate strings.
std::string actedUponName(conn& c, uint32_t empId) {
  if (static_cast<int32_t>(empId) == ownId(c)) return StringUtil::getLocalizableString("group_notify_you");
  return OrvixDAO::getDatabase()->getEmpNameByEmpId(std::to_string(empId));
}

void sendGroupMemberModifyNotification(const std::string& groupId) {
  // The merged logo shows the members: it is drawn again in the background
  // from the members stored now (the title only names it in the log).
  OrvixDAO::getDatabase()->asynCreateMergedLogoWithConvIdAndConvTitle(groupId, "xxx");
  postWithUserInfo(35, {{"conv_id", groupId}});
}

void sendGroupNameModifyNotification(const std::string& groupId, const std::string& name) {
  postWithUserInfo(36, {{"conv_id", groupId}, {"group_name", name}});
}

// The line and the conversation receive the same server time, so the conversation's time matches
// its newest notice.
void saveGroupNotice(conn& c, const std::string& groupId, const std::string& text, uint32_t time) {
  c.saveGroupNotifyMsgAndMsgAndMsgTime(groupId, text, std::to_string(time));
  OrvixDAO::getDatabase()->updateConversationTimeAndTime(groupId, static_cast<int32_t>(time));
}

// The name is taken by value because it may be changed below before it is stored and announced. An
// empty group id stores nothing and posts nothing.
void createGroupAndNameAndCreateorAndGroupTimeAndEmps(conn& c, const std::string& groupId, std::string name,
                                                    int32_t creatorId, const std::string& groupTime,
                                                    const std::vector<std::string>& members) {
  if (groupId.empty()) return;
  // Only groups whose id starts with 'g' lose the spaces in their name.
  if (groupId[0] == 'g') std::erase(name, ' ');
  auto db = OrvixDAO::getDatabase();
  bool invitationDue = false;
  // The search has to come before the update, which overwrites the creator and time that decide
  // whether an invitation is still due.
  if (auto conv = db->searchConversationBy(groupId)) {
    const int32_t storedCreator = rowInt(*conv, "create_emp_id");
    const std::string storedTime = groupRowText(*conv, "create_time");
    db->updateConversationAndValues(groupId, {{"conv_title", name},
                                              {"create_emp_id", std::to_string(creatorId)},
                                              {"create_time", groupTime}});
    // No creator and no time means the conversation existed without a group record. The update
    // above fills the time, so a second record for the same group does not write the invitation
    // again.
    invitationDue = storedCreator == 0 && storedTime.empty();
    sendGroupNameModifyNotification(groupId, name);
  } else {
    db->addConversation(nlohmann::json::array({{{"conv_id", groupId},
                                                {"conv_type", "1"},
                                                {"conv_title", name},
                                                {"recv_flag", "0"},
                                                {"create_emp_id", std::to_string(creatorId)},
                                                {"create_time", groupTime}}}));
    // The display flag is set only for groups somebody else created.
    if (creatorId != ownId(c)) db->updateDisplayFlagAndFlag(groupId, 1);
    invitationDue = true;
  }

  // The list is replaced, not merged: deleting first removes members the server no longer names.
  // An empty list leaves the group without member rows.
  db->deleteConvEmpBy(groupId);
  nlohmann::json rows = nlohmann::json::array();
  for (const std::string& m : members) rows.push_back({{"conv_id", groupId}, {"emp_id", m}});
  if (!rows.empty()) db->addConvEmp(rows);
  sendGroupMemberModifyNotification(groupId);

  if (invitationDue) {
    const std::string text = invitationText(c, groupId, name, creatorId, members);
    if (!text.empty()) {
      int64_t time = platform::leadingInteger<long long>(groupTime, 0LL);
      // The invitation should stand above the messages already stored. With group time 1000 and an
      // earliest message at 900 it is moved to 899; with the earliest at 1000 or later it stays at
      // 1000.
      if (auto first = db->getConvMsgTimeAndType(groupId, 0)) {
        const int64_t earliest = platform::leadingInteger<long long>(groupRowText(*first, "msg_time"), 0LL);
        // An earliest time of 0 is treated as unknown and ignored, since it would otherwise give a
        // time of -1.
        if (earliest > 0 && earliest < time) {
          logf("如果本地保存的群组的最早消息的时间比获取到的群组创建时间要晚，那么就重新计算邀请信息的时间");
          time = earliest - 1;
        }
      }
      // Saved directly rather than through saveGroupNotice, whose second step would set the
      // conversation's time to that of this possibly backdated line.
      c.saveGroupNotifyMsgAndMsgAndMsgTime(groupId, text, std::to_string(time));
    }
  }
  // Posted after all the writes above, for new and known groups alike.
  postImNotification("CONVERSATION_NOTIFICATION", 5, {{"conv_id", groupId}});
}

}  // namespace session
