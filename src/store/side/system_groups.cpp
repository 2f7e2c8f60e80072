// System groups (managed by the server) and common groups (the user's
// favourites), kept in the conversation tables.
#include "platform/checked_numbers.h"
#include "store/directory/org_dao.h"
#include "store/records/record_fields.h"
#include "store/side/side_services.h"
#include "store/side/side_tunables.h"
#include "store/side/user_data_dao.h"
#include "store/store_env.h"
#include "store/store_log.h"
#include "util/StringUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

// A known conversation is updated and its member rows are rebuilt; an unknown one is added first.
// Both paths end with group type 1 and the given members. A values argument that is not an object
// is treated as an empty one.
void UserDataDAO::addSystemGroupAndValues(const json& values, const json& members) {
  json copy = values.is_object() ? values : json::object();
  std::string conv_id = rowText(copy, "conv_id");
  auto ops = convOps();
  if (ops->searchConversationBy(conv_id)) {
    updateSystemGroupAndValues(conv_id, copy);
    // The old members go before the new ones are added, so somebody missing from the new list does
    // not stay in the group. The order matters: deleting afterwards would remove the fresh rows
    // too.
    ops->deleteConvEmpBy(conv_id);
    addSystemGroupEmp(members);
    ops->updateGroupTypeOfConvAndGroupType(conv_id, 1);
    return;
  }
  // These two override whatever values carried. The group queries below select on conv_type = 1,
  // so without it the new group would not be listed.
  copy["conv_type"] = "1";
  copy["recv_flag"] = "0";
  ops->addConversation(json::array({copy}));
  // The type is set by an update, so the conversation must have been added before.
  ops->updateGroupTypeOfConvAndGroupType(conv_id, 1);
  addSystemGroupEmp(members);
}

void UserDataDAO::updateSystemGroupAndValues(const std::string& conv_id, const json& values) {
  convOps()->updateConversationAndValues(conv_id, values);
}

// Adds the member rows first and then sets each admin flag with a separate update, which needs the
// row to be there. Input that is not an array changes nothing.
void UserDataDAO::addSystemGroupEmp(const json& members) {
  if (!members.is_array()) return;
  auto ops = convOps();
  ops->addConvEmp(members);
  for (const json& m : members) {
    ops->setAdminFlagOfConvAndEmpAndFlag(rowText(m, "conv_id"), rowInt(m, "emp_id"), rowInt(m, "is_admin"));
  }
}

void UserDataDAO::deleteSystemGroupEmp(const json& members) { convOps()->deleteConvEmp(members); }

// Changes only the flags, from each entry's conv_id, emp_id and is_admin; it adds no members.
void UserDataDAO::setAdminOfSystemGroupEmp(const json& members) {
  if (!members.is_array()) return;
  auto ops = convOps();
  for (const json& m : members) {
    ops->setAdminFlagOfConvAndEmpAndFlag(rowText(m, "conv_id"), rowInt(m, "emp_id"), rowInt(m, "is_admin"));
  }
}

void UserDataDAO::deleteSystemGroup(const std::string& conv_id) { convOps()->deleteConvAndConvRecordsBy(conv_id); }

// Stores the new name, writes a notice naming who made the change, then moves the conversation's
// time to that of the rename. create_time is read twice: as text for the notice and as an integer
// for the conversation.
void UserDataDAO::updateSystemGroupName(const json& info) {
  std::string conv_id = rowText(info, "conv_id");
  std::string name = rowText(info, "conv_name");
  std::string time = rowText(info, "create_time");
  int32_t modify_id = rowInt(info, "modify_id");
  auto ops = convOps();
  ops->updateConvInfoAndTypeAndNewValue(conv_id, 0, name);
  std::string actor;
  // The session keeps its user id as text, so the number is compared in decimal form. The user's
  // own rename reads as "you", another person's shows the directory name, and without a directory
  // the bare id stands in.
  if (std::to_string(modify_id) == store::session().currentUserId()) {
    actor = StringUtil::getLocalizableString("group_notify_big_you");
  } else if (auto dir = store::sideDirectory()) {
    actor = dir->getEmpNameByEmpId(std::to_string(modify_id));
  } else {
    actor = std::to_string(modify_id);
  }
  // The arguments fill the text in order: the actor first, then the new group name.
  std::string notice = StringUtil::fillFormat(StringUtil::getLocalizableString("group_notify_x_change_group_name_to_y"),
                                  {actor, name});
  store::sideServices()->saveGroupNotifyMsg(*ops, conv_id, notice, time);
  ops->updateConversationTimeAndTime(conv_id, rowInt(info, "create_time"));
}

