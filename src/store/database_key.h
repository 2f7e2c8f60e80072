// The key handed to the page codec when an IM database is opened: the
// deployment's "databaseKey" setting.
#pragma once

#include <string>

namespace store {

std::string databaseKey();
// Tests: overrides the key (an empty optional restores the setting).
void setDatabaseKeyForTesting(const std::string* key);

}  // namespace store
