// The pinyin forms of a name that the directory stores beside it (full,
// initials, full with spaces). The converter is a hook: the IM utilities'
// Chinese-to-pinyin conversion installs itself here; until then the forms
// are the lower-cased name for plain ASCII names and empty otherwise.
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
// Installs the converter (nullptr: the built-in fallback).
void setDirectoryPinyinConverter(std::function<NamePinyin(const std::string&)> converter);

}  // namespace store
