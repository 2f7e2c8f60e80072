// The portal's static helpers: the JSON value readers, the text tests and
// formats, and the two time computations.
#include <gtest/gtest.h>

#include "Utils/qz_utils.h"

namespace {

using nlohmann::json;

TEST(QZUtils, ValueReadersTakeWhatAnswersCarry) {
  const json answer = {{"s", "text"}, {"n", 12}, {"d", 1.5}, {"b", true}, {"null", nullptr},
                       {"a", {1, 2}}, {"o", {{"k", "v"}}}, {"numText", "3.25"}, {"word", "abc"},
                       {"objText", "{\"k\":1}"}, {"arrText", "[1]"}};
  auto at = [&](const char* key) { return QZUtils::member(answer, key); };
  EXPECT_EQ(QZUtils::stringFromObject(nullptr), "");
  EXPECT_EQ(QZUtils::stringFromObject(at("missing")), "");
  EXPECT_EQ(QZUtils::stringFromObject(at("null")), std::nullopt);
  EXPECT_EQ(QZUtils::stringFromObject(at("s")), "text");
  EXPECT_EQ(QZUtils::stringFromObject(at("n")), "12");
  EXPECT_EQ(QZUtils::stringFromObject(at("d")), "1.5");
  EXPECT_EQ(QZUtils::stringFromObject(at("b")), "1");
  EXPECT_EQ(QZUtils::stringFromObject(at("a")), "[1,2]");
  EXPECT_EQ(QZUtils::stringFromObject(at("o")), "{\"k\":\"v\"}");

  EXPECT_EQ(QZUtils::numberFromObject(at("n")), 12);
  EXPECT_EQ(QZUtils::numberFromObject(at("numText")), 3.25);
  EXPECT_EQ(QZUtils::numberFromObject(at("word")), 0);  // a text that is no number
  EXPECT_EQ(QZUtils::numberFromObject(at("o")), std::nullopt);
  EXPECT_EQ(QZUtils::numberFromObject(at("null")), std::nullopt);
  EXPECT_EQ(QZUtils::doubleNumberFromObject(at("b")), 1);

  EXPECT_EQ(QZUtils::dictionaryFromObject(at("o")), (json{{"k", "v"}}));
  EXPECT_EQ(QZUtils::dictionaryFromObject(at("objText")), (json{{"k", 1}}));
  EXPECT_EQ(QZUtils::dictionaryFromObject(at("arrText")), std::nullopt);
  EXPECT_EQ(QZUtils::dictionaryFromObject(at("word")), std::nullopt);
  EXPECT_EQ(QZUtils::arrayFromObject(at("arrText")), json::array({1}));
  EXPECT_EQ(QZUtils::arrayFromObject(at("o")), std::nullopt);
  EXPECT_EQ(QZUtils::member(json::array(), "k"), nullptr);
}

TEST(QZUtils, TextTestsAndFormats) {
  EXPECT_TRUE(QZUtils::stringIsNumber("0"));
  EXPECT_TRUE(QZUtils::stringIsNumber("120"));
  EXPECT_FALSE(QZUtils::stringIsNumber("012"));
  EXPECT_FALSE(QZUtils::stringIsNumber(""));
  EXPECT_TRUE(QZUtils::isAValidChinaMobileNumber("13800138000"));
  EXPECT_FALSE(QZUtils::isAValidChinaMobileNumber("1380013800"));
  EXPECT_TRUE(QZUtils::isValidateEmail("a.b@c.com"));
  EXPECT_FALSE(QZUtils::isValidateEmail("a@b"));
  EXPECT_TRUE(QZUtils::isValidateDocument("report.docx"));
  EXPECT_TRUE(QZUtils::isValidateDocument("notxt"));  // a plain ending, no dot needed
  EXPECT_FALSE(QZUtils::isValidateDocument("a.zip"));

  EXPECT_EQ(QZUtils::stringFromIntPrice(1200), "12");
  EXPECT_EQ(QZUtils::stringFromIntPrice(1250), "12.5");
  EXPECT_EQ(QZUtils::stringFromIntPrice(1299), "12.99");
  EXPECT_EQ(QZUtils::stringFromIntPoint(300), "3");
  EXPECT_EQ(QZUtils::stringFromIntPoint(350), "3.5");

  const json values = {{"null", "(null)"}, {"tel", "  010-1234 "}, {"n", 5}};
  EXPECT_EQ(QZUtils::safeFormatString(nullptr), "");
  EXPECT_EQ(QZUtils::safeFormatString(QZUtils::member(values, "null")), "");
  EXPECT_EQ(QZUtils::safeFormatString(QZUtils::member(values, "n")), "5");
  EXPECT_EQ(QZUtils::stringFromTel(nullptr), "该商户暂无电话");
  EXPECT_EQ(QZUtils::stringFromTel(QZUtils::member(values, "null")), "该商户暂无电话");
  EXPECT_EQ(QZUtils::stringFromTel(QZUtils::member(values, "tel")), "010-1234");
  EXPECT_EQ(QZUtils::numberStringWithString(std::nullopt), std::nullopt);
  EXPECT_EQ(QZUtils::numberStringWithString(std::string("a1-2b3")), "123");
  EXPECT_EQ(QZUtils::stringToNumberString("电话: 010 88"), "01088");

  EXPECT_EQ(QZUtils::removePrefixWhiteSpaeAndPageTag("  <p><p>text</p></p>"), "text");
  EXPECT_EQ(QZUtils::removePrefixWhiteSpaeAndPageTag("<p>text"), "<p>text");
}

TEST(QZUtils, RemainingDaysAndProgress) {
  const double now = 1767225600;
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now + 2.5 * 86400), "还有2天到期");
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now - 12 * 3600), "已过期");
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now + 3600), "今天到期");
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now + 10 * 86400), "");
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(10, 10, 9), 0.0f);
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(10, 10, 10), 1.0f);
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(0, 10, 15), 1.5f);
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(0, 10, -5), 0.0f);
}

}  // namespace