// Lists the groups of one type by title. The constant 'Y' column travels with each row into
// putDicDataToConversation, which hands the row on for the merged logo. The member count is not in
// the query and costs one further call per group.
std::vector<std::shared_ptr<Conversation>> UserDataDAO::getALlGroupByType(int32_t group_type) {
  json rows = querySql({"select conv_id, conv_type, group_type, conv_title, last_msg_id, 'Y' as display_merge_logo "
                        "from conversation where conv_type = 1 and group_type = ? order by conv_title asc",
                        {group_type}});
  std::vector<std::shared_ptr<Conversation>> list;
  auto ops = convOps();
  for (const json& row : rows) {
    auto conv = std::make_shared<Conversation>();
    putDicDataToConversation(row, *conv);
    store::storeLog("-[UserDataDAO getALlGroupByType:]," + rowText(row, "conv_id"));
    conv->totalEmpCount = ops->getAllConvEmpNumByConvId(conv->conv_id.get());
    list.push_back(conv);
  }
  return list;
}

bool UserDataDAO::isSystemGroup(const std::string& conv_id) { return convOps()->getGroupTypeOfConv(conv_id) == 1; }

bool UserDataDAO::isCommonGroup(const std::string& conv_id) { return convOps()->getGroupTypeOfConv(conv_id) == 2; }

// The flag is looked up by number while the session holds text. Before a login that text is empty,
// no integer can be read from it, and the answer is false.
bool UserDataDAO::isAdminOfConv(const std::string& conv_id) {
  const std::optional<int32_t> me = platform::leadingInteger<int32_t>(store::session().currentUserId());
  if (!me) return false;
  return convOps()->getAdminFlagOfConvAndEmp(conv_id, *me) == 1;
}

// One group type is held per conversation, so marking it common replaces the type it had.
void UserDataDAO::addOneCommonGroup(const std::string& conv_id) {
  convOps()->updateGroupTypeOfConvAndGroupType(conv_id, 2);
}

void UserDataDAO::addCommonGroups(const std::vector<std::string>& conv_ids) {
  for (const std::string& id : conv_ids) addOneCommonGroup(id);
}

// Type 0 is the normal group, so the conversation can show up in getRecentNormalGroups again.
void UserDataDAO::removeOneCommonGroup(const std::string& conv_id) {
  convOps()->updateGroupTypeOfConvAndGroupType(conv_id, 0);
}

// Newest message first, leaving out rows whose display_flag is not 0. Unlike getALlGroupByType it
// sets no member count.
std::vector<std::shared_ptr<Conversation>> UserDataDAO::getRecentNormalGroups() {
  json rows = querySql({"select conv_id, conv_type, conv_title from conversation where conv_type = 1 and "
                        "group_type = 0 and display_flag = 0 order by last_msg_time desc limit ?",
                        {store::kRecentNormalGroupLimit}});
  std::vector<std::shared_ptr<Conversation>> list;
  for (const json& row : rows) {
    auto conv = std::make_shared<Conversation>();
    putDicDataToConversation(row, *conv);
    list.push_back(conv);
  }
  return list;
}

// Serves both group queries, which select different columns: the recent list has no group_type or
// last_msg_id, so those fields get what rowInt answers for an absent column.
void UserDataDAO::putDicDataToConversation(const json& row, Conversation& conv) {
  conv.conv_id = rowText(row, "conv_id");
  conv.conv_title = rowText(row, "conv_title");
  conv.conv_type = rowInt(row, "conv_type");
  conv.groupType = rowInt(row, "group_type");
  conv.last_msg_id = rowInt(row, "last_msg_id");
  convOps()->processAboutGroupMergedLogoWithConversationAndDicData(conv, row);
}
