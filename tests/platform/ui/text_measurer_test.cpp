/*
 * Pins the arithmetic of text layout: how wide and high text is at a font size, where lines break
 * or are cut, and how a label places and shrinks its text from those measures. Strings are written
 * in UTF-8 but laid out in UTF-16 units, so the line tests go through shown, which converts, lays
 * out and converts back. The exact figures belong to the default measurer, which is shared by the
 * whole program. The test that installs another one therefore restores it with
 * setCurrent(nullptr).
 */
#include <gtest/gtest.h>

#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"

using namespace platform::ui;

namespace {
TextMeasurer::Ref m() { return TextMeasurer::current(); }
// Gives the text as displayed, so an ellipsis added by truncation is part of the result. Zero
// lines means no limit, and a width of 0 leaves only the newlines to break the text. At the
// default size of 10 an ideograph is 10 points wide.
std::vector<std::string> shown(const std::string& text, double width, LineBreakMode mode, int lines = 0,
                               double size = 10) {
  std::vector<std::string> out;
  for (const auto& l : m().layout(toUtf16(text), Font::systemFont(size), width, mode, lines)) {
    out.push_back(toUtf8(l.shown));
  }
  return out;
}
}  // namespace

TEST(MetricModel, AdvancesAndLineHeight) {
  Font f = Font::systemFont(20);
  EXPECT_DOUBLE_EQ(m().advance(u'中', f), 20);
  EXPECT_DOUBLE_EQ(m().advance(u'，', f), 20);  // full-width punctuation
  EXPECT_DOUBLE_EQ(m().advance(u'i', f), 20 * 0.222);
  EXPECT_DOUBLE_EQ(m().advance(u'W', f), 20 * 0.944);
  EXPECT_DOUBLE_EQ(m().advance(u' ', f), 20 * 0.278);
  // Line height is 1.2 times the point size: 24 at 20 points, 12 at the 10 points used in most
  // tests below.
  EXPECT_DOUBLE_EQ(m().lineHeight(f), 24);
  EXPECT_DOUBLE_EQ(m().width(u"中文", Font::boldSystemFont(20)), 40);
  // An emoji is one em on its first unit.
  std::u16string emoji = toUtf16("\xF0\x9F\x98\x80");
  ASSERT_EQ(emoji.size(), 2u);
  EXPECT_DOUBLE_EQ(m().width(emoji, f), 20);
}

TEST(MetricModel, SingleLineSizesRoundUp) {
  EXPECT_EQ(m().sizeOfLine("中文", Font::systemFont(17)), (Size{34, 21}));  // 20.4 high
  EXPECT_EQ(m().sizeOfLine("back", Font::systemFont(17)), (Size{36, 21}));  // 35.904 wide
  // An empty single line has no width but keeps its height. boundingSize differs: it gives 0 by 0
  // for empty text.
  EXPECT_EQ(m().sizeOfLine("", Font::systemFont(17)), (Size{0, 21}));
}

TEST(MetricModel, CjkWrapsBetweenAnyTwoCharacters) {
  // Ten ideographs at 10 points in a 35-point width: three per line.
  EXPECT_EQ(shown("一二三四五六七八九十", 35, LineBreakMode::WordWrap),
            (std::vector<std::string>{"一二三", "四五六", "七八九", "十"}));
  // The width is that of the widest line, 3 * 10 = 30, not the 35 offered. The height of 0 sets no
  // bound, so all four lines count: 4 * 12 = 48.
  EXPECT_EQ(m().boundingSize("一二三四五六七八九十", Font::systemFont(10), Size{35, 0}), (Size{30, 48}));
  // A bounded height keeps the lines that fit whole.
  EXPECT_EQ(m().boundingSize("一二三四五六七八九十", Font::systemFont(10), Size{35, 30}), (Size{30, 24}));
}

TEST(MetricModel, LatinWrapsAtSpacesAndBreaksLongWords) {
  // "hello" is 21.12 wide at 10 points, a space 2.78.
  EXPECT_EQ(shown("hello hello hello", 60, LineBreakMode::WordWrap),
            (std::vector<std::string>{"hello hello", "hello"}));
  // After the second space 12.2 points are left, room for "he" but not for one more letter.
  EXPECT_EQ(shown("hello hello hello", 60, LineBreakMode::CharWrap),
            (std::vector<std::string>{"hello hello he", "llo"}));
  // A word wider than the line breaks inside the word.
  EXPECT_EQ(shown("abcdefghijklmnop", 30, LineBreakMode::WordWrap),
            (std::vector<std::string>{"abcde", "fghijkl", "mnop"}));
  EXPECT_EQ(m().boundingSize("hello hello hello", Font::systemFont(10), Size{60, 0}), (Size{46, 24}));
}

