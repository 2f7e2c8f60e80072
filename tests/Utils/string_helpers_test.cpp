/*
 * Checks the text helpers against fixed inputs, so the expected values here are the working
 * definition of their edge cases. Each test calls the helpers directly and shares no state with
 * the others. Several groups set near-twins side by side, such as two ways of reading a number or
 * four ways of percent-encoding, because they differ in just a few characters. A change to one
 * helper should therefore be compared with its neighbours in the same test.
 */
#include "Utils/string_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(StringHelpers, TestsAndSearching) {
  EXPECT_TRUE(utils::containsString("xABCx", "abc"));
  // With options 0 the search minds case, while the plain call above ignores it.
  EXPECT_FALSE(utils::containsStringOptions("xABCx", "abc", 0));
  // A missing text sorts after a present one, and two missing texts are equal.
  EXPECT_EQ(utils::compareTo(std::nullopt, std::string("a")), 1);
  EXPECT_EQ(utils::compareTo(std::string("a"), std::nullopt), -1);
  EXPECT_EQ(utils::compareTo(std::nullopt, std::nullopt), 0);
  // Strings compare by UTF-16 code units: a character beyond U+FFFF (a
  // surrogate pair) sorts before U+FF01.
  EXPECT_EQ(utils::compareTo(std::string("\U0001F600"), std::string("\uFF01")), -1);
  EXPECT_EQ(utils::compareTo(std::string("b"), std::string("a")), 1);
  // A newline does not count as blank for isEmptyOrWhitespace, though a tab and an ideographic
  // space do; isWhitespaceAndNewlines accepts the newline.
  EXPECT_FALSE(utils::isEmptyOrWhitespace("\n"));
  EXPECT_TRUE(utils::isWhitespaceAndNewlines("\n"));
  EXPECT_TRUE(utils::isEmptyOrWhitespace(" \t\u3000"));
  EXPECT_TRUE(utils::isValidEMail("a.b@tormi.com"));
  EXPECT_FALSE(utils::isValidEMail("a.b@tormi"));
  // The last label must be two to four letters: "c" is too short, "abcde" too long and "c0m" has a
  // digit. An empty name or a domain starting with its dot is refused, yet a double dot further on
  // passes.
  struct Mail {
    const char* text;
    bool valid;
  } mails[] = {{"x+y%z_-.@a-b.c.de", true}, {"@a.com", false},     {"a@.com", false},
               {"a@b.c", false},             {"a@b.abcde", false},  {"a@b@c.com", false},
               {"a b@c.com", false},         {"a@b.c0m", false},    {"a@b.com.", false},
               {"a@b..com", true},           {"", false}};
  for (const Mail& m : mails) EXPECT_EQ(utils::isValidEMail(m.text), m.valid) << m.text;
  // A pasted megabyte is answered, not a crash.
  const std::string huge(1 << 20, 'a');
  EXPECT_FALSE(utils::isValidEMail(huge));
  EXPECT_TRUE(utils::isValidEMail(huge + "@" + huge + ".com"));
  EXPECT_EQ(utils::trimWhiteSpace(" \n ab c\t"), "ab c");
  // The search for "x" ignores case, so "X" is replaced as well.
  EXPECT_EQ(utils::stringByReplacingStringWithString("aXbxc", "x", "-"), "a-b-c");
}

