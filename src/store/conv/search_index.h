// How the searches match text messages: the condition that a record of
// alias is a text message (type 0) whose body contains the text, as a SQL
// fragment with its bound values. The body test is the LIKE test with the
// text escaped; every search of text messages goes through here, so a
// faster matcher that answers the same rows can take its place in one spot.
#pragma once

#include <string>

#include <sqlite3.h>

#include "store/krv_sqlite.h"

namespace store {

SqlStatement textMessageMatch(sqlite3* db, const std::string& alias, const std::string& text);

}  // namespace store
