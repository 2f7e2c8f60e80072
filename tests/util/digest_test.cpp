// MD5, CRC-8 and the signed file-service parameters.
#include <map>
#include <regex>

#include "platform/clock.h"
#include "platform/deployment_settings.h"
#include "util/StringUtil.h"
#include "util/digest.h"
#include "util_fixture.h"

namespace utiltest {

// A checksum below 16 prints as one digit ("48" gives 05, so "5"), and a zero checksum prints as
// no text. With polynomial 0x07 and start value 0, "423" runs to 0x8c after '4' and 0x33 after
// '2', which the byte of '3' (0x33) cancels to zero.
TEST(DigestTest, Crc8Texts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"abc", "5f"}, {"48", "5"}, {"423", ""}, {"", ""}, {"123456789", "f4"}};
  for (const auto& c : cases) EXPECT_EQ(CRCUtil::getCrc8(c.in), c.out) << c.in;
  char buffer[3];
  // The -1 tells a zero checksum apart from one that was written to the buffer.
  EXPECT_EQ(crc8_hex(reinterpret_cast<const unsigned char*>("423"), 3, buffer), -1);
  EXPECT_EQ(crc8_hex(reinterpret_cast<const unsigned char*>("abc"), 3, buffer), 0);
}

TEST(DigestTest, Md5OfTextsAndFiles) {
  EXPECT_EQ(StringUtil::getMD5Str(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(StringUtil::getMD5Str("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The digest runs over the UTF-8 bytes, three for each of these characters.
  EXPECT_EQ(StringUtil::getMD5Str("张三"), util::md5Hex("\xE5\xBC\xA0\xE4\xB8\x89"));
  // C text stops at the first zero byte.
  EXPECT_EQ(StringUtil::getMD5Str(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");

  testsupport::TempDir dir;
  testsupport::writeFile(dir / "empty", "");
  EXPECT_EQ(StringUtil::getFileMD5WithPath((dir / "empty").string()),
            "d41d8cd98f00b204e9800998ecf8427e");
  std::string big(20000, 'x');  // more than two chunks
  testsupport::writeFile(dir / "big", big);
  EXPECT_EQ(StringUtil::getFileMD5WithPath((dir / "big").string()), util::md5Hex(big));
  // A file that can't be read gives no digest at all, unlike the empty file above.
  EXPECT_FALSE(StringUtil::getFileMD5WithPath((dir / "missing").string()));
}

class SigningTest : public UtilTest {
 protected:
  // Takes both forms of result, since a pair may start with '?' or '&'. A key that is absent reads
  // as empty text through operator[].
  static std::map<std::string, std::string> query(const std::string& s) {
    std::map<std::string, std::string> out;
    std::regex pair(R"([?&]([a-z]+)=([^&]*))");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), pair); it != std::sregex_iterator(); ++it) {
      out[(*it)[1]] = (*it)[2];
    }
    return out;
  }
};

TEST_F(SigningTest, MdkeyOfAFixedInput) {
  // The two times differ on purpose: guid must show this clock in milliseconds, t the server time
  // in seconds.
  platform::ScopedManualClock clock(1700000000123LL);
  services_->serverTime = 1700000456;
  const std::string constant = platform::DeploymentSettings::current().fileServiceConstant;
  ASSERT_EQ(constant.size(), 15u);
  const std::string download = StringUtil::getDownloadAddStr("ignored");
  // The digest covers the values joined without separators or key names: user, t, guid, then the
  // constant. So the "userid" form below has the same mdkey.
  EXPECT_EQ(download, "&uid=10025&t=1700000456&guid=1700000000123&mdkey=" +
                          util::md5Hex("100251700000456" "1700000000123" + constant));
  EXPECT_EQ(StringUtil::getDownloadAddStr("other"), download);
  EXPECT_EQ(StringUtil::getResumeUploadAddStr(),
            "&userid=10025&t=1700000456&guid=1700000000123&mdkey=" +
                util::md5Hex("100251700000456" "1700000000123" + constant));
  EXPECT_TRUE(StringUtil::getResumeDownloadAddStr().starts_with("&userid=10025&t="));

  const std::string upload = StringUtil::getUploadAddStr("a.jpg");
  // The file name leads the digested text but isn't in the query itself.
  EXPECT_EQ(upload, "?uid=10025&t=1700000456&guid=1700000000123&mdkey=" +
                        util::md5Hex("a.jpg100251700000456" "1700000000123" + constant));
  const std::string empty = StringUtil::getUploadAddStr("");
  EXPECT_TRUE(empty.starts_with("?uid="));
  EXPECT_EQ(query(empty)["mdkey"], util::md5Hex("100251700000456" "1700000000123" + constant));
}

TEST_F(SigningTest, SignedValuesAreTheOnesInTheResult) {
  // Under the real clock, recompute the digest from the result itself.
  const std::string constant = platform::DeploymentSettings::current().fileServiceConstant;
  // Time moves on between and during calls, so a value read once for the query and again for the
  // digest could differ; repeating gives that a chance to show.
  for (int i = 0; i < 20; ++i) {
    auto q = query(StringUtil::getResumeDownloadAddStr());
    EXPECT_EQ(q["mdkey"], util::md5Hex(q["userid"] + q["t"] + q["guid"] + constant));
  }
}

}  // namespace utiltest