TEST(StringHelpers, NumbersFromText) {
  // Leading blanks are skipped, then a sign and digits are read up to the first other character;
  // with no digits the result is 0.
  EXPECT_EQ(utils::longLongValue(" \n-42abc"), -42);
  EXPECT_EQ(utils::longLongValue("abc"), 0);
  // Blanks of other scripts go first too: an ideographic space, a no-break
  // space, a line separator.
  EXPECT_EQ(utils::longLongValue("\u3000-42"), -42);
  EXPECT_EQ(utils::longLongValue("\u00a0\u2028 7x"), 7);
  EXPECT_EQ(utils::longLongValue("\u4e00 7"), 0);
  // Values beyond 64 bits stop at the nearest limit instead of wrapping.
  EXPECT_EQ(utils::longLongValue("1234567890123456789012345"), INT64_MAX);
  EXPECT_EQ(utils::longLongValue("-1234567890123456789012345"), INT64_MIN);
  // Unlike longLongValue, the unsigned reader drops what is not a digit and joins the rest, so
  // "1-2-3" gives 123 and not 1.
  EXPECT_EQ(utils::unsignedLongLongValue("1-2-3"), 123u);
  EXPECT_EQ(utils::unsignedLongLongValue("12a3"), 123u);
  // 4294967297 is 2^32 + 1, and the low 32 bits that remain are 1: this one wraps rather than
  // stopping at a limit.
  EXPECT_EQ(utils::longValue("4294967297"), 1);
}

