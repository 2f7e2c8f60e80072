#include "Utils/safe_file_name.h"

#include "platform/utf8.h"

namespace utils {

namespace {

// The longest name most file systems take.
constexpr size_t kMaxFileNameBytes = 255;

bool trimmedAtEnd(char c) { return c == ' ' || c == '.'; }

}  // namespace

std::string safeFileName(const std::string& name) {
  size_t begin = 0, end = name.size();
  while (begin < end && name[begin] == '.') ++begin;
  while (end > begin && trimmedAtEnd(name[end - 1])) --end;
  std::string out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool bad = c == '/' || c == '\\' || c < 0x20 || c == 0x7F || c == '"' || c == ':';
    out.push_back(bad ? '_' : static_cast<char>(c));
  }
  // A long name is cut on a character boundary and keeps its ending
  // (".zip"); a cut that leaves a blank or a dot at the end drops it.
  if (out.size() > kMaxFileNameBytes || !platform::isValidUtf8(out)) {
    out = platform::validUtf8NamePrefix(out, kMaxFileNameBytes);
    while (!out.empty() && trimmedAtEnd(out.back())) out.pop_back();
  }
  if (out.empty()) out.push_back('_');
  return out;
}

}  // namespace utils
