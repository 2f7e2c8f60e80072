// Text measures and string helpers.
#include <filesystem>

#include "util/StringUtil.h"
#include "util/file_log.h"
#include "util_fixture.h"

namespace utiltest {

namespace {
// A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
}  // namespace

// The limit counts bytes, not characters. Seventeen 张 are 51 bytes and become 16, exactly 48; 47
// letters plus one 张 make 50, so the whole 张 goes. A letter and twelve emoji are 49 bytes, and the
// cut leaves 1 + 44 = 45.
TEST(TextTest, GroupNameCutNeverSplitsACharacterNorExceeds48Bytes) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {repeat("张", 16), repeat("张", 16)},
      {repeat("张", 17), repeat("张", 16)},
      {repeat("a", 47) + "张", repeat("a", 47)},
      {repeat("a", 48), repeat("a", 48)},
      {repeat("é", 30), repeat("é", 24)},        // two bytes each
      {repeat("😀", 13), repeat("😀", 12)},      // four bytes each, never half
      {"a" + repeat("😀", 12), "a" + repeat("😀", 11)},
  };
  for (const auto& c : cases) {
    const auto cut = StringUtil::getNewGrpName(c.in);
    // ASSERT is needed because the optional is dereferenced next. An empty name gives no value at
    // all, as checked after the loop.
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, c.out) << c.in;
    EXPECT_LE(cut->size(), 48u);
  }
  EXPECT_FALSE(StringUtil::getNewGrpName(""));
}

TEST(TextTest, LengthsAndCharacterClasses) {
  // A Hanzi counts as three and a letter as one: 1 + 1 + 3 = 5.
  EXPECT_EQ(StringUtil::lenghtWithString("ab张"), 5u);
  EXPECT_EQ(StringUtil::lenghtWithString("\u9FA6"), 1u);  // outside [一-龥]
  EXPECT_EQ(StringUtil::getMsgLen("ab张"), 5u);
  EXPECT_TRUE(StringUtil::isHanzi(0x4E00));
  // isHanzi reaches up to U+9FFF, further than the range used by lenghtWithString, which ends at
  // U+9FA5. U+9FA6 is therefore a Hanzi here yet has length 1 there.
  EXPECT_TRUE(StringUtil::isHanzi(0x9FFF));
  EXPECT_FALSE(StringUtil::isHanzi(0x4DFF));
  EXPECT_FALSE(StringUtil::isHanzi(0xA000));
  EXPECT_TRUE(StringUtil::isLetter('Q'));
  EXPECT_FALSE(StringUtil::isLetter('1'));
  EXPECT_TRUE(StringUtil::isNumber('7'));
  EXPECT_TRUE(StringUtil::isShengMu("Zhang"));
  EXPECT_FALSE(StringUtil::isShengMu("v"));
  EXPECT_FALSE(StringUtil::isShengMu(""));
}

TEST(TextTest, ConversionsAndTrim) {
  EXPECT_EQ(StringUtil::getStringValue(-42), "-42");
  // A null pointer and bytes that are not valid UTF-8 both become an empty string.
  EXPECT_EQ(StringUtil::getStringByCString(nullptr), "");
  EXPECT_EQ(StringUtil::getStringByCString("\xFF\xFE"), "");
  EXPECT_EQ(StringUtil::getStringByCString("张三"), "张三");
  const std::string s = "keep";
  EXPECT_STREQ(StringUtil::getCStringByString(s), "keep");
  // The full-width space U+3000 is trimmed like ASCII white space, while the space between the two
  // characters stays.
  EXPECT_EQ(StringUtil::trimString(" \t\n 张 三 \r\n\u3000"), "张 三");
  EXPECT_EQ(StringUtil::trimString("   "), "");
}

TEST(TextTest, FormatMarksTakeTheArgumentsInOrderAndNeverReadThemAsFormats) {
  // The first argument's neighbour carries marks of its own. They come out unchanged, because
  // inserted text is not scanned again.
  EXPECT_EQ(StringUtil::fillFormat("%@邀请%@加入群组", {"张三", "%@李四%d"}), "张三邀请%@李四%d加入群组");
  // A mark without an argument becomes empty.
  EXPECT_EQ(StringUtil::fillFormat("%@ and %@", {"one"}), "one and ");
  // A percent sign without @ is ordinary text, and a surplus argument is ignored.
  EXPECT_EQ(StringUtil::fillFormat("100% sure %", {"x"}), "100% sure %");
}

