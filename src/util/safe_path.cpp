#include "util/safe_path.h"

#include "platform/utf8.h"
#include "util/tunables.h"

namespace util {

std::string safeFileComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
      out.push_back('_');
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  // A long name is cut between characters and keeps its ending (".txt").
  out = platform::validUtf8NamePrefix(out, kFileNameComponentMaxBytes);
  if (out.empty() || out == "." || out == "..") return "_";
  return out;
}

bool isSafeFileComponent(std::string_view text) { return safeFileComponent(text) == text; }

}  // namespace util
