// conn: the avatar-change notice (93) that tells the user's recent contacts
// of a new own portrait: up to 10 single-chat peers and 10 groups, taken from
// the latest conversations. The result is not examined.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/commands/directory.h"
#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "session/logo_notice.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"

namespace {

constexpr uint8_t kAvatarFieldType = 7;
constexpr size_t kMaxPeers = 10;
constexpr size_t kMaxGroups = 10;

// The number in an id text, or nothing for text that is not a whole number
// that fits (a peer slot holds 4 bytes).
std::optional<uint32_t> peerIdOf(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](unsigned char ch) { return ch >= '0' && ch <= '9'; })) {
    return std::nullopt;
  }
  const unsigned long long value = platform::leadingInteger<unsigned long long>(text, 0ULL);
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

namespace session {

engine::LogoChangeRecord logoChangeRecordOf(uint32_t ownUserId, const std::string& logo,
                                            const nlohmann::json& recentContacts) {
  engine::LogoChangeRecord record{};
  record.userId = ownUserId;
  record.fieldType = kAvatarFieldType;
  // A key that does not fit the field is never cut mid-way: it is left out.
  if (logo.size() <= sizeof(record.key)) {
    record.keyLength = static_cast<uint8_t>(logo.size());
    std::memcpy(record.key, logo.data(), logo.size());
  }
  if (!recentContacts.is_array()) return record;
  for (const auto& row : recentContacts) {
    if (!row.is_object() || !row.contains("conv_id") || !row["conv_id"].is_string()) continue;
    const std::string id = row["conv_id"].get<std::string>();
    const int type = row.contains("conv_type") && row["conv_type"].is_number_integer() ? row["conv_type"].get<int>() : 1;
    if (type == 0) {
      const auto peer = peerIdOf(id);
      if (!peer || record.userCount >= kMaxPeers) continue;
      record.userIds[record.userCount++] = *peer;
    } else {
      // A group id takes a zero-terminated 20-byte slot.
      if (id.empty() || id.size() >= sizeof(record.groupIds[0]) || record.groupCount >= kMaxGroups) continue;
      std::memcpy(record.groupIds[record.groupCount++], id.data(), id.size());
    }
  }
  return record;
}

}  // namespace session

void conn::notifyRecentContactWhenUpdateLogo(const std::string& logo) {
  nlohmann::json recent = nlohmann::json::array();
  if (auto db = OrvixDAO::getDatabase()) recent = db->getRecentContact();
  const engine::LogoChangeRecord record = session::logoChangeRecordOf(
      platform::leadingInteger<uint32_t>(userId.get(), 0u), logo, recent);
  session::logf("-[conn notifyRecentContactWhenUpdateLogo:] %d peers, %d groups", record.userCount,
                record.groupCount);
  withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_NotifyLogoChange(ctx, &record) : 0; });
}