TEST(TextTest, MessageSplitAtEmoticonTokens) {
  std::vector<std::string> pieces;
  StringUtil::seperateMsgAndImageArray("hi [#smile] there", pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"hi ", "[#smile]", " there"}));
  // Emptied between calls so that each check sees the pieces of its own call.
  pieces.clear();
  // Without a closing bracket the rest is plain text and stays in one piece.
  StringUtil::seperateMsgAndImageArray("[#open without close", pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"[#open without close"}));
  pieces.clear();
  // Adjacent tokens leave no empty piece between them.
  StringUtil::seperateMsgAndImageArray("[#a][#b]", pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"[#a]", "[#b]"}));
}

TEST(TextTest, BinaryFileNamesColoursAndMail) {
  EXPECT_EQ(StringUtil::toBinaryStr(0), "0");
  EXPECT_EQ(StringUtil::toBinaryStr(5), "101");
  // Padding fills up to eight digits per byte. A byte count of 3 adds none, and 511, which needs
  // nine digits, is not cut down to fit one byte.
  EXPECT_EQ(StringUtil::toBinaryStrAndByteCount(5, 1), "00000101");
  EXPECT_EQ(StringUtil::toBinaryStrAndByteCount(5, 2), "0000000000000101");
  EXPECT_EQ(StringUtil::toBinaryStrAndByteCount(5, 3), "101");
  EXPECT_EQ(StringUtil::toBinaryStrAndByteCount(511, 1), "111111111");

  // The part from the underscore up to the dot is dropped. Without a dot, or with the underscore
  // behind it, the name stays as it is.
  EXPECT_EQ(StringUtil::getProperFileName("report_2.doc"), "report.doc");
  EXPECT_EQ(StringUtil::getProperFileName("my_file"), "my_file");
  EXPECT_EQ(StringUtil::getProperFileName("a.b_c"), "a.b_c");

  // A default Color is white, which is also the answer for text that is not six hex digits: three
  // digits, seven digits or a letter beyond F.
  const util::Color white;
  const util::Color red{1.0, 0.0, 0.0, 1.0};
  EXPECT_EQ(StringUtil::colorWithHexString("#FFF"), white);
  EXPECT_EQ(StringUtil::colorWithHexString("ff00001"), white);
  EXPECT_EQ(StringUtil::colorWithHexString("ff0000"), red);
  // White space around the text, a leading # and the case of the digits make no difference.
  EXPECT_EQ(StringUtil::colorWithHexString("  #FF0000 \n"), red);
  EXPECT_EQ(StringUtil::colorWithHexString("#GG0000"), white);

  EXPECT_TRUE(StringUtil::isEmail("zhang.san@tormi.com.cn"));
  EXPECT_FALSE(StringUtil::isEmail("zhang@san"));
  EXPECT_FALSE(StringUtil::isEmail(""));
}

class TextServicesTest : public UtilTest {};

// Above 1000 employees a single letter gets the same type as empty text, 3, and two letters are
// needed for type 0. At exactly 1000 one letter is enough. A leading digit or a Hanzi gives 2.
TEST_F(TextServicesTest, SearchTextTypeFollowsTheDirectorySize) {
  services_->employees = 1001;
  EXPECT_EQ(StringUtil::getStringType("z"), 3);
  EXPECT_EQ(StringUtil::getStringType("zh"), 0);
  services_->employees = 1000;
  EXPECT_EQ(StringUtil::getStringType("z"), 0);
  EXPECT_EQ(StringUtil::getStringType("9a"), 2);
  EXPECT_EQ(StringUtil::getStringType("张"), 2);
  EXPECT_EQ(StringUtil::getStringType(""), 3);
}

TEST_F(TextServicesTest, PictureKeyNeverLogsTheToken) {
  const std::string log = StringUtil::getLogFilePath();
  // Sends the log to this test's folder so that it can be read back below.
  set_log_file_path(log.c_str());
  // The value ends at the next &, so the user id behind it is not part of the key.
  EXPECT_EQ(StringUtil::getKeyStrOfPicUrl("http://h/f?a=1&token=SECRET-TOKEN-42&userid=7"),
            "SECRET-TOKEN-42");
  EXPECT_EQ(StringUtil::getKeyStrOfPicUrl("http://h/d?type=1&file=abc"), "abc");
  // Without an equals sign the whole text is the key; a query with none of the known names gives
  // an empty one.
  EXPECT_EQ(StringUtil::getKeyStrOfPicUrl("noequals"), "noequals");
  EXPECT_EQ(StringUtil::getKeyStrOfPicUrl("http://h/d?x=1&key=K9&uid=3"), "K9");
  EXPECT_EQ(StringUtil::getKeyStrOfPicUrl("http://h/d?x=1&uid=3"), "");
  const std::string text = testsupport::readFile(log);
  // Proves that the function did write to the log; otherwise the missing token below could simply
  // mean an empty file.
  EXPECT_NE(text.find("getKeyStrOfPicUrl"), std::string::npos);
  EXPECT_EQ(text.find("SECRET-TOKEN-42"), std::string::npos);
}

}  // namespace utiltest
