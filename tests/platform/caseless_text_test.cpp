// Case-insensitive search over Unicode text.
#include "platform/caseless_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks on UTF-8 literals that a caseless search returns where the match starts, or npos when
// there is none, and that lowercasing goes beyond ASCII while leaving text without case alone.
TEST(CaselessText, FindsTheTextWhateverTheLetterCase) {
  constexpr size_t npos = std::string::npos;
  struct Case {
    const char* field;
    const char* text;
    size_t at;
  };
  // Positions count characters, not bytes: 张 in "李张" is at 1 although 李 takes three bytes. An
  // empty text is found at 0, and an empty field holds no non-empty text.
  const Case cases[] = {
      {"ZhangSan", "zhang", 0},
      {"lizhang", "ZHANG", 2},
      {"Émile Zola", "émile", 0},
      {"Jean-ÉMILE", "émile", 5},
      {"Ärger", "ä", 0},
      {"Straße", "STRASSE", 0},      // ß folds to ss
      {"Ольга", "ОЛЬ", 0},           // Cyrillic
      {"李张", "张", 1},              // no case: plain search
      {"zhang", "zhangsan", npos},
      {"abc", "", 0},
      {"", "a", npos},
      {"a\xff" "b", "B", 2},          // the bad byte reads as one U+FFFD
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::caselessFind(c.field, c.text), c.at) << c.field << " / " << c.text;
  }
}

TEST(CaselessText, LowerCaseFollowsTheUnicodeRules) {
  EXPECT_EQ(platform::lowercased("ZhangSan"), "zhangsan");
  EXPECT_EQ(platform::lowercased("JÖRG"), "jörg");
  EXPECT_EQ(platform::lowercased("ОЛЬГА"), "ольга");
  EXPECT_EQ(platform::lowercased("张三"), "张三");
  EXPECT_EQ(platform::lowercased(""), "");
}

}  // namespace
