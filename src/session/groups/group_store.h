// Storing what the server says about groups: the one road by which a
// group, its members and its invitation line are stored (the creation
// answer, the creation push and the group-data answer all use it), the
// group-notice lines, and the notices to the screens. Group membership
// changes only here, from the server's group answers and pushes; a chat
// message never changes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class conn;

namespace session {

// Stores or updates the group, replaces its members and writes the
// invitation line when the group is new here (or was known only from a
// message). Posts command 5.
void createGroupAndNameAndCreateorAndGroupTimeAndEmps(conn& c, const std::string& groupId, std::string name,
                                                    int32_t creatorId, const std::string& groupTime,
                                                    const std::vector<std::string>& members);
// Starts drawing the group's merged logo again and posts command 35 with
// {"conv_id"} as user info.
void sendGroupMemberModifyNotification(const std::string& groupId);
// Command 36 with {"conv_id", "group_name"} as user info.
void sendGroupNameModifyNotification(const std::string& groupId, const std::string& name);
// A group-notice line at `time` that also becomes the conversation's time.
void saveGroupNotice(conn& c, const std::string& groupId, const std::string& text, uint32_t time);

// Names in notice texts: the own user as "group_notify_big_you" (acting)
// or "group_notify_you" (acted upon), everyone else by directory name.
std::string actorName(conn& c, uint32_t empId);
std::string actedUponName(conn& c, uint32_t empId);

}  // namespace session
