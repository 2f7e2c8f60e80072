/*
 * Reads a rectangle, a URL or a number from text. The first two work on their argument alone,
 * while numberWithString shares one lazily built formatter between calls, guarded by a mutex.
 */
#include "Utils/string_values.h"

#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "Utils/string_helpers.h"
#include "Utils/utils_tunables.h"
#include "platform/checked_numbers.h"
#include "platform/console_log.h"

namespace utils {

// Parts that are missing stay 0, so "1,2" gives (1, 2, 0, 0); anything after the fourth part is
// ignored.
platform::ui::Rect stringToRect(const std::string& s) {
  std::vector<double> v(4, 0.0);
  size_t start = 0;
  for (int i = 0; i < 4 && start <= s.size(); ++i) {
    size_t comma = s.find(',', start);
    std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    v[static_cast<size_t>(i)] = platform::leadingNumber(part, 0.0);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return platform::ui::Rect(v[0], v[1], v[2], v[3]);
}

std::optional<std::string> ps_URL(const std::string& s) {
  if (s.empty()) return std::nullopt;
  // Only the prefix "http" is tested; such a text is returned unescaped, and everything else is
  // treated as a file path.
  if (s.rfind("http", 0) == 0) return s;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(s, ec);
  if (ec) path = s;
  return "file://" + percentEncodeExcept(path.lexically_normal().string(), "-._~/!$&'()*+,;=:@");
}

std::optional<double> numberWithString(const std::optional<std::string>& s) {
  static std::mutex mutex;
  static std::unique_ptr<icu::NumberFormat> formatter;
  if (!s) return std::nullopt;
  // Held until return, so both creating the formatter and parsing with it are serialised.
  std::lock_guard<std::mutex> lock(mutex);
  if (!formatter) {
    UErrorCode status = U_ZERO_ERROR;
    formatter.reset(icu::NumberFormat::createInstance(icu::Locale(kDeviceLocale), status));
    // A failed creation leaves the pointer null, so the next call tries again.
    if (U_FAILURE(status)) formatter.reset();
    if (formatter) formatter->setLenient(false);
  }
  if (!formatter) {
    platform::Console::log("NSNumberFormatter exception! parsing: " + *s);
    return std::nullopt;
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(*s);
  icu::Formattable result;
  icu::ParsePosition position(0);
  formatter->parse(text, result, position);
  // The whole text must be a number: "12abc" stops at index 2 of 5 and gives nullopt.
  if (position.getIndex() != text.length() || text.isEmpty()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  double value = result.getDouble(status);
  if (U_FAILURE(status)) return std::nullopt;
  return value;
}

}  // namespace utils
