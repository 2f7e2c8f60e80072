/*
 * Turns a name into its pinyin forms through a replaceable process-wide converter, with the
 * utilities as the fallback when none is installed.
 */
#include "store/directory/name_pinyin.h"

#include <mutex>

#include "util/ChineseToPinyin.h"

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

NamePinyin fromUtilities(const std::string& name) {
  util::PinyinForms forms = util::pinyinForms(name);
  return {forms.all, forms.simple, forms.spaced};
}

}  // namespace

NamePinyin directoryNamePinyin(const std::string& name) {
  std::function<NamePinyin(const std::string&)> c;
  {
    // The lock covers only the copy. The conversion then runs unlocked, so a slow converter holds
    // up nobody and one that calls the setter cannot deadlock on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(converterMutex());
    c = converter();
  }
  return c ? c(name) : fromUtilities(name);
}

void setDirectoryPinyinConverter(std::function<NamePinyin(const std::string&)> c) {
  std::lock_guard<std::mutex> lock(converterMutex());
  converter() = std::move(c);
}

}  // namespace store
