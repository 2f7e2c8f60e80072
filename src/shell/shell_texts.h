// The portal shell's texts, looked up by key in the strings table of the
// language the user chose (Chinese until a language is chosen).
#pragma once

#include <string>

namespace shell {

std::string localizedText(const std::string& key);
// The table's text as a format with one "%d" or "%@" filled in.
std::string localizedFormat(const std::string& key, const std::string& value);

}  // namespace shell