TEST(StringHelpers, YesOrNoFromText) {
  struct Case {
    const char* text;
    bool yes;
  };
  // After leading blanks, one sign and zeros, the next character decides: Y, T or a digit from 1
  // to 9 means yes. So "00y" is yes, "0x1" stops at the x, and " - 1" fails on the blank after its
  // sign.
  const Case cases[] = {
      {"1", true},     {"YES", true},   {"yes", true},  {"true", true}, {"T", true},   {" \t 7", true},
      {"+1", true},    {"-2", true},    {"0009", true}, {"00y", true},  {"1abc", true}, {"", false},
      {"0", false},    {"000", false},  {"no", false},  {"false", false}, {"NO", false}, {"  ", false},
      {"-0", false},   {"0x1", false},  {"a1", false},  {" - 1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(utils::boolValue(c.text), c.yes) << '"' << c.text << '"';
}

TEST(StringHelpers, Truncation) {
  // The limit includes the three dots, so 5 leaves two characters of text. The cut is at the end
  // by default, at the start with 0 and in the middle with 1, where the six characters left of 9
  // split as two and four.
  EXPECT_EQ(utils::stringByTruncatingToLength("abcdefghij", 5), "ab...");
  EXPECT_EQ(utils::stringByTruncatingToLength("abcdefghij", 5, 0), "...ij");
  EXPECT_EQ(utils::stringByTruncatingToLength("abcdefghij", 9, 1), "ab...ghij");
  EXPECT_EQ(utils::stringByTruncatingToLength("abcdefghij", 10), "abcdefghij");
  EXPECT_EQ(utils::utf16Length(utils::stringByTruncatingToLength("一二三四五六七八", 6, 1)), 6u);
}

TEST(StringHelpers, PercentEncodingTable) {
  // The columns part ways at "%", "+" and the apostrophe. URLEncodedString and urlencode leave "%"
  // as it is, urlEncoded leaves "+" and the apostrophe, and percentEncodeUnreserved escapes all
  // three.
  struct Case {
    std::string in, urlEncodedString, urlEncoded, urlencode, unreserved;
  } cases[] = {
      {"a%b c", "a%b%20c", "a%25b%20c", "a%b%20c", "a%25b%20c"},
      {"a+b'c", "a%2Bb%27c", "a+b'c", "a%2Bb%27c", "a%2Bb%27c"},
      {"a b&c", "a%20b%26c", "a%20b%26c", "a%20b%26c", "a%20b%26c"},
      {"中=#", "%E4%B8%AD%3D%23", "%E4%B8%AD%3D%23", "%E4%B8%AD%3D%23", "%E4%B8%AD%3D%23"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::URLEncodedString(c.in), c.urlEncodedString) << c.in;
    EXPECT_EQ(utils::urlEncoded(c.in), c.urlEncoded) << c.in;
    EXPECT_EQ(utils::urlencode(c.in), c.urlencode) << c.in;
    EXPECT_EQ(utils::percentEncodeUnreserved(c.in), c.unreserved) << c.in;
    // The unreserved form is the one decoded here because it escapes "%" itself; "a%b%20c" from
    // the first column would hold a broken escape.
    EXPECT_EQ(utils::URLDecodedString(c.unreserved), c.in);
  }
  // urlDecoded turns "+" into a space, URLDecodedString keeps it.
  EXPECT_EQ(utils::urlDecoded("a+b%20c"), "a b c");
  EXPECT_EQ(utils::URLDecodedString("a+b%20c"), "a+b c");
  EXPECT_EQ(utils::URLDecodedString("%FF%FE"), std::nullopt);  // not UTF-8
  EXPECT_EQ(utils::URLDecodedString("%zz"), std::nullopt);
  EXPECT_EQ(utils::URLDecodedString("abc%"), std::nullopt);
}

TEST(StringHelpers, QueriesAndUrls) {
  auto q = utils::queryContentsUsingEncoding("a=1&a=2;b");
  // Values of a repeated key gather in their order of appearance, and a key without "=" gets one
  // entry that holds no value.
  ASSERT_EQ(q["a"].size(), 2u);
  EXPECT_EQ(q["a"][1], "2");
  ASSERT_EQ(q["b"].size(), 1u);
  EXPECT_EQ(q["b"][0], std::nullopt);
  // "x=1=2" has two equals signs and is dropped as a whole, which leaves y alone.
  auto only = utils::queryContentsUsingEncoding("x=1=2&y=3");
  EXPECT_EQ(only.size(), 1u);
  EXPECT_EQ(only.count("y"), 1u);
  // The escapes are bytes of the encoding given: "中" is D6 D0 in GB18030.
  EXPECT_EQ(utils::queryContentsUsingEncoding("n=%D6%D0", "GB18030")["n"][0], "中");
  EXPECT_EQ(utils::queryContentsUsingEncoding("n=%D6%D0")["n"][0], "%D6%D0");  // no UTF-8: as written
  EXPECT_EQ(utils::queryContentsUsingEncoding("n=%E4%B8%AD")["n"][0], "中");

  EXPECT_EQ(utils::stringByAddingQueryDictionary("http://h/p?x=1", {{"k", "a?b=c"}}),
            "http://h/p?x=1&k=a%3Fb%3Dc");
  // The question mark is appended even for an empty dictionary, whereas addParams below returns
  // the address unchanged.
  EXPECT_EQ(utils::stringByAddingQueryDictionary("http://h/p", {}), "http://h/p?");
  EXPECT_TRUE(utils::params("http://h/p").empty());
  EXPECT_EQ(utils::params("http://h/p?a=1%202&b&c=x#f")["c"], "x#f");
  EXPECT_EQ(utils::params("http://h/p?a=1%202")["a"], "1 2");
  EXPECT_EQ(utils::protocol("no scheme"), "");
  EXPECT_EQ(utils::protocol("https://h"), "https");
  // A parameter with an empty value is left out, so b does not appear.
  EXPECT_EQ(utils::addParams("http://h/p", {{"a", "x y"}, {"b", ""}}), "http://h/p?a=x%20y");
  EXPECT_EQ(utils::addParams("http://h/p", {}), "http://h/p");
  // The host comes back in lower case, without the user name and the port.
  EXPECT_EQ(utils::hostOfUrl("https://User@Portal.Tormi.example:8443/x?y"), "portal.tormi.example");
}

TEST(StringHelpers, HtmlAndDigests) {
  EXPECT_EQ(utils::htmlEscapedString("a<b&c"), "a&lt;b&amp;c");
  // One level of escaping is removed per call: the result is "&lt;" and not "<".
  EXPECT_EQ(utils::htmlUnescapedString("&amp;lt;"), "&lt;");
  EXPECT_EQ(utils::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  std::string uuid = utils::createUuid();
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_EQ(uuid[8], '-');
  EXPECT_NE(uuid, utils::createUuid());
}

}  // namespace
