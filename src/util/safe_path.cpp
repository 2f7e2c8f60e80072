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

std::string receivedFileLocalName(std::string_view file_name, std::string_view key) {
  const std::string_view head = key.substr(0, key.find('_'));
  // The name is made safe before it is cut, so a "." inside a folder part
  // of a hostile name cannot become the extension's dot.
  const std::string name = safeFileComponent(file_name);
  const size_t dot = name.rfind('.');
  std::string local = dot == std::string::npos
                          ? name + "_" + std::string(head)
                          : name.substr(0, dot) + "_" + std::string(head) + "." + name.substr(dot + 1);
  return safeFileComponent(local);
}

}  // namespace util
