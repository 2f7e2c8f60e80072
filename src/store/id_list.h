// A list of ids bound as one parameter: "in (select value from json_each(?))"
// with the ids as one JSON array text. A placeholder per id stops working
// past SQLite's limit on bound variables (32,766), and a directory search
// can find more members than that; the array also holds each id once.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/checked_numbers.h"
#include "store/krv_sqlite.h"

namespace store {

// The test that follows a column: " in (select value from json_each(?))".
inline constexpr const char* kInIdList = " in (select value from json_each(?))";

// The JSON array text of ids, each once, in the order first met. Ids that
// came from outside (a conversation id is the server's text) are written
// with ill-formed UTF-8 replaced rather than thrown.
template <class Id>
std::string idListParameter(const std::vector<Id>& ids) {
  nlohmann::json array = nlohmann::json::array();
  std::set<Id> seen;
  for (const Id& id : ids) {
    if (seen.insert(id).second) array.push_back(id);
  }
  return platform::dumpReplacing(array);
}

// Appends kInIdList to the statement's text and the ids as its value.
template <class Id>
void appendIdList(SqlStatement& sql, const std::vector<Id>& ids) {
  sql.text += kInIdList;
  sql.values.emplace_back(idListParameter(ids));
}

}  // namespace store
