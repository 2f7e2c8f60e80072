// Chinese-to-pinyin: the three forms, the search text and the syllable
// table of all 6,763 GB2312 Hanzi.
#include <cstring>

#include "util/ChineseToPinyin.h"
#include "util/gb18030.h"
#include "util/pinyin_table.h"
#include "util_fixture.h"

namespace utiltest {

// A Hanzi from the table adds its syllable to all three forms, and just its first letter to
// pinyin_simple. Letters mixed with such Hanzi appear in lower case in pinyin_all alone: 张Tom
// gives zhangtom, z and zhang. Without one, the letters go to the spaced form and the other two
// stay empty.
TEST(PinyinTest, ThreeForms) {
  struct Case {
    const char* in;
    const char* all;
    const char* simple;
    const char* spaced;
  } cases[] = {
      {"张三", "zhangsan", "zs", "zhang san"},
      {"Tom", "", "", "tom"},
      {"张Tom", "zhangtom", "z", "zhang"},
      {"李a{b}", "lia[b]", "l", "li"},
      {"长行重", "changxingzhong", "cxz", "chang xing zhong"},
      {"女绿略", "nululue", "nll", "nu lu lue"},
      {"张，三", "zhangsan", "zs", "zhang san"},   // Chinese comma: nothing
      {"ＡＢ张", "zhang", "z", "zhang"},           // full-width letters: nothing
      {"", "", "", ""},
      {"😀", "", "", ""},                          // four GB 18030 bytes, two of them digits
      {"丂@", "", "", "@"},                        // a GBK-only Hanzi is skipped whole
      {"堃张", "zhang", "z", "zhang"},             // ... also when its second byte could pair with the next
      {"昇A", "", "", "a"},                        // ... and its second byte is no letter of its own
      {"王😀五", "wangwu", "ww", "wang wu"},
  };
  for (const auto& c : cases) {
    const auto r = ChineseToPinyin::getPinyinFromString(c.in);
    EXPECT_EQ(r["pinyin_all"], c.all) << c.in;
    EXPECT_EQ(r["pinyin_simple"], c.simple) << c.in;
    EXPECT_EQ(r["pinyin_all_with_space"], c.spaced) << c.in;
  }
}

// The search text is the spaced form, a space, the joined form, an underscore and the initials.
// When the last two are empty, as for "Tom", no separators are left behind.
TEST(PinyinTest, SearchText) {
  EXPECT_EQ(ChineseToPinyin::pinyinFromChiniseString("张三"), "zhang san zhangsan_zs");
  EXPECT_EQ(ChineseToPinyin::pinyinFromChiniseString("Tom"), "tom");
  EXPECT_EQ(ChineseToPinyin::pinyinFromChiniseString(""), "");
}

TEST(PinyinTest, SampleRowsOfTheTable) {
  struct Case {
    const char* hanzi;
    int key;
    const char* syllable;
  } cases[] = {{"啊", 1601, "A"},   {"长", 1904, "CHANG"}, {"三", 4093, "SAN"},
               {"行", 4848, "XING"}, {"一", 5027, "YI"},    {"张", 5337, "ZHANG"},
               {"重", 5456, "ZHONG"}, {"亍", 5601, "CHU"},  {"齄", 8794, "ZHA"},
               {"谁", 4313, "SHUI"}, {"佛", 2380, "FO"}};
  for (const auto& c : cases) {
    const std::string gb = util::toGb18030(c.hanzi);
    // Both bytes are read below, so a character that is not two bytes long must end the test here.
    ASSERT_EQ(gb.size(), 2u) << c.hanzi;
    // Each GB byte is its row or cell number plus 160, and 160 * 100 + 160 = 16160. For 啊, bytes
    // 176 and 161, this gives 17600 + 161 - 16160 = 1601.
    const int key = static_cast<unsigned char>(gb[0]) * 100 + static_cast<unsigned char>(gb[1]) - 16160;
    EXPECT_EQ(key, c.key) << c.hanzi;
    EXPECT_STREQ(pinyin_for_gb_code(c.key), c.syllable) << c.hanzi;
  }
  // Both ends of neighbouring syllable ranges: A stops at 1602, AI runs from 1603 to 1615 and AN
  // starts at 1616.
  EXPECT_STREQ(pinyin_for_gb_code(1602), "A");
  EXPECT_STREQ(pinyin_for_gb_code(1603), "AI");
  EXPECT_STREQ(pinyin_for_gb_code(1615), "AI");
  EXPECT_STREQ(pinyin_for_gb_code(1616), "AN");
}

TEST(PinyinTest, EveryHanziHasASyllableAndLevelOneIsInPinyinOrder) {
  int count = 0;
  std::string previous;
  for (int row = 16; row <= 87; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const int key = row * 100 + cell;
      const char* s = pinyin_for_gb_code(key);
      // 72 rows of 94 cells make 6,768 places; the five unused cells at the end of row 55 bring
      // that to the 6,763 counted below.
      if (row == 55 && cell > 89) {
        EXPECT_STREQ(s, "") << key;  // row 55 ends at cell 89
        continue;
      }
      ASSERT_STRNE(s, "") << key;
      ++count;
      // Rows 16 to 55 are the first level of GB2312, sorted by pinyin. The second level is ordered
      // by radical, so it is left out of the comparison.
      if (row <= 55) {
        // Equal neighbours are allowed because many Hanzi share a syllable.
        EXPECT_LE(previous, std::string(s)) << key;
        previous = s;
      }
    }
  }
  EXPECT_EQ(count, 6763);
  // Cell 0, cells beyond 94 and rows outside 16 to 87 must give an empty string rather than a
  // neighbour's syllable.
  for (int key : {0, 1500, 1600, 1695 - 95, 1699, 8795, 9999}) {
    EXPECT_STREQ(pinyin_for_gb_code(key), "") << key;
  }
}

}  // namespace utiltest
