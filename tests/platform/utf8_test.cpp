// The one strict UTF-8 check, the cleaning and the cuts on character
// boundaries.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row pairs a byte string with the verdict expected. The valid rows sit on the edges of the
// ranges: the two-byte row holds U+0080 and U+07FF, and the three-byte row steps over the
// surrogates with U+D7FF and U+E000.
TEST(Utf8, TheStrictCheckTakesWellFormedTextOnly) {
  struct Case {
    const char* what;
    // A std::string carries its own length, so the row with a NUL inside keeps all 3 bytes.
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", "plain text", true},
      {"two bytes", "\xC2\x80\xDF\xBF", true},
      {"three bytes", "\xE0\xA0\x80\xE5\xB9\xBF\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", true},
      {"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
      {"NUL inside", std::string("a\0b", 3), true},
      {"stray continuation", "\x80", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong two bytes C1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"high surrogate", "\xED\xA0\x80", false},
      {"low surrogate", "\xED\xBF\xBF", false},
      {"surrogate pair as CESU-8", "\xED\xA0\xBD\xED\xB8\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"FF byte", "\xFF", false},
      {"truncated two bytes", "\xC3", false},
      {"truncated three bytes", "\xE5\xB9\xBF\xE6\x92", false},
      {"truncated four bytes", "\xF0\x9F\x98", false},
      {"lead before ASCII", "\xE6" "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::isValidUtf8(c.bytes), c.valid) << c.what;
  }
}

TEST(Utf8, IllFormedBytesAreReplacedOnePerMaximalPart) {
  // The literal is split because a hex escape would otherwise take the following b as another
  // digit.
  EXPECT_EQ(platform::toValidUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(platform::toValidUtf8("\xE5\xB9"), "\xEF\xBF\xBD");
  // ED may only be followed by 80 to 9F, so A0 cannot continue it and each of the three bytes is
  // replaced alone. E5 B9 above is a proper start of one character and gets a single mark.
  EXPECT_EQ(platform::toValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(platform::toValidUtf8("广"), "广");
  EXPECT_TRUE(platform::isValidUtf8(platform::toValidUtf8("\xC0\xAF\xF4\x90\xE6")));
}

TEST(Utf8, CutsFallBetweenCharacters) {
  // Each character takes 3 bytes, so a limit of 7 falls inside the third and 6 bytes stay.
  EXPECT_EQ(platform::validUtf8Prefix("广播通知", 7), "广播");
  EXPECT_EQ(platform::validUtf8Prefix("广播通知", 6), "广播");
  EXPECT_EQ(platform::validUtf8Prefix("广播", 2), "");
  EXPECT_EQ(platform::validUtf8Prefix("ab", 5), "ab");
  EXPECT_EQ(platform::validUtf8Prefix("a\xFF", 5), "a\xEF\xBF\xBD");
  // A fixed field the sender cut inside a character loses that character.
  EXPECT_EQ(platform::validUtf8Field("\xE5\xB9\xBF\xE6\x92"), "广");
  EXPECT_EQ(platform::validUtf8Field("\xE5\xB9\xBF\xF0\x9F\x98"), "广");
  EXPECT_EQ(platform::validUtf8Field("\xE5\xB9\xBF"), "广");
  // Only the unfinished character at the end is dropped; a bad byte earlier is replaced.
  EXPECT_EQ(platform::validUtf8Field("\xFF" "a\xE6"), "\xEF\xBF\xBD" "a");
}

TEST(Utf8, ANameKeepsItsEndingWhenCut) {
  std::string stem;
  for (int i = 0; i < 90; ++i) stem += "报";
  const std::string cut = platform::validUtf8NamePrefix(stem + ".zip", 255);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_TRUE(platform::isValidUtf8(cut));
  EXPECT_EQ(cut.substr(cut.size() - 4), ".zip");
  // The ending takes 4 of the 255 bytes, leaving 251 for the stem: 83 characters make 249, and an
  // 84th would need 252.
  EXPECT_EQ(cut.size(), 83 * 3 + 4u);
  // No ending, or one too long to be an ending: cut as any text.
  EXPECT_EQ(platform::validUtf8NamePrefix(stem, 10), "报报报");
  EXPECT_EQ(platform::validUtf8NamePrefix("a." + stem, 10), "a.报报");
  EXPECT_EQ(platform::validUtf8NamePrefix("short.zip", 255), "short.zip");
}

}  // namespace
