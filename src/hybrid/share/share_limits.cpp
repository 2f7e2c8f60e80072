// Texts cut to a service's limits in UTF-16 code units.
#include "hybrid/share/share_limits.h"

#include <string_view>

#include "platform/ui/utf16.h"

namespace hybrid::share {

std::string utf16Prefix(const std::string& text, size_t count) {
  std::u16string units = platform::ui::toUtf16(text);
  if (units.size() <= count) return text;
  size_t n = count;
  if (n > 0 && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;  // keep a pair whole
  return platform::ui::toUtf8(std::u16string_view(units).substr(0, n));
}

std::string cutToFit(const std::string& text, size_t limit, size_t keep) {
  return platform::ui::utf16Length(text) > limit ? utf16Prefix(text, keep) : text;
}

}  // namespace hybrid::share