TEST(MetricModel, MixedTextLineBreaksAndLimits) {
  EXPECT_EQ(shown("ok 好的 fine", 35, LineBreakMode::WordWrap),
            (std::vector<std::string>{"ok 好的", "fine"}));
  EXPECT_EQ(shown("one\ntwo\n\nthree", 0, LineBreakMode::WordWrap),
            (std::vector<std::string>{"one", "two", "", "three"}));
  // Three ideographs take 30 of the 35 points and the ellipsis does not fit in the rest, so one of
  // them gives way to it.
  EXPECT_EQ(shown("一二三四五六七八九十", 35, LineBreakMode::TruncateTail, 2),
            (std::vector<std::string>{"一二三", "四五…"}));
  EXPECT_EQ(shown("一二三四五六七八九十", 35, LineBreakMode::TruncateTail, 1),
            (std::vector<std::string>{"一二…"}));
  EXPECT_EQ(shown("一二三四五六七八九十", 35, LineBreakMode::TruncateHead, 1),
            (std::vector<std::string>{"…九十"}));
  EXPECT_EQ(shown("一二三", 35, LineBreakMode::TruncateTail, 1), (std::vector<std::string>{"一二三"}));
  EXPECT_TRUE(shown("", 35, LineBreakMode::WordWrap).empty());
  EXPECT_EQ(m().boundingSize("", Font::systemFont(10), Size{35, 0}), (Size{0, 0}));
}

TEST(MetricModel, UnboundedHeightAgreesWithTheLayout) {
  const Font f = Font::systemFont(13);
  // The samples mix the three kinds of line end, put some last and double others, because
  // unboundedHeight has to count lines just as the layout does.
  for (const std::string text : {"", "12:30", "一\n二", "a\r\nb", "a\rb\n", "\n\n", "x\n\ry"}) {
    EXPECT_DOUBLE_EQ(m().unboundedHeight(text, f), m().boundingSize(text, f, Size{0, 0}).height)
        << "text: " << text;
  }
}

TEST(LabelText, TextRectAndShrinking) {
  Label label(Rect(0, 0, 35, 100));
  label.font = Font::systemFont(10);
  label.numberOfLines = 0;
  label.text = "一二三四五六七八九十";
  EXPECT_EQ(label.textRectForBoundsLimitedToNumberOfLines(label.bounds(), 0), Rect(0, 0, 30, 48));
  EXPECT_EQ(label.textRectForBoundsLimitedToNumberOfLines(label.bounds(), 2), Rect(0, 0, 30, 24));
  label.display();
  // The text is 48 high in a label of 100, so it starts at (100 - 48) / 2 = 26. The rectangles
  // asked for above start at the top instead.
  EXPECT_EQ(label.drawnTextFrame(), Rect(0, 26, 30, 48));  // centred vertically
  EXPECT_EQ(label.visibleText(), "一二三\n四五六\n七八九\n十");
  Label one(Rect(0, 0, 50, 20));
  one.text = "一二三四五六七八九十";
  one.font = Font::systemFont(10);
  one.adjustsFontSizeToFitWidth = true;
  // Ten ideographs need 100 points at size 10 and the label has 50, so the font halves. With a
  // minimum factor of 0.8 it stops at 8, although the text then still needs 80 points.
  EXPECT_DOUBLE_EQ(one.effectiveFont().pointSize, 5);
  one.minimumScaleFactor = 0.8;
  EXPECT_DOUBLE_EQ(one.effectiveFont().pointSize, 8);
}

