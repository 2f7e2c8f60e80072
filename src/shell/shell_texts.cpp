/*
 * Finds texts in the chosen language's table, or in the zh-Hans table when that lookup yields
 * nothing.
 */
#include "shell/shell_texts.h"

#include "Utils/language_tools.h"
#include "platform/bundle.h"

namespace shell {

std::string localizedText(const std::string& key) {
  if (auto text = YCLanguageTools::shareInstance().locatizedStringForkey(key)) return *text;
  // No language chosen yet: the default language's table.
  return platform::Bundle::main().localizedString(key, "Localizable", "zh-Hans");
}

std::string localizedFormat(const std::string& key, const std::string& value) {
  std::string text = localizedText(key);
  // Fills one slot at most, trying "%@" first: "%d of %@" with "3" becomes "%d of 3".
  for (const char* slot : {"%@", "%d"}) {
    const size_t at = text.find(slot);
    if (at != std::string::npos) return text.replace(at, 2, value);
  }
  return text;
}

}  // namespace shell
