// The converter of every received body, by command.
#include <cstring>

#include "engine/commands/directory.h"
#include "engine/commands/group.h"
#include "engine/commands/message.h"
#include "engine/commands/presence.h"
#include "engine/commands/roaming.h"
#include "engine/commands/session.h"
#include "engine/dispatcher.h"
#include "engine/engine_config.h"

namespace engine {

namespace {

// Converts one body in place through a local Record, because `body` need not be aligned for it.
// The copy back comes after the toHost check, so a rejected body keeps its network-order bytes.
// Success returns the length, which is 0 for an empty body, so callers must not read a result of 0
// as a special case.
template <class Record>
Result convertIn(uint8_t* body, size_t length) {
  static_assert(sizeof(Record) <= kQueueBodyBytes);
  Record r;
  // Copies the whole record whatever `length` says. The buffer must therefore hold sizeof(Record)
  // bytes even when fewer arrived; `length` itself only reaches toHost and the return value.
  std::memcpy(&r, body, sizeof r);
  if (!toHost(r, length)) return kErrRecordLength;
  std::memcpy(body, &r, sizeof r);
  return static_cast<Result>(length);
}

Result asIs(size_t length) { return static_cast<Result>(length); }

}  // namespace

// Chooses the record layout by command. The result is the body length on success, kErrRecordLength
// when the converter refuses the body, or kNotInTable when no case matches. Conversion happens in
// place, so it must run once per body.
Result convertReceivedBody(uint16_t command, uint8_t* body, size_t length) {
  switch (command) {
    case 24: return convertIn<LogoutAck>(body, length);
    case 28: return convertIn<AliveAck>(body, length);
    case 30: return convertIn<_ModiInfoAck>(body, length);
    case 31: return convertIn<UserInfoPush>(body, length);
    case 34: return convertIn<_GetCompInfoAck>(body, length);
    case 38:
    case 42:
    case 44: return convertIn<_GetDeptListAck>(body, length);
    case 46: return convertIn<_GetEmployeeInfoAck>(body, length);
    case 48: return convertIn<_CreateGroupAck>(body, length);
    case 49: return convertIn<_CreateGroupNotice>(body, length);
    case 52: return convertIn<_ModiGroupAck>(body, length);
    case 53: return convertIn<_ModiGroupNotice>(body, length);
    case 56: return convertIn<_GetGroupInfoAck>(body, length);
    case 58: return convertIn<_ModiMemberAck>(body, length);
    case 59: return convertIn<_ModiMemberNotice>(body, length);
    case 62: return convertIn<_SendMSGAck>(body, length);
    case 63: return convertIn<_MSGNotice>(body, length);
    case 66: return convertIn<_GetUserStateListAck>(body, length);
    case 70: return convertIn<MassMessageAck>(body, length);
    case 71: return convertIn<_BroadcastNotice>(body, length);
    case 74: return convertIn<ReadNoticeAck>(body, length);
    case 75: return convertIn<_MsgReadNotice>(body, length);
    case 79: return convertIn<ReadNoticeVariant>(body, length);
    case 82: return convertIn<SystemGroupSyncAck>(body, length);
    case 84: return convertIn<CheckTimeAck>(body, length);
    case 86: return convertIn<OfflineCountAck>(body, length);
    case 90: return convertIn<_QuitGroupAck>(body, length);
    case 91: return convertIn<_QuitGroupNotice>(body, length);
    case 94: return convertIn<LogoChangeAck>(body, length);
    case 95: return convertIn<_ResetSelfInfoNotice>(body, length);
    // These commands count as known, but their bodies pass through untouched: whoever reads them
    // gets the bytes as they arrived.
    case 98:
    case 101:
    case 116:
    case 171:
    case 173:
    case 174: return asIs(length);
    case 103:
    case 110:
    case 111: return convertIn<HelperPush103>(body, length);
    case 104: return convertIn<HelperPush104>(body, length);
    case 107: return convertIn<_GetDataListTypeAck>(body, length);
    // The body is handled as five 32-bit words, so 20 bytes are read and written back even if
    // `length` is smaller. The local array avoids unaligned access to `body`.
    case 108: {
      uint32_t v[5];
      std::memcpy(v, body, sizeof v);
      for (uint32_t& x : v) x = swapBytes(x);
      std::memcpy(body, v, sizeof v);
      return asIs(length);
    }
    case 114: return convertIn<ConvRecvFlagAck>(body, length);
    case 118:
    case 120:
    case 122: return convertIn<OrgAttrAck>(body, length);
    case 135: return convertIn<_create_regulargroup_notice>(body, length);
    case 137: return convertIn<_delete_regulargroup_notice>(body, length);
    case 139: return convertIn<_regulargroup_memberchange_notice>(body, length);
    case 141:
    case 143: return convertIn<_regulargroup_namechange_notice>(body, length);
    case 160: return convertIn<_GetUserHeadIconListAck>(body, length);
    case 176: return convertIn<_roamingdata_synchronize_response>(body, length);
    case 178: return convertIn<_roamingdata_modify_response>(body, length);
    case 179: return convertIn<_roamingdata_modify_notice>(body, length);
    case 187: return convertIn<ReadNoticeList>(body, length);
    case 188: return convertIn<_create_regulargroup_protocol2_notice>(body, length);
    case 191: return convertIn<_robot_sync_rsp>(body, length);
    case 192: return convertIn<CleanOrgNotice>(body, length);
    // Must differ from every value a case can return, since isReceivedCommand tells known from
    // unknown commands by this value alone.
    default: return kNotInTable;
  }
}

// Apart from 63, the commands listed here have no case in convertReceivedBody and would otherwise
// be reported as unknown. A new command without a converter has to be added to this list.
bool isReceivedCommand(uint16_t command) {
  switch (command) {
    case 22: case 25: case 63: case 131: case 132: case 183: case 184: case 185: case 200:
      return true;
    default: {
      // Probes the table with an empty body. Command 24 gives 0 or kErrRecordLength, both of which
      // count as known, while 23 falls to the default and is unknown. The scratch buffer needs the
      // full kQueueBodyBytes because converters copy whole records even at length 0.
      uint8_t scratch[kQueueBodyBytes] = {};
      return convertReceivedBody(command, scratch, 0) != kNotInTable;
    }
  }
}

}  // namespace engine
