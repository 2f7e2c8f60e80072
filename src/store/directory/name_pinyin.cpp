#include "store/directory/name_pinyin.h"

#include <cctype>
#include <mutex>

namespace store {
namespace {

std::mutex& converterMutex() {
  static std::mutex m;
  return m;
}

std::function<NamePinyin(const std::string&)>& converter() {
  static std::function<NamePinyin(const std::string&)> c;
  return c;
}

NamePinyin fallback(const std::string& name) {
  NamePinyin result;
  for (unsigned char c : name) {
    if (c >= 0x80) return {};
    result.pinyin_all.push_back(static_cast<char>(std::tolower(c)));
  }
  result.pinyin_all_with_space = result.pinyin_all;
  if (!result.pinyin_all.empty()) result.pinyin_simple = result.pinyin_all.substr(0, 1);
  return result;
}

}  // namespace

NamePinyin directoryNamePinyin(const std::string& name) {
  std::function<NamePinyin(const std::string&)> c;
  {
    std::lock_guard<std::mutex> lock(converterMutex());
    c = converter();
  }
  return c ? c(name) : fallback(name);
}

void setDirectoryPinyinConverter(std::function<NamePinyin(const std::string&)> c) {
  std::lock_guard<std::mutex> lock(converterMutex());
  converter() = std::move(c);
}

}  // namespace store
