// The user's roaming data kept on the server (common contacts, common
// departments, the company's default contacts) and the organisation's
// system groups. After each login each list is fetched when its stored
// stamp is older than the login answer's; a user's change goes to the
// server and is confirmed by "UPDATE_USER_DATA_NOTIFICATION" (command id
// 200 accepted, 201 refused, 202 no answer); changes made on the user's
// other devices arrive as notices. The system-group step of the post-login
// chain is here too: it ends by starting the robot sync.
//
// Everything but the senders runs on the message thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

struct _roamingdata_synchronize_response;
struct _roamingdata_modify_response;
struct _roamingdata_modify_notice;
struct _delete_regulargroup_notice;
struct _create_regulargroup_protocol2_notice;
struct _UserStatusNoticeList;
class conn;

namespace session {

// Roaming data types and update types on the wire.
inline constexpr int kRoamingCommonEmps = 1;
inline constexpr int kRoamingCommonDepts = 2;
inline constexpr int kRoamingDefaultCommonEmps = 6;
inline constexpr int kRoamingUpdateAdd = 1;
inline constexpr int kRoamingUpdateDelete = 2;

}  // namespace session

class UserDataConn {
 public:
  static std::shared_ptr<UserDataConn> getConn();

  // Sends the sync request of type 1, 2 or 6 when its old stamp is older
  // than the new one; true when a request went out.
  bool sendUserDataSync(int dataType);
  void processUserDataSyncAck(const _roamingdata_synchronize_response& ack);
  // ids: texts or numbers. False when offline or not sent; more than the
  // record's 400 ids are refused.
  bool sendModiRequestWithDataTypeAndUpdateTypeAndData(int dataType, int updateType, const nlohmann::json& ids);
  void processUserDataModiAck(const _roamingdata_modify_response& ack);
  void processUserDataModiNotice(const _roamingdata_modify_notice& notice);

  // The system-group step: the request when the stored stamp is older,
  // else straight on to the robot sync.
  void sendSystemGroupSync();
  // The announcement (82): how many notices follow.
  void processSystemGroupSyncAck(int32_t noticeCount);
  void processSystemGroupDeleteNotice(const _delete_regulargroup_notice& notice);
  // One packet of a group's member list (188); the group is stored once
  // all of its members have arrived.
  void processSystemGroupMemberPacket(const _create_regulargroup_protocol2_notice& packet);
  void processBigSystemGroupCreateNotice(const _create_regulargroup_protocol2_notice& last);

  // Stores the presence of contacts the server reports with an added
  // contact; unset, the connection's saveEmpStatusOfTormi does it.
  std::function<void(const _UserStatusNoticeList& list)> saveEmpStatusOfTormi;
  // What runs when the system-group step ends (default: the robot sync).
  std::function<void(conn&)> afterSystemGroups;

 private:
  // The user-status list of an answer or notice (empty when it does not
  // parse); its employee ids as texts into `ids` when given.
  std::unique_ptr<_UserStatusNoticeList> statusListOf(const uint8_t* idPart, size_t available, nlohmann::json* ids);
  void storeStatusOf(const _UserStatusNoticeList& list);
  std::map<std::string, nlohmann::json> bigSystemGroupDic;  // group id -> members so far
  // The member ids gathered per group: a repeated packet adds none again.
  std::map<std::string, std::set<int32_t>> bigSystemGroupIds_;
};

namespace session {

// Closes the system-group step when every announced notice was handled:
// stores the stamp, resets the counters and starts the robot sync.
void checkAndFinishSystemGroupSync(conn& c);
// The system-group step for the directory chain, with what follows the
// robots (default: the offline messages).
void syncSystemGroups(conn& c, std::function<void()> next = nullptr);
// At each accepted login: the stored old stamps of the roaming lists,
// system groups, avatars and robots, and a fresh avatar failure list.
void prepareRoamingSteps(conn& c);

}  // namespace session
