// The portal's static helpers: the JSON value readers, the text tests and
// formats, and the two time computations.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "Utils/qz_utils.h"
#include "platform/ui/application.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace {

using nlohmann::json;

TEST(QZUtils, ValueReadersTakeWhatAnswersCarry) {
  const json answer = {{"s", "text"}, {"n", 12}, {"d", 1.5}, {"b", true}, {"null", nullptr},
                       {"a", {1, 2}}, {"o", {{"k", "v"}}}, {"numText", "3.25"}, {"word", "abc"},
                       {"objText", "{\"k\":1}"}, {"arrText", "[1]"}};
  // member returns a pointer into the answer, or null for a key that is absent. The readers take
  // that pointer directly, so the two calls chain without a test in between.
  auto at = [&](const char* key) { return QZUtils::member(answer, key); };
  EXPECT_EQ(QZUtils::stringFromObject(nullptr), "");
  EXPECT_EQ(QZUtils::stringFromObject(at("missing")), "");
  // A key that is absent reads as an empty text, while one that holds JSON null reads as no value.
  // Callers can tell the two apart.
  EXPECT_EQ(QZUtils::stringFromObject(at("null")), std::nullopt);
  EXPECT_EQ(QZUtils::stringFromObject(at("s")), "text");
  EXPECT_EQ(QZUtils::stringFromObject(at("n")), "12");
  EXPECT_EQ(QZUtils::stringFromObject(at("d")), "1.5");
  EXPECT_EQ(QZUtils::stringFromObject(at("b")), "1");
  EXPECT_EQ(QZUtils::stringFromObject(at("a")), "[1,2]");
  EXPECT_EQ(QZUtils::stringFromObject(at("o")), "{\"k\":\"v\"}");

  EXPECT_EQ(QZUtils::numberFromObject(at("n")), 12);
  EXPECT_EQ(QZUtils::numberFromObject(at("numText")), 3.25);
  // A text without a number counts as 0, but a value of the wrong kind, such as an object or null,
  // gives no number at all.
  EXPECT_EQ(QZUtils::numberFromObject(at("word")), 0);  // a text that is no number
  EXPECT_EQ(QZUtils::numberFromObject(at("o")), std::nullopt);
  EXPECT_EQ(QZUtils::numberFromObject(at("null")), std::nullopt);
  EXPECT_EQ(QZUtils::doubleNumberFromObject(at("b")), 1);
  // Texts read as decimal numbers only: no hexadecimal, infinity or NaN.
  struct NumberText {
    // Reading skips a leading space, takes a sign, and stops at the first character that does not
    // fit. " -2.5e1x" is -2.5 times 10, and the x is ignored. "7e" has no exponent digits, so it
    // stays 7. "0x10" ends after its first zero. A sign or a point without digits gives 0.
    const char* text;
    double value;
  } numberTexts[] = {{" -2.5e1x", -25}, {"+.5", 0.5}, {"7e", 7}, {"0x10", 0}, {"nan", 0},
                     {"inf", 0},        {"-", 0},     {".", 0},  {"", 0}};
  for (const NumberText& c : numberTexts) {
    const json text = c.text;
    EXPECT_EQ(QZUtils::numberFromObject(&text), c.value) << c.text;
  }

  EXPECT_EQ(QZUtils::dictionaryFromObject(at("o")), (json{{"k", "v"}}));
  EXPECT_EQ(QZUtils::dictionaryFromObject(at("objText")), (json{{"k", 1}}));
  // Text is parsed, but the result must still be of the kind asked for. A list inside a text is no
  // dictionary, although arrayFromObject below accepts the same text.
  EXPECT_EQ(QZUtils::dictionaryFromObject(at("arrText")), std::nullopt);
  EXPECT_EQ(QZUtils::dictionaryFromObject(at("word")), std::nullopt);
  EXPECT_EQ(QZUtils::arrayFromObject(at("arrText")), json::array({1}));
  EXPECT_EQ(QZUtils::arrayFromObject(at("o")), std::nullopt);
  EXPECT_EQ(QZUtils::member(json::array(), "k"), nullptr);
}

