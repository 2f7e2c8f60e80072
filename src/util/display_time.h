// The IM's relative display times, with "now", the language and the zone
// passed in so that they can be shown for any moment.
#pragma once

#include <cstdint>
#include <string>

namespace util {

enum class DisplayTimeForm {
  kChatLine,          // "HH:mm", yesterday + " HH:mm", "EEE HH:mm", "yyyy-MM-dd HH:mm"
  kConversationList,  // "HH:mm", yesterday, "EEE", "M-d", "yy-M-d"
};

// The form of a message time (Unix seconds) seen at nowMillis, with the
// weekday names and week numbering of language ("zh-Hans", "en") in the
// zone ("" = the device's).
std::string displayTime(int64_t messageSeconds, int64_t nowMillis, DisplayTimeForm form,
                        const std::string& language, const std::string& timeZone,
                        const std::string& yesterdayText);

// The ICU locale of an IM language name ("zh-Hans" -> "zh_Hans_CN").
std::string icuLocaleOf(const std::string& language);

}  // namespace util
