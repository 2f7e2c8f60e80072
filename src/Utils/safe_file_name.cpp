#include "Utils/safe_file_name.h"

namespace utils {

std::string safeFileName(const std::string& name) {
  size_t begin = 0, end = name.size();
  while (begin < end && name[begin] == '.') ++begin;
  while (end > begin && (name[end - 1] == ' ' || name[end - 1] == '.')) --end;
  std::string out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end && out.size() < 255; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool bad = c == '/' || c == '\\' || c < 0x20 || c == 0x7F || c == '"' || c == ':';
    out.push_back(bad ? '_' : static_cast<char>(c));
  }
  if (out.empty()) out.push_back('_');
  return out;
}

}  // namespace utils
