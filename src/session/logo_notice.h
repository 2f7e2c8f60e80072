// The avatar-change notice (93) of conn::notifyRecentContactWhenUpdateLogo:
// the record built from the recent conversations (ConvDAO::getRecentContact
// rows, "conv_id" and "conv_type").
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/commands/directory.h"

namespace session {

// Type-0 conversations become peers (their id as a number), the others
// groups; at most 10 of each, in the rows' order. An id that does not fit
// its slot, and a key longer than the key field, are left out, never cut.
engine::LogoChangeRecord logoChangeRecordOf(uint32_t ownUserId, const std::string& logo,
                                            const nlohmann::json& recentContacts);

}  // namespace session
