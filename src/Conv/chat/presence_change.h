// A presence change reaching a screen that lists message records: the
// records of each changed sender take the sender's new status and login
// kind, so that their avatars show it when the list is drawn again.
#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

class ConvRecord;

namespace conv {

// Applies the "status_change_array" of a presence notice's user info to the
// records; answers whether any record changed (a change of a sender with no
// record in the list needs no redraw). A malformed notice changes nothing.
bool applyPresenceChange(const nlohmann::json& userInfo, std::vector<std::shared_ptr<ConvRecord>>& records);

}  // namespace conv
