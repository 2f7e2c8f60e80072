// How long a shared title, description or status may be on each service,
// and the cut that makes a longer text fit.
#pragma once

#include <cstddef>
#include <string>

namespace hybrid::share {

// The share limits of the services, in UTF-16 code units, and the thumbnail
// rule of WeChat.
struct ShareLimits {
  static constexpr size_t kWeChatTitleMax = 256;        // longer: cut to 255
  static constexpr size_t kWeChatDescriptionMax = 512;  // longer: cut to 511
  static constexpr size_t kQQTitleMax = 30;             // longer: cut to 29
  static constexpr size_t kQQDescriptionMax = 40;       // longer: cut to 39
  static constexpr size_t kWeiboStatusMax = 120;        // longer: cut to 120
  static constexpr size_t kWeChatThumbMaxBytes = 31744;
  static constexpr double kWeChatThumbPoints = 100;
};

// The first `count` UTF-16 code units of the text (never cutting a pair).
std::string utf16Prefix(const std::string& text, size_t count);
// Text longer than `limit` units becomes its first `keep` units.
std::string cutToFit(const std::string& text, size_t limit, size_t keep);

}  // namespace hybrid::share
