// The pinyin forms of a name that the directory stores beside it (full,
// initials, full with spaces), from the IM utilities' Chinese-to-pinyin
// conversion unless another converter is installed (tests).
#pragma once

#include <functional>
#include <string>

namespace store {

struct NamePinyin {
  std::string pinyin_all;
  std::string pinyin_simple;
  std::string pinyin_all_with_space;
};

NamePinyin directoryNamePinyin(const std::string& name);
// Installs a converter (nullptr: the utilities' conversion).
void setDirectoryPinyinConverter(std::function<NamePinyin(const std::string&)> converter);

}  // namespace store
