// The group requests the session manager and the screens send.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/commands/group.h"
#include "engine/result_codes.h"
#include "session/conn.h"
#include "session/request_timeouts.h"
#include "store/records/emp.h"
#include "session/session_log.h"

namespace {
// The largest value one byte can hold. A 300-byte name is sent with length 255, where a plain cast
// would give 44.
constexpr size_t kMaxNameLengthField = 255;
}  // namespace

// onModifyGroupAnswer ends this request's deadline through the same RequestKind, so the two must
// match. valueType is narrowed to one byte, so callers must keep it within 0 to 255.
bool conn::modifyGroupInfoAndValueAndValueType(const std::string& groupId, const std::string& value, int valueType) {
  return sendRequest("-[conn modifyGroupInfo:andValue:andValueType:]", session::RequestKind::ModifyGroupInfo,
                          [&](_ConnCB* ctx) {
                            return CLIENT_ModifyGroup(ctx, groupId.c_str(), value.c_str(),
                                                      static_cast<uint8_t>(valueType),
                                                      static_cast<uint32_t>(getCurrentTime()));
                          });
}

// Null entries are skipped, and a list that ends up empty is still sent, unlike in
// modifyGroupMemberAndEmpsAndOperType. The deadline is ended by onCreateGroupAnswer.
bool conn::createConversationAndNameAndEmps(const std::string& groupId, const std::string& name,
                                            const std::vector<std::shared_ptr<Emp>>& emps) {
  std::vector<uint32_t> ids;
  ids.reserve(emps.size());
  for (const auto& e : emps) {
    if (e) ids.push_back(static_cast<uint32_t>(e->emp_id()));
  }
  // The count is sent in 16 bits: 65536 ids would turn into 0, so such a list is refused before
  // anything is sent.
  if (ids.size() > UINT16_MAX) return false;
  // The length field is one byte: a longer name must not wrap into a short
  // one, so it is clamped and the engine refuses it as too long.
  const auto nameLength = static_cast<uint8_t>(std::min(name.size(), kMaxNameLengthField));
  return sendWithDeadline("-[conn createConversation:andName:andEmps:]", session::RequestKind::CreateGroup,
                          [&](_ConnCB* ctx) {
                            return CLIENT_CreateGroup(ctx, groupId.c_str(), name.c_str(), nameLength, ids.data(),
                                                      static_cast<uint16_t>(ids.size()),
                                                      static_cast<uint32_t>(getCurrentTime()));
                          });
}

// Sends the members to add or remove; the stored rows change later, when onModifyMemberNotice
// handles the push.
bool conn::modifyGroupMemberAndEmpsAndOperType(const std::string& groupId,
                                               const std::vector<std::shared_ptr<Emp>>& emps, int operation) {
  std::vector<uint32_t> ids;
  for (const auto& e : emps) {
    if (e) ids.push_back(static_cast<uint32_t>(e->emp_id()));
  }
  // Checked after the null entries are dropped, so a list of nothing but nulls is refused as well.
  // 0 adds and 1 removes, the same values the push carries.
  if (ids.empty() || ids.size() > UINT16_MAX || (operation != 0 && operation != 1)) return false;
  return sendRequest("-[conn modifyGroupMember:andEmps:andOperType:]", session::RequestKind::ModifyGroupMember,
                          [&](_ConnCB* ctx) {
                            return CLIENT_ModifyGroupMember(ctx, groupId.c_str(), ids.data(),
                                                            static_cast<uint16_t>(ids.size()),
                                                            static_cast<uint8_t>(operation),
                                                            static_cast<uint32_t>(getCurrentTime()));
                          });
}

bool conn::quitGroup(const std::string& groupId) {
  // Refused before sendRequest, so no quit request is begun without a group.
  if (groupId.empty()) return false;
  return sendRequest("-[conn quitGroup:]", session::RequestKind::QuitGroup,
                          [&](_ConnCB* ctx) { return CLIENT_QuitGroup(ctx, groupId.c_str()); });
}
