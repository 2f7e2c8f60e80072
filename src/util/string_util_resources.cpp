// Resources, localised texts and application facts of StringUtil. Images
// are handed around as the paths of their resource files.
#include <fstream>
#include <map>
#include <string>

#include "platform/app_info.h"
#include "platform/bundle.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/console.h"
#include "util/im_services.h"
#include "util/tunables.h"

// Answers questions about the application's own files, texts, version and network. Icons are
// resolved in two steps, from a file name's extension to an icon name and from that name to a path
// in the main bundle. Texts and the application name depend on the language that LanUtil reports,
// and the network answers are asked anew from the IM services on each call. Apart from the icon
// table, which is built once, nothing is kept here between calls.
std::string StringUtil::getBundle() { return platform::Bundle::main().resourcePath().string(); }

std::string StringUtil::getResPathAndType(const std::string& name, const std::string& type) {
  return platform::Bundle::main().pathForResource(name, type).string();
}

std::string StringUtil::getImageByResName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  // Both a base name and an extension are needed: ".png", "logo." and "logo" all give an empty
  // path.
  if (dot == std::string::npos || dot == 0 || dot + 1 == fileName.size()) return {};
  return getResPathAndType(fileName.substr(0, dot), fileName.substr(dot + 1));
}

std::string StringUtil::getFileDefaultImageName(const std::string& fileName) {
  static const std::map<std::string, std::string> kIcons = [] {
    std::map<std::string, std::string> m;
    auto add = [&m](std::initializer_list<const char*> exts, const char* icon) {
      for (const char* e : exts) m[e] = icon;
    };
    add({"png", "jpg", "jpeg", "bmp", "tiff", "psd", "swf"}, "chat_files_image");
    add({"pdf"}, "chat_files_pdf");
    add({"xls", "xlsx", "xlsm"}, "chat_files_excel");
    add({"docx", "doc"}, "chat_files_word");
    add({"ppt", "pptx"}, "chat_files_ppt");
    add({"zip", "rar"}, "chat_files_zip");
    add({"txt", "rtf"}, "chat_files_txt");
    add({"html", "htm", "xml", "xhtml", "asp", "aspx", "php"}, "chat_files_html");
    add({"mp3", "ram", "au", "aif", "aac", "wav"}, "chat_files_music");
    add({"mp4", "3gp", "mpg", "avi", "rmvb", "mov", "rm", "wmv", "asf", "flv"}, "chat_files_video");
    return m;
  }();
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return "chat_files_unknow";
  // Only the part after the last dot counts: "plan.v2.docx" looks up "docx", and a name ending in
  // a dot looks up an empty text and gets the unknown icon.
  auto it = kIcons.find(fileName.substr(dot + 1));
  return it == kIcons.end() ? "chat_files_unknow" : it->second;
}

std::string StringUtil::getFileDefaultImage(const std::string& fileName) {
  // The icons ship at double scale only ("chat_files_word@2x.png"), as the
  // image loader finds them.
  const std::string name = getFileDefaultImageName(fileName);
  std::string path = getResPathAndType(name, "png");
  return path.empty() ? getResPathAndType(name + "@2x", "png") : path;
}

std::string StringUtil::getLocalizableString(const std::string& key) {
  const std::string language = LanUtil::bundleLanguage();
  if (language.empty()) return {};  // no language folder: no texts
  return platform::Bundle::main().localizedString(key, "Localizable", language);
}

std::string StringUtil::getAppName() {
  if (!LanUtil::isChinese()) return "Quendal";
  return platform::AppInfo::current().displayName;
}

std::string StringUtil::getAppVersion() { return platform::AppInfo::current().shortVersion; }

int StringUtil::getRequestTimeout() {
  // Network kind 1 waits 60 seconds, every other kind 30.
  return util::imServices()->netType() == 1 ? util::kMobileRequestTimeoutSeconds
                                            : util::kRequestTimeoutSeconds;
}

bool StringUtil::isNetworkOK() { return util::imServices()->isNetworkOk(); }

void StringUtil::availableMemory() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  long long kib = 0;
  std::string unit;
  while (in >> name >> kib >> unit) {
    if (name == "MemAvailable:") break;
    // Clears the value of a line that did not match, so that a file without the entry reports 0
    // instead of the last line's number.
    kib = 0;
  }
  char line[64];
  // The entry counts KiB, so 2097152 is printed as 2048.
  std::snprintf(line, sizeof line, "当前可用内存为:%.0f", kib / 1024.0);
  util::console(line);
}

void StringUtil::usedMemory() {}
