/*
 * Rewrites a name into a single path component, and hands out file stems based on the clock, whose
 * last second and next suffix are function statics under a mutex, so all callers share one
 * sequence.
 */
#include "FileAssistant/file_names.h"

#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/utf8.h"

namespace fileassistant {

namespace {
constexpr size_t kMaxFileNameBytes = 255;
}  // namespace

std::string sanitizeFileName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(c == '/' || c == '\\' || u < 0x20 || u == 0x7F ? '_' : c);
  }
  // Cut on a character boundary, ill-formed bytes replaced, so the name
  // stays text wherever it is stored or written.
  out = platform::validUtf8Prefix(out, kMaxFileNameBytes);
  if (out.empty() || out == "." || out == "..") return "_";
  return out;
}

std::string nextTimeStem(const std::function<bool(const std::string& stem)>& taken) {
  static std::mutex mutex;
  static int64_t last_second = -1;
  static int next_suffix = 0;
  std::lock_guard lock(mutex);
  const int64_t second = platform::Clock::current().wallMillis() / 1000;
  if (second != last_second) {
    last_second = second;
    next_suffix = 0;
  }
  for (;;) {
    // A suffix is used up even when taken() refuses it: if 100 and 100_1 are refused, 100_2 is
    // returned and the next call in that second starts at 3. taken() runs under the lock, so it
    // must not call nextTimeStem.
    const int suffix = next_suffix++;
    std::string stem = std::to_string(second);
    if (suffix > 0) stem += "_" + std::to_string(suffix);
    if (!taken || !taken(stem)) return stem;
  }
}

}  // namespace fileassistant
