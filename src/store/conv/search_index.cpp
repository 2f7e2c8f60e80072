#include "store/conv/search_index.h"

#include "store/conv/conv_like.h"

namespace store {

SqlStatement textMessageMatch(sqlite3* /*db*/, const std::string& alias, const std::string& text) {
  return {alias + ".msg_type = 0 and " + alias + ".msg_body like ?" + kLikeEscape, {containsPattern(text)}};
}

}  // namespace store
