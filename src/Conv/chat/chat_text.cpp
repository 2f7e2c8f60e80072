#include "Conv/chat/chat_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace conv {

size_t msgByteLength(const std::string& text) { return text.size(); }

bool isLongMessage(const std::string& text) { return msgByteLength(text) >= kLongMsgMinBytes; }

namespace {

// Marks that belong to the character before them.
bool isCombining(UChar32 c) {
  const int8_t type = u_charType(c);
  if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK) return true;
  return c == 0x200D;  // the zero-width joiner itself
}

}  // namespace

std::string cutToUnits(const std::string& text, size_t units) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  size_t used = 0;
  // Byte offset where the character being built (a base and its marks)
  // began; a cut inside it moves back to there.
  int32_t cluster_start = 0;
  bool after_joiner = false;
  while (i < length) {
    const int32_t at = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    const size_t width = c < 0 ? 1 : U16_LENGTH(c);
    // A mark belongs to the character before it, and so does whatever a
    // zero-width joiner joins to it.
    const bool joins = c >= 0 && at > 0 && (isCombining(c) || after_joiner);
    after_joiner = c == 0x200D;
    if (!joins) cluster_start = at;
    if (used + width > units) {
      // The next unit does not fit: a mark that does not fit takes its base
      // out with it.
      return text.substr(0, static_cast<size_t>(joins ? cluster_start : at));
    }
    used += width;
  }
  return text;
}

}  // namespace conv
