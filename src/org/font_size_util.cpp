/*
 * Keeps the two text size settings in the user defaults, limiting the size both when it is written
 * and when it is read.
 */
#include "org/font_size_util.h"

#include <string>

#include "platform/user_defaults.h"
#include "util/number_text.h"
#include "util/UserDefaults.h"

namespace org {

void FontSizeUtil::setFontSize(int size) {
  // For example 22 stays 22, while 20 becomes 16.
  const int stored = size == 14 || size == 18 || size == 22 ? size : kDefaultFontSize;
  UserDefaults::setStringValueWithKeyAndNewValue(kCustomFontSizeKey, std::to_string(stored));
}

int FontSizeUtil::getFontSize() {
  const auto stored = UserDefaults::getStringValueForKey(kCustomFontSizeKey);
  // A stored text wins; without one the value is read as a number. Results of 0 or 65 fall back to
  // 16.
  const int size = stored ? util::intValue(*stored) : UserDefaults::getIntValueForKey(kCustomFontSizeKey);
  // The same bounds as the chat screens' reading: an unreadable value is
  // the default there too.
  return size > 0 && size <= 64 ? size : kDefaultFontSize;
}

bool FontSizeUtil::referOsFontSize() {
  const auto value = UserDefaults::getUserDefaults().objectForKey(kReferOsFontSizeKey);
  // A missing value or one that is not a boolean counts as off.
  return value && value->is_boolean() && value->get<bool>();
}

void FontSizeUtil::setReferOsFontSize(bool refer) {
  auto& defaults = UserDefaults::getUserDefaults();
  defaults.setBool(kReferOsFontSizeKey, refer);
  defaults.synchronize();
}

}  // namespace org
