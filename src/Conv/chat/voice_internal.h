// What the chat's voice files share: delays in seconds as run-loop times,
// the received-files path of a clip and the tag of the recording hints.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "util/StringUtil.h"

namespace conv::voice {

inline std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

inline std::filesystem::path voiceReceivePath(const std::string& name) {
  return std::filesystem::path(StringUtil::newRcvFilePath()) / name;
}

// The recording overlays' hint labels carry this tag.
inline constexpr int kHintTag = 11;

}  // namespace conv::voice