TEST(Utf16, ConversionAndRanges) {
  EXPECT_EQ(utf16Length("a中\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(toUtf8(toUtf16("a中\xF0\x9F\x98\x80")), "a中\xF0\x9F\x98\x80");
  // A byte that is not valid UTF-8 becomes U+FFFD and decoding goes on after it. The literal is in
  // two pieces because "\xFFa" would read the a as another hex digit.
  EXPECT_EQ(toUtf16("\xFF" "a"), (std::u16string{0xFFFD, u'a'}));
  // A range is a start and a length in UTF-16 units: two units from 1 are "文a". One that runs past
  // the end gives nullopt instead of being clipped.
  EXPECT_EQ(replacingRange("中文ab", TextRange{1, 2}, "x"), "中xb");
  EXPECT_EQ(replacingRange("ab", TextRange{1, 5}, "x"), std::nullopt);
}

namespace {
// A measurer that says when it is gone, to catch a caller left holding it.
struct WatchedMeasurer : TextMeasurer {
  explicit WatchedMeasurer(bool* gone) : gone_(gone) {}
  ~WatchedMeasurer() override { *gone_ = true; }
  double advance(char16_t, const Font& f) const override { return f.pointSize / 2; }
  double lineHeight(const Font& f) const override { return f.pointSize; }
  bool* gone_;
};
}  // namespace

TEST(MeasurerInUse, ReplacingTheMeasurerKeepsTheOneACallerHolds) {
  bool gone = false;
  TextMeasurer::setCurrent(std::make_shared<WatchedMeasurer>(&gone));
  {
    // The result is a temporary that keeps the measurer alive, and binding it to a const reference
    // stretches its life to the end of this block. The measurer therefore goes at the closing
    // brace, not at the swap.
    const auto& held = TextMeasurer::current();
    TextMeasurer::setCurrent(nullptr);  // another part of the program swaps it meanwhile
    EXPECT_FALSE(gone);
    EXPECT_DOUBLE_EQ(held.width(u"abcd", Font::systemFont(10)), 20);
  }
  EXPECT_TRUE(gone);
  EXPECT_DOUBLE_EQ(TextMeasurer::current().lineHeight(Font::systemFont(10)), 12);  // the metric model again
}

TEST(LabelText, DrawnTextFrameFollowsTheLabelWithoutADraw) {
  Label label(Rect(0, 0, 100, 40));
  label.font = Font::systemFont(10);
  label.text = "一二";
  // Nobody drew the label: where its text goes is known all the same.
  EXPECT_EQ(label.drawnTextFrame(), Rect(0, 14, 20, 12));
  label.display();
  label.text = "一二三四";
  label.textAlignment = TextAlignment::Right;
  label.setFrame(Rect(0, 0, 100, 20));
  // The frame follows the new text, alignment and size without another draw: x is 100 - 40 = 60
  // and y is (20 - 12) / 2 = 4.
  EXPECT_EQ(label.drawnTextFrame(), Rect(60, 4, 40, 12));
}

TEST(MetricModel, ClosingPunctuationNeverStartsALineNorOpeningEndsOne) {
  // Three ideographs fit a line of 35 points at 10 points.
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // In "一二三。四五" the third ideograph would fit the first line, but then "。" would start the next,
  // so both move down. An opening bracket that would fit in third place moves down too, to stay
  // with what follows it.
  const Case cases[] = {
      {"一二三四五六", {"一二三", "四五六"}},
      {"一二三。四五", {"一二", "三。四", "五"}},
      {"一二三，四", {"一二", "三，四"}},
      {"一二三、", {"一二", "三、"}},
      {"一二三）」四", {"一二", "三）」", "四"}},
      {"一二（三四", {"一二", "（三四"}},
      {"一二《三》", {"一二", "《三》"}},
      // No place obeys the rule: the line breaks where it is full.
      {"。。。。", {"。。。", "。"}},
  };
  for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
    for (const auto& c : cases) {
      EXPECT_EQ(shown(c.text, 35, mode), c.lines) << c.text << " mode " << static_cast<int>(mode);
    }
  }
  // Indexes count UTF-16 units: the letter b is at 3 and the emoji takes 4 and 5.
  const std::u16string text = toUtf16("a。（b\xF0\x9F\x98\x80");
  EXPECT_FALSE(canBreakLineBefore(text, 0));
  EXPECT_FALSE(canBreakLineBefore(text, 1));  // before "。"
  EXPECT_TRUE(canBreakLineBefore(text, 2));   // before "（"
  EXPECT_FALSE(canBreakLineBefore(text, 3));  // after "（"
  EXPECT_TRUE(canBreakLineBefore(text, 4));
  EXPECT_FALSE(canBreakLineBefore(text, 5));  // inside the emoji's pair
}
