#include "util/ChineseToPinyin.h"

#include <array>
#include <cctype>

#include "util/gb18030.h"
#include "util/pinyin_table.h"

namespace {

namespace pt = util::pinyin_table;
constexpr int kTableSize = pt::kLastKey - pt::kFirstKey + 1;

// Direct access by key, built once from the runs and the level-2 entries.
const std::array<const char*, kTableSize>& syllableByKey() {
  static const std::array<const char*, kTableSize> table = [] {
    std::array<const char*, kTableSize> t{};
    for (int r = 0; r < pt::kLevel1RunCount; ++r) {
      const int first = pt::kLevel1Runs[r].firstKey;
      const int end = r + 1 < pt::kLevel1RunCount ? pt::kLevel1Runs[r + 1].firstKey
                                                  : pt::kLastLevel1Key + 1;
      for (int key = first; key < end; ++key) {
        const int cell = key % 100;
        if (cell >= 1 && cell <= 94) t[key - pt::kFirstKey] = pt::kSyllables[pt::kLevel1Runs[r].syllable];
      }
    }
    for (int i = 0; i < pt::kLevel2Count; ++i) {
      t[pt::kLevel2[i].key - pt::kFirstKey] = pt::kSyllables[pt::kLevel2[i].syllable];
    }
    return t;
  }();
  return table;
}

void lower(std::string& s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Walks the GB 18030 bytes: ASCII goes to onAscii (folded as the lookup
// expects: "a" to "z" become capitals), a GB2312 pair with a syllable goes to
// onSyllable. Other two- and four-byte characters are skipped whole, so that
// their trailing bytes never read as ASCII (an emoji is four bytes of which
// two are digits).
template <typename Ascii, typename Syllable>
void scan(const std::string& gb, Ascii onAscii, Syllable onSyllable) {
  const size_t n = gb.size();
  for (size_t i = 0; i < n; ++i) {
    const auto b1 = static_cast<unsigned char>(gb[i]);
    if (b1 < 0x80) {
      onAscii(static_cast<char>(b1 >= 96 ? b1 - 32 : b1));
      continue;
    }
    if (b1 < 0x81 || b1 > 0xFE || i + 1 >= n) continue;  // a stray byte alone
    const auto b2 = static_cast<unsigned char>(gb[i + 1]);
    if (b2 >= 0x30 && b2 <= 0x39) {
      i += 3;  // four-byte sequence
      continue;
    }
    if (b1 >= 0xA1 && b2 >= 0xA1) {
      const char* syllable = pinyin_for_gb_code(b1 * 100 + b2 - 16160);
      if (*syllable != '\0') onSyllable(syllable);
    }
    ++i;
  }
}

}  // namespace

const char* pinyin_for_gb_code(int key) {
  if (key < pt::kFirstKey || key > pt::kLastKey) return "";
  const char* s = syllableByKey()[key - pt::kFirstKey];
  return s ? s : "";
}

namespace util {

PinyinForms pinyinForms(const std::string& text) {
  PinyinForms f;
  if (text.empty()) return f;
  scan(
      toGb18030(text), [&](char c) { f.all.push_back(c); },
      [&](const char* syllable) {
        f.all += syllable;
        f.simple.push_back(syllable[0]);
        if (!f.spaced.empty()) f.spaced.push_back(' ');
        f.spaced += syllable;
      });
  if (f.spaced.empty()) {
    f.spaced.swap(f.all);
    f.all.clear();
  }
  lower(f.all);
  lower(f.simple);
  lower(f.spaced);
  return f;
}

}  // namespace util

nlohmann::json ChineseToPinyin::getPinyinFromString(const std::string& text) {
  util::PinyinForms f = util::pinyinForms(text);
  return {{"pinyin_all", std::move(f.all)},
          {"pinyin_simple", std::move(f.simple)},
          {"pinyin_all_with_space", std::move(f.spaced)}};
}

std::string ChineseToPinyin::pinyinFromChiniseString(const std::string& text) {
  if (text.empty()) return {};
  std::string full, initials, spaced;
  scan(
      util::toGb18030(text), [&](char c) { full.push_back(c); },
      [&](const char* syllable) {
        full += syllable;
        initials.push_back(syllable[0]);
        spaced += syllable;
        spaced.push_back(' ');
      });
  if (!initials.empty()) full += "_" + initials;
  std::string result = spaced + full;
  lower(result);
  return result;
}
