// The chat's text rules without a screen: which road a text takes, cuts
// that never split a character, the emoticon board's slots and delete key,
// and the time separators of the list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Conv/chat/chat_paging.h"
#include "Conv/chat/chat_text.h"
#include "Conv/chat/emoticon_board.h"
#include "Conv/chat/message_menu.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"

namespace {

std::string repeatPiece(const std::string& piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(ChatText, LongMessagesStartAt1791Bytes) {
  struct Case {
    std::string text;
    bool longMessage;
  };
  const std::vector<Case> cases = {
      {repeatPiece("a", 1790), false},
      {repeatPiece("a", 1791), true},
      {repeatPiece("中", 596) + "ab", false},  // 1,790 bytes
      {repeatPiece("中", 597), true},          // 1,791 bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conv::isLongMessage(c.text), c.longMessage) << c.text.size() << " bytes";
  }
}

TEST(ChatText, CutsNeverSplitACharacter) {
  const std::string emoji = "\xF0\x9F\x98\x80";         // U+1F600: two UTF-16 units
  const std::string eAcute = "e\xCC\x81";                // e + combining acute
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman ZWJ girl
  struct Case {
    std::string text;
    size_t units;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abc", 2, "ab"},
      {"abc", 10, "abc"},
      {"a" + emoji, 2, "a"},               // the pair does not fit: it goes whole
      {"a" + emoji, 3, "a" + emoji},
      {"ab" + eAcute, 3, "ab"},            // the mark does not fit: its base goes too
      {"ab" + eAcute + "x", 4, "ab" + eAcute},
      {"x" + family, 4, "x"},              // a joined sequence is not cut after the joiner
      {"中文字", 2, "中文"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conv::cutToUnits(c.text, c.units), c.expected) << c.text << " / " << c.units;
  }
}

TEST(ChatText, LongTextsKeepTenThousandUnits) {
  const std::string text = repeatPiece("字", 12000);
  EXPECT_EQ(conv::cutToUnits(text, conv::kLongMsgMaxUnits), repeatPiece("字", 10000));
  EXPECT_EQ(StringUtil::trimString(" \n hi there \r\n"), "hi there");
  EXPECT_EQ(StringUtil::trimString(" \n \r\n"), "");
}

TEST(EmoticonBoard, Holds140SlotsInPagesOf32) {
  const auto& codes = conv::boardCodes();
  ASSERT_EQ(codes.size(), 140u);
  for (size_t slot : {31u, 63u, 95u, 127u}) {
    EXPECT_EQ(codes[slot], "sc") << slot;
    EXPECT_TRUE(conv::isDeleteSlot(slot)) << slot;
  }
  EXPECT_FALSE(conv::isDeleteSlot(139));  // the fifth page has no delete key
  EXPECT_EQ(codes.front(), "wx");
  EXPECT_EQ(codes.back(), "fjyun");
  EXPECT_EQ(codes.size() - 128, 12u);
}

TEST(EmoticonBoard, DeleteKeyTakesAWholeTokenOrOneCharacter) {
  struct Case {
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"hi[/wx]", "hi"},         // a board code: the whole token
      {"hi[/zz]", "hi[/zz"},     // not a code: only the "]"
      {"a]", "a"},               // no "[/" before it
      {"你好", "你"},            // a whole character, never a byte of it
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(conv::deleteFromEnd(c.text), c.expected) << c.text;
}

TEST(ChatPaging, TimeShowsAfterMoreThan180Seconds) {
  // 10:00:00, 10:03:00 (180 s), 10:03:01 (181 s after the last shown), and
  // one whose clock is behind.
  const std::vector<int64_t> times = {36000, 36180, 36181, 36100, 36362};
  const std::vector<bool> shown = {true, false, true, false, true};
  std::vector<std::shared_ptr<ConvRecord>> records;
  for (int64_t t : times) {
    auto r = std::make_shared<ConvRecord>();
    r->msg_time = std::to_string(t);
    records.push_back(r);
  }
  for (size_t i = 0; i < records.size(); ++i) conv::setTimeDisplay(records, static_cast<int>(i));
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]->isTimeDisplay.get(), shown[i]) << i;
}

TEST(MessageMenu, ActionsPerKindOfMessage) {
  using Keys = std::vector<std::string>;
  struct Case {
    const char* what;
    int32_t type;
    int32_t downloadFlag;
    conv::MenuFacts facts;
    Keys keys;
  };
  const std::vector<Case> cases = {
      {"text", 0, 0, {}, {"copy", "delete", "forward"}},
      {"long message", 7, 0, {}, {"copy", "delete", "forward"}},
      {"picture", 1, 0, {}, {"copy", "delete", "forward"}},
      {"voice", 2, 0, {}, {"delete"}},
      {"group notice line", 8, 0, {}, {}},
      {"file not on the device", 4, 0, {}, {"delete", "forward", "download"}},
      {"file on the device", 4, 1, {false, true}, {"delete", "forward"}},
      {"expired file", 4, 6, {}, {"delete"}},
      {"mass text", 0, 0, {true, false}, {"copy", "delete"}},
  };
  for (const auto& c : cases) {
    ConvRecord r;
    r.msg_type = c.type;
    r.download_flag = c.downloadFlag;
    EXPECT_EQ(conv::menuKeysFor(r, c.facts), c.keys) << c.what;
  }
}

}  // namespace
