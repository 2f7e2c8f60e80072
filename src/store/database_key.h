// The key handed to the page codec when an IM database is opened: the
// deployment's "database_key" setting (its default is the four-character key
// with which existing installations wrote their files). Empty when the
// deployment has none: the keyed open then refuses rather than write a
// plain file.
#pragma once

#include <string>

namespace store {

std::string databaseKey();
// Tests: overrides the key (an empty optional restores the setting).
void setDatabaseKeyForTesting(const std::string* key);

}  // namespace store
