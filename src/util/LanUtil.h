// LanUtil: the IM's language ("zh-Hans" or "en", stored under
// "userLanguage"), its language folder in the IM resources, and the Chinese
// flag by which records answer Chinese or English names. Written on the main
// thread, read from any.
#pragma once

#include <string>

class LanUtil {
 public:
  LanUtil() = delete;

  static void initUserLanguage();
  // The stored language as stored; empty when absent.
  static std::string userLanguage();
  static void setUserlanguage(const std::string& language);
  // The IM resource folder (the same as StringUtil::getBundle).
  static std::string getBundle();
  // The folder of the current language ("<resources>/en.lproj"); empty
  // before the first set-up or when the resources have no such folder.
  static std::string bundle();
  // The language whose folder bundle() is; empty when there is none.
  static std::string bundleLanguage();
  static void setIsChinese(const std::string& language);
  static bool isChinese();
};