TEST(QZUtils, TextTestsAndFormats) {
  EXPECT_TRUE(QZUtils::stringIsNumber("0"));
  EXPECT_TRUE(QZUtils::stringIsNumber("120"));
  // A leading zero is refused unless the zero stands alone.
  EXPECT_FALSE(QZUtils::stringIsNumber("012"));
  EXPECT_FALSE(QZUtils::stringIsNumber(""));
  EXPECT_TRUE(QZUtils::isAValidChinaMobileNumber("13800138000"));
  EXPECT_FALSE(QZUtils::isAValidChinaMobileNumber("1380013800"));
  EXPECT_TRUE(QZUtils::isValidateEmail("a.b@c.com"));
  EXPECT_FALSE(QZUtils::isValidateEmail("a@b"));
  EXPECT_FALSE(QZUtils::isAValidChinaMobileNumber("23800138000"));
  EXPECT_FALSE(QZUtils::isAValidChinaMobileNumber("1380013800a"));
  EXPECT_FALSE(QZUtils::stringIsNumber("12a"));
  // Long pasted texts are answered, not a crash.
  const std::string digits(1 << 20, '7');
  // There are 1,048,576 digits here. A matcher that recurses once for each character could run out
  // of stack on them, so the tests must work through the text without deep recursion.
  EXPECT_TRUE(QZUtils::stringIsNumber(digits));
  EXPECT_FALSE(QZUtils::isAValidChinaMobileNumber("1" + digits));
  EXPECT_FALSE(QZUtils::isValidateEmail(digits));
  EXPECT_TRUE(QZUtils::isValidateDocument("report.docx"));
  EXPECT_TRUE(QZUtils::isValidateDocument("notxt"));  // a plain ending, no dot needed
  EXPECT_FALSE(QZUtils::isValidateDocument("a.zip"));

  // Prices are whole hundredths. 1200 gives 12, 1250 gives 12.5 and 1299 gives 12.99, so zeros at
  // the end of the fraction are dropped, and the point with them.
  EXPECT_EQ(QZUtils::stringFromIntPrice(1200), "12");
  EXPECT_EQ(QZUtils::stringFromIntPrice(1250), "12.5");
  EXPECT_EQ(QZUtils::stringFromIntPrice(1299), "12.99");
  EXPECT_EQ(QZUtils::stringFromIntPoint(300), "3");
  EXPECT_EQ(QZUtils::stringFromIntPoint(350), "3.5");

  const json values = {{"null", "(null)"}, {"tel", "  010-1234 "}, {"n", 5}};
  EXPECT_EQ(QZUtils::safeFormatString(nullptr), "");
  // The text "(null)" counts as a missing value, so it never reaches the screen. stringFromTel
  // below treats it the same way but shows its own notice.
  EXPECT_EQ(QZUtils::safeFormatString(QZUtils::member(values, "null")), "");
  EXPECT_EQ(QZUtils::safeFormatString(QZUtils::member(values, "n")), "5");
  EXPECT_EQ(QZUtils::stringFromTel(nullptr), "该商户暂无电话");
  EXPECT_EQ(QZUtils::stringFromTel(QZUtils::member(values, "null")), "该商户暂无电话");
  EXPECT_EQ(QZUtils::stringFromTel(QZUtils::member(values, "tel")), "010-1234");
  EXPECT_EQ(QZUtils::numberStringWithString(std::nullopt), std::nullopt);
  EXPECT_EQ(QZUtils::numberStringWithString(std::string("a1-2b3")), "123");
  // The result stays a text, so the leading zero of an area code is kept.
  EXPECT_EQ(QZUtils::stringToNumberString("电话: 010 88"), "01088");

  EXPECT_EQ(QZUtils::removePrefixWhiteSpaeAndPageTag("  <p><p>text</p></p>"), "text");
  // A single opening tag with nothing closing it is left alone, unlike the doubled and closed pair
  // above.
  EXPECT_EQ(QZUtils::removePrefixWhiteSpaeAndPageTag("<p>text"), "<p>text");
}

TEST(QZUtils, RemainingDaysAndProgress) {
  const double now = 1767225600;
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now + 2.5 * 86400), "还有2天到期");
  // Half a day past the end is -0.5 days, which would become 0 and read as today if cut to whole
  // days first. The sign has to be looked at before that. One hour ahead really is 0 whole days
  // and does read as today.
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now - 12 * 3600), "已过期");
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now + 3600), "今天到期");
  // Ten days ahead is too far off for a notice, so the text is empty, while 2.5 days above is cut
  // to 2 and shown.
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, now + 10 * 86400), "");
  // Ends no day count can hold: far past is expired, far future or no
  // number shows nothing.
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, -1e30), "已过期");
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, 1e30), "");
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, std::nan("")), "");
  EXPECT_EQ(QZUtils::remainingTimeWithNewTimeEndTime(now, std::numeric_limits<double>::infinity()), "");
  // A span of no length would divide by zero, so it acts as a step: 0 before the moment and 1 from
  // it on.
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(10, 10, 9), 0.0f);
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(10, 10, 10), 1.0f);
  // Progress is not held at 1: 15 of 10 gives 1.5. Below the start it is held at 0, so -5 of 10
  // does not give -0.5.
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(0, 10, 15), 1.5f);
  EXPECT_FLOAT_EQ(QZUtils::progressFromBeginTimeEndTimeCurrentTime(0, 10, -5), 0.0f);
}

}  // namespace

