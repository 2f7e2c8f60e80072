// The office address book beside the portal ("/ehr/..."): a demo
// department tree with its people, their details, and a paged search by
// name or account.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace portalserver {

// The answer to an address-book path, or nothing for another path.
std::optional<nlohmann::json> addressBookAnswer(const std::string& path,
                                                const std::multimap<std::string, std::string>& params);

}  // namespace portalserver
