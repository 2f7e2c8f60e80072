// Command numbers of the IM link as the test server speaks them.
#pragma once

#include <cstdint>

namespace imserver::cmd {

// Where a request and its Ack are both listed, the Ack is the request's number plus one, as with
// 21 and 22.
constexpr uint16_t kLogin = 21, kLoginAck = 22, kLogout = 23, kLogoutAck = 24;
constexpr uint16_t kStatusList = 25, kAlive = 27, kAliveAck = 28;
constexpr uint16_t kModifyInfo = 29, kModifyInfoAck = 30, kUserInfoPush = 31, kCompanyInfo = 34;
constexpr uint16_t kDeptList = 37, kDeptListAck = 38, kUserList = 41, kUserListAck = 42;
constexpr uint16_t kUserDeptList = 43, kUserDeptListAck = 44, kUserInfo = 45, kUserInfoAck = 46;
// Where a Notice follows a request and its Ack, the three numbers run on: 47, 48, 49 here, and
// likewise for kModifyGroup, kModifyMember, kMsgRead and kQuitGroup.
constexpr uint16_t kCreateGroup = 47, kCreateGroupAck = 48, kCreateGroupNotice = 49;
constexpr uint16_t kModifyGroup = 51, kModifyGroupAck = 52, kModifyGroupNotice = 53;
constexpr uint16_t kGroupInfo = 55, kGroupInfoAck = 56;
constexpr uint16_t kModifyMember = 57, kModifyMemberAck = 58, kModifyMemberNotice = 59;
constexpr uint16_t kSendMsg = 61, kSendMsgAck = 62, kMsgNotice = 63, kMsgRecvAck = 64;
// kBroadcast heads the bodies that encodeBroadcastNotice builds for the demo's pushes.
constexpr uint16_t kUserStateListAck = 66, kBroadcast = 71;
constexpr uint16_t kMsgRead = 73, kMsgReadAck = 74, kMsgReadNotice = 75;
constexpr uint16_t kSyncSystemGroup = 81, kSyncSystemGroupAck = 82;
constexpr uint16_t kCheckTime = 83, kCheckTimeAck = 84, kOfflineCount = 85, kOfflineCountAck = 86;
constexpr uint16_t kQuitGroup = 89, kQuitGroupAck = 90, kQuitGroupNotice = 91;
constexpr uint16_t kLogoChange = 93, kLogoChangeAck = 94, kResetSelfInfo = 95;
constexpr uint16_t kOrgSyncType = 106, kOrgSyncTypeAck = 107;
constexpr uint16_t kConvRecvFlag = 113, kConvRecvFlagAck = 114, kUnreadCount = 115, kUnreadCountAck = 116;
constexpr uint16_t kRankList = 117, kProfessionList = 119, kAreaList = 121;
constexpr uint16_t kSpecialList = 131, kSpecialListNotice = 132;
constexpr uint16_t kUserLogoList = 159, kUserLogoListAck = 160;
constexpr uint16_t kSyncUserData = 175, kSyncUserDataAck = 176, kModifyUserData = 177, kModifyUserDataAck = 178;
constexpr uint16_t kStatusQuery = 182, kStatusBitmap = 183, kKick = 184, kForbid = 185;
constexpr uint16_t kSyncRobot = 190, kSyncRobotAck = 191, kCleanOrg = 192, kCleanOrgAck = 193;
// These two stand outside the numeric order, so search the whole list before giving out a number:
// the compiler does not report two constants with the same value. 98, 171 and 174 are also taken,
// by constants in demo_organisation.cpp, and 9 and 10 belong to the access exchange.
constexpr uint16_t kDeleteSystemGroupNotice = 137, kSystemGroupMembers = 188;
constexpr uint16_t kContainer = 200;

}  // namespace imserver::cmd
