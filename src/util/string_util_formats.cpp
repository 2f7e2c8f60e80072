// Display times, sizes and presence values of StringUtil.
#include <cmath>
#include <cstdio>

#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/user_defaults.h"
#include "util/StringUtil.h"
#include "util/display_time.h"
#include "util/number_text.h"

namespace {

// Takes the current time at each call, so the same message can read differently later, for
// instance once it counts as yesterday's.
std::string relative(int64_t seconds, util::DisplayTimeForm form) {
  return util::displayTime(seconds, platform::Clock::current().wallMillis(), form,
                           StringUtil::getPreferredLanguage(), "",
                           StringUtil::getLocalizableString("time_yesterday"));
}

// The seconds pass through intValue, so text that is not a number shows the epoch and values
// beyond 2147483647 are clamped. They are widened to 64 bits before the step to milliseconds,
// since 1700000000 * 1000 does not fit 32 bits.
std::string plain(const std::string& secondsText, const char* pattern) {
  return platform::formatDate(int64_t{util::intValue(secondsText)} * 1000, pattern,
                              util::icuLocaleOf(StringUtil::getPreferredLanguage()), "");
}

}  // namespace

std::string StringUtil::getDisplayTime_day(const std::string& secondsText) {
  return relative(util::intValue(secondsText), util::DisplayTimeForm::kChatLine);
}

std::string StringUtil::getLastMessageDisplayTime(const std::string& secondsText) {
  return relative(util::intValue(secondsText), util::DisplayTimeForm::kConversationList);
}

std::string StringUtil::getDisplayTimeOfMsgRead(int32_t seconds) {
  return relative(seconds, util::DisplayTimeForm::kConversationList);
}

std::string StringUtil::getDisplayTime(const std::string& secondsText) {
  return plain(secondsText, "yyyy-MM-dd HH:mm:ss");
}

std::string StringUtil::getDisplayTime_time(const std::string& secondsText) {
  return plain(secondsText, "HH:mm:ss");
}

// Goes through text only to reuse plain; an int32_t survives the round trip unchanged.
std::string StringUtil::getSinglePsMsgDate(int32_t seconds) {
  return plain(std::to_string(seconds), "MM月dd日");
}

// Units step by 1024: 1023 gives "1023B", 1536 gives "1.50K" and 1572864 gives "1.50M". A negative
// size falls into the first branch and is shown in bytes.
std::string StringUtil::getDisplayFileSize(int64_t bytes) {
  char text[48];
  const double n = static_cast<double>(bytes);
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lldB", static_cast<long long>(bytes));
  } else if (bytes < 1048576) {
    std::snprintf(text, sizeof text, "%.2fK", n / 1024.0);
  } else if (bytes < 1073741824) {
    std::snprintf(text, sizeof text, "%.2fM", n / 1048576.0);
  } else {
    std::snprintf(text, sizeof text, "%.2fG", n / 1073741824.0);
  }
  return text;
}

// Server values other than 1 and 2 all become "2".
std::string StringUtil::getClientStatusByServerStatus(int serverStatus) {
  if (serverStatus == 1) return "0";
  if (serverStatus == 2) return "1";
  return "2";
}

// Undoes the mapping above for 0, 1 and 2. The way back is not exact for every server value: 3
// becomes client "2", which returns as 0.
int StringUtil::getServerStatusByClientStatus(int clientStatus) {
  switch (clientStatus) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 0;
    default:
      return 3;
  }
}

// A language list in the user defaults wins over the bundle's choice, and only its first entry
// counts. The type checks come first because get would throw on an entry that is not a string.
std::string StringUtil::getPreferredLanguage() {
  const nlohmann::json languages = platform::UserDefaults::standard().arrayForKey("AppleLanguages");
  if (languages.is_array() && !languages.empty() && languages[0].is_string()) {
    return languages[0].get<std::string>();
  }
  return platform::Bundle::main().preferredLanguage();
}

// Rounds to the nearest second where ImServices::currentServerTime cuts off: 1700000000600 ms
// gives "1700000001" here and 1700000000 there.
std::string StringUtil::currentTime() {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", platform::Clock::current().wallMillis() / 1000.0);
  return text;
}

int64_t StringUtil::currentMillionSecond() { return platform::Clock::current().wallMillis(); }
