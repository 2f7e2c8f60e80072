/*
 * Runs DataDetector over short texts and checks what it picks out of them. A mask of type bits
 * goes into the constructor; matches() then scans a whole text, while matchAt() asks about a
 * single position. The first test looks at kinds, ranges and URLs. The second is a table of texts
 * run through found(), which keeps just the matched strings.
 */
#include <gtest/gtest.h>

#include "platform/ui/data_detector.h"

using namespace platform::ui;

namespace {
using Kind = TextCheckingResult::Kind;
constexpr uint64_t kBoth = kTextCheckingTypeLink | kTextCheckingTypePhoneNumber;

std::vector<std::string> found(const std::string& text, uint64_t types = kBoth) {
  std::vector<std::string> out;
  for (const auto& r : DataDetector(types).matches(text)) out.push_back(r.text);
  return out;
}
}  // namespace

TEST(DataDetectors, FindsAddressesAndNumbersWithTheirRanges) {
  auto all = DataDetector(kBoth).matches("看 www.example.com/a?b=1，电话13812345678或 mail li.ming@corp.cn.");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].kind, Kind::WebAddress);
  EXPECT_EQ(all[0].type, kTextCheckingTypeLink);
  // Ranges hold a start and a length in characters, not UTF-8 bytes: 看 and the space take 0 and 1,
  // so the 21 characters of the address start at 2. The full-width comma at 23 ends it, and after
  // 电话 the number starts at 26.
  EXPECT_EQ(all[0].range, (TextRange{2, 21}));
  EXPECT_EQ(all[0].url, "http://www.example.com/a?b=1");
  EXPECT_EQ(all[1].kind, Kind::PhoneNumber);
  EXPECT_EQ(all[1].type, kTextCheckingTypePhoneNumber);
  EXPECT_EQ(all[1].text, "13812345678");
  EXPECT_EQ(all[1].range, (TextRange{26, 11}));
  EXPECT_EQ(all[2].kind, Kind::EmailAddress);
  EXPECT_EQ(all[2].url, "mailto:li.ming@corp.cn");  // the full stop after it is not part of it
  // The mask picks the kinds.
  EXPECT_EQ(found("www.example.com 13812345678", kTextCheckingTypePhoneNumber),
            (std::vector<std::string>{"13812345678"}));
  EXPECT_EQ(found("www.example.com 13812345678", kTextCheckingTypeLink),
            (std::vector<std::string>{"www.example.com"}));
  EXPECT_TRUE(found("www.example.com", 0).empty());
  // The number covers positions 5 to 16, so 8 falls inside it, while 2 falls in "call".
  auto at = DataDetector(kBoth).matchAt(u"call 010-62345678 now", 8);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->text, "010-62345678");
  EXPECT_FALSE(DataDetector(kBoth).matchAt(u"call 010-62345678 now", 2));
}

TEST(DataDetectors, WhatCountsAndWhatDoesNot) {
  struct Case {
    std::string text;
    std::vector<std::string> matches;
  } cases[] = {
      // Web addresses.
      {"HTTPS://Example.COM/Path_1", {"HTTPS://Example.COM/Path_1"}},
      {"http://localhost:8080/x", {"http://localhost:8080/x"}},
      {"(see http://a.cn/x(1))", {"http://a.cn/x(1)"}},
      {"(see http://a.cn/x)", {"http://a.cn/x"}},
      {"news.qq.com。", {"news.qq.com"}},
      {"report.txt and v1.2.3 and 3.14", {}},
      {"192.168.1.1", {}},
      // Phone numbers.
      {"+86 138 1234 5678", {"+86 138 1234 5678"}},
      {"(010) 6234-5678", {"(010) 6234-5678"}},
      {"400-810-8888", {"400-810-8888"}},
      {"4008108888", {"4008108888"}},
      {"02162345678", {"02162345678"}},
      {"分机 62345678", {"62345678"}},
      // Message ids, timestamps, times and dates are not numbers to call.
      {"msg 16909330871234567890", {}},
      {"id:1734312345678", {}},
      {"at 1734312345", {}},
      {"msg_13812345678", {}},
      {"会议 10:30 开始", {}},
      {"2026-12-16 10:30:00", {}},
      {"2026-12-16", {}},
      {"13812345678:00", {}},
      {"price 12345678.50", {}},
      {"a13812345678", {}},
      {"123456", {}},
      // E-mail addresses beat the host inside them.
      {"to: wang_wei+it@mail.example.com", {"wang_wei+it@mail.example.com"}},
      {"@someone hello", {}},
  };
  // The streamed text names the row that failed, and EXPECT lets the remaining rows run.
  for (const auto& c : cases) EXPECT_EQ(found(c.text), c.matches) << c.text;
}