namespace {

TEST(QZUtils, WhatTheDeviceCanDoAndLabelsForValuesThatAreThere) {
  auto& app = platform::ui::Application::shared();
  std::vector<std::string> asked;
  // The handler refers to the local list, so it is cleared further down before the list goes out
  // of scope.
  app.canOpenURLHandler = [&](const std::string& url) {
    asked.push_back(url);
    return true;
  };
  EXPECT_TRUE(QZUtils::canTel(std::string(" 010-1234 \t")));
  EXPECT_FALSE(QZUtils::canTel(std::string("  ")));
  EXPECT_FALSE(QZUtils::canTel(std::nullopt));
  // One question was asked in three calls. The number is trimmed before it goes into the address,
  // and a blank or absent number is turned down without asking the device.
  EXPECT_EQ(asked, std::vector<std::string>{"tel://010-1234"});
  app.canOpenURLHandler = nullptr;  // a device that cannot call
  EXPECT_FALSE(QZUtils::canTel(std::string("10086")));

  // With no reader set the network counts as reachable. Setting null afterwards brings that
  // default back for other tests.
  EXPECT_TRUE(QZUtils::isNetworkReachable());
  QZUtils::setReachabilityReader([] { return false; });
  EXPECT_FALSE(QZUtils::isNetworkReachable());
  QZUtils::setReachabilityReader(nullptr);

  using platform::ui::CameraAuthorizationStatus;
  using platform::ui::CaptureDevice;
  const CameraAuthorizationStatus statusBefore = CaptureDevice::authorizationStatus();
  auto frame = platform::ui::VideoFrame::fromImage(platform::ui::Image::filled(platform::ui::Color::white(), {4, 4}));
  struct CameraCase {
    bool camera;
    CameraAuthorizationStatus status;
    bool usable;
  } cameras[] = {{false, CameraAuthorizationStatus::Authorized, false},
                 {true, CameraAuthorizationStatus::Authorized, true},
                 {true, CameraAuthorizationStatus::NotDetermined, true},
                 {true, CameraAuthorizationStatus::Denied, false},
                 {true, CameraAuthorizationStatus::Restricted, false}};
  for (const CameraCase& c : cameras) {
    // An empty list of frames stands for a device without a camera.
    CaptureDevice::setFrames(c.camera ? std::vector<platform::ui::VideoFramePtr>{frame}
                                      : std::vector<platform::ui::VideoFramePtr>{});
    CaptureDevice::setAuthorizationStatus(c.status);
    EXPECT_EQ(QZUtils::isCaptureDevice(), c.usable) << c.camera << " " << static_cast<int>(c.status);
  }
  CaptureDevice::setFrames({});
  CaptureDevice::setAuthorizationStatus(statusBefore);

  platform::ui::Label label;
  // The label starts with a text so that the first refused value visibly clears it, instead of
  // finding it empty already.
  label.text = "old";
  const nlohmann::json null = "(null)", price = 12;
  EXPECT_FALSE(QZUtils::safeFormatWithObjectLabelText(&null, label, "价格 12"));
  EXPECT_EQ(label.text, "");
  EXPECT_FALSE(QZUtils::safeFormatWithObjectLabelText(nullptr, label, "价格 12"));
  EXPECT_TRUE(QZUtils::safeFormatWithObjectLabelText(&price, label, "价格 12"));
  EXPECT_EQ(label.text, "价格 12");
  // The object only decides; the text is the format with what follows it.
  EXPECT_TRUE(QZUtils::safeFormatWithObjectLabelFormat(&price, label, "%@元 (%d件)", {"12", "3"}));
  EXPECT_EQ(label.text, "12元 (3件)");
  EXPECT_FALSE(QZUtils::safeFormatWithObjectLabelFormat(&null, label, "%@元", {"12"}));
  EXPECT_EQ(label.text, "");
}

}  // namespace
