// The syllable table of the GB2312 Hanzi, keyed by row * 100 + cell
// (generated into pinyin_table.cpp by scripts/gen_pinyin_table.py).
#pragma once

#include <cstdint>

namespace util::pinyin_table {

struct Run {
  uint16_t firstKey;
  uint16_t syllable;  // index into kSyllables
};
struct Entry {
  uint16_t key;
  uint16_t syllable;
};

extern const char* const kSyllables[];
extern const int kSyllableCount;
// Level 1 (keys 1601-5589), ordered by pinyin: one run per syllable.
extern const Run kLevel1Runs[];
extern const int kLevel1RunCount;
// Level 2 (keys 5601-8794), ordered by radical: one entry per character.
extern const Entry kLevel2[];
extern const int kLevel2Count;

inline constexpr int kFirstKey = 1601;
inline constexpr int kLastLevel1Key = 5589;
inline constexpr int kLastKey = 8794;

}  // namespace util::pinyin_table
