// ChineseToPinyin: the pinyin of Chinese names for directory search and
// sorting. The text is encoded in GB 18030 and each GB2312 Hanzi is looked up
// by its row-and-cell key in the generated syllable table.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Given C entry point: the syllable (capitals) of a key, "" without one.
const char* pinyin_for_gb_code(int key);

class ChineseToPinyin {
 public:
  ChineseToPinyin() = delete;

  // {"pinyin_all", "pinyin_simple", "pinyin_all_with_space"}, lower case.
  static nlohmann::json getPinyinFromString(const std::string& text);
  // One search text: the spaced syllables followed by the full pinyin and
  // "_" with the initials; empty for an empty text.
  static std::string pinyinFromChiniseString(const std::string& text);
};

namespace util {

struct PinyinForms {
  std::string all;
  std::string simple;
  std::string spaced;
};
// The three forms of getPinyinFromString without building a dictionary.
PinyinForms pinyinForms(const std::string& text);

}  // namespace util
