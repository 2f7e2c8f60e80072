#include <gtest/gtest.h>

#include "platform/ui/attributed_string.h"
#include "platform/ui/data_detector.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"

using namespace platform::ui;

namespace {

AttributedString plain(const std::string& text, double size, LineBreakMode mode = LineBreakMode::WordWrap) {
  AttributedString s(text);
  s.defaultFont = Font::systemFont(size);
  s.paragraph.lineBreakMode = mode;
  return s;
}

std::vector<std::string> lineTexts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const auto& line : layout.lines()) {
    std::u16string t;
    for (const auto& r : line.runs) t += r.shown;
    out.push_back(toUtf8(t));
  }
  return out;
}

}  // namespace

TEST(AttributedText, RunsSplitMergeAndKeepBoxesApart) {
  AttributedString s("hello world");
  s.setColor(Color::rgb255(0, 0, 255), TextRange{6, 5});
  s.setUnderline(1, TextRange{6, 5});
  ASSERT_EQ(s.runs().size(), 2u);
  EXPECT_EQ(s.runs()[1].start, 6u);
  s.setColor(Color::black(), TextRange{6, 5});
  s.setUnderline(0, TextRange{6, 5});
  s.modify(TextRange{6, 5}, [](TextAttributes& a) { a.color.reset(); });
  EXPECT_EQ(s.runs().size(), 1u);  // equal neighbours join again
  // Two equal faces side by side stay two boxes.
  s.insertBox(5, InlineBox::ofSize(Size{24, 24}, "face_01.png"));
  s.insertBox(6, InlineBox::ofSize(Size{24, 24}, "face_01.png"));
  EXPECT_EQ(s.length(), 13u);
  EXPECT_EQ(s.runs().size(), 4u);
  EXPECT_EQ(s.boxAt(6)->name, "face_01.png");
  EXPECT_FALSE(s.boxAt(7));
  s.setValue("imageid1", "face_01.png", TextRange{5, 1});
  EXPECT_EQ(s.rangesWithValue("imageid1").size(), 1u);
  s.setFont(Font::boldSystemFont(20), s.all());  // attributes change, boxes stay
  EXPECT_TRUE(s.boxAt(5));
  s.erase(TextRange{5, 2});
  EXPECT_EQ(s.string(), "hello world");
  EXPECT_EQ(s.runs().size(), 1u);
  EXPECT_EQ(s.substring(TextRange{6, 100}), "world");
}

TEST(AttributedText, PlainTextBreaksExactlyAsTheMeasurerDoes) {
  struct Case {
    std::string text;
    double width;
    LineBreakMode mode;
    int lines;
  } cases[] = {
      {"hello hello hello", 60, LineBreakMode::WordWrap, 0},
      {"hello hello hello", 60, LineBreakMode::CharWrap, 0},
      {"abcdefghijklmnop", 30, LineBreakMode::WordWrap, 0},
      {"一二三四五六七八九十", 35, LineBreakMode::WordWrap, 0},
      {"第一行\n\nsecond line is long", 50, LineBreakMode::WordWrap, 0},
      {"hello hello hello", 60, LineBreakMode::TruncateTail, 1},
      {"一二三四五六七八九十", 35, LineBreakMode::TruncateTail, 2},
      {"a fairly long single line", 0, LineBreakMode::WordWrap, 0},
  };
  auto m = TextMeasurer::current();
  for (const auto& c : cases) {
    TextLayout layout(plain(c.text, 10, c.mode), Size{c.width, 0}, c.lines);
    std::vector<std::string> expected;
    for (const auto& l : m.layout(toUtf16(c.text), Font::systemFont(10), c.width, c.mode, c.lines)) {
      expected.push_back(toUtf8(l.shown));
    }
    EXPECT_EQ(lineTexts(layout), expected) << c.text;
    EXPECT_EQ(layout.fittingSize(),
              m.boundingSize(c.text, Font::systemFont(10), Size{c.width, 0}, c.mode, c.lines))
        << c.text;
  }
}

TEST(AttributedText, LinesTakeTheirTallestRunAndBoxesStandOnTheBaseline) {
  // "ab" at 10 points, two 24-point faces, "cd" at 20 points.
  AttributedString s = plain("ab", 10);
  s.appendBox(InlineBox::ofSize(Size{24, 24}, "face_01.png"));
  s.appendBox(InlineBox::ofSize(Size{24, 24}, "face_02.png"));
  TextAttributes big;
  big.font = Font::systemFont(20);
  s.append("cd", big);
  s.append("\nx");
  TextLayout layout(s, Size{0, 0});
  ASSERT_EQ(layout.lines().size(), 2u);
  const auto& first = layout.lines()[0];
  auto m = TextMeasurer::current();
  EXPECT_DOUBLE_EQ(first.ascent, 24);                                // the faces
  EXPECT_DOUBLE_EQ(first.descent, m.descent(Font::systemFont(20)));  // the large run
  EXPECT_DOUBLE_EQ(first.frame.height(), first.ascent + first.descent);
  auto boxes = layout.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].index, 2u);
  EXPECT_DOUBLE_EQ(boxes[0].frame.maxY(), first.baseline);
  EXPECT_DOUBLE_EQ(boxes[0].frame.minX(), m.width(u"ab", Font::systemFont(10)));
  EXPECT_DOUBLE_EQ(boxes[1].frame.minX(), boxes[0].frame.maxX());  // adjacent faces touch
  // Runs of one line share its baseline; the second line starts below it.
  for (const auto& r : first.runs) EXPECT_DOUBLE_EQ(r.baseline, first.baseline);
  EXPECT_DOUBLE_EQ(layout.lines()[1].frame.minY(), first.frame.maxY());
  EXPECT_EQ(layout.visibleText(), "ab\xEF\xBF\xBC\xEF\xBF\xBC" "cd\nx");
}

TEST(AttributedText, PointsFindCharactersAndRangesFindTheirBoxes) {
  // Ideographs are one em wide: at 10 points each covers 10 points.
  AttributedString s = plain("一二三四五六", 10);
  s.paragraph.lineSpacing = 4;
  TextLayout layout(s, Size{35, 0});
  ASSERT_EQ(layout.lines().size(), 2u);
  EXPECT_DOUBLE_EQ(layout.lines()[1].frame.minY(), 12 + 4);
  struct Case {
    Point p;
    std::optional<size_t> index;
  } cases[] = {
      {{0, 0}, 0},    {{9.9, 5}, 0},  {{10, 5}, 1},          {{25, 11.9}, 2},
      {{5, 14}, 0},   // the spacing below a line belongs to it
      {{5, 17}, 3},   {{29, 27}, 5},  {{31, 5}, std::nullopt},  // past the line's end
      {{5, -1}, std::nullopt}, {{5, 40}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout.characterIndexAtPoint(c.p), c.index) << c.p.x << "," << c.p.y;
  }
  // Caret positions: left half gives the character, right half the next.
  EXPECT_EQ(layout.indexForPosition(0, 4), 0u);
  EXPECT_EQ(layout.indexForPosition(0, 6), 1u);
  EXPECT_EQ(layout.indexForPosition(0, 100), 3u);
  EXPECT_EQ(layout.indexForPosition(1, 0), 3u);
  EXPECT_DOUBLE_EQ(layout.offsetForIndex(1, 5), 20);
  auto rects = layout.rectsForRange(TextRange{2, 3});
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], Rect(20, 0, 10, 12));
  EXPECT_EQ(rects[1], Rect(0, 16, 20, 12));
}

TEST(AttributedText, TruncationBoundsAndAlignment) {
  AttributedString s = plain("一二三四五六七八九十", 10, LineBreakMode::TruncateTail);
  s.setColor(Color::rgb255(255, 0, 0), TextRange{3, 7});
  // Two lines fit in 30 points of height; the second ends in an ellipsis in
  // the colour of the last character kept.
  TextLayout cut(s, Size{35, 30});
  ASSERT_EQ(cut.lines().size(), 2u);
  EXPECT_TRUE(cut.isTruncated());
  EXPECT_EQ(lineTexts(cut), (std::vector<std::string>{"一二三", "四五…"}));
  EXPECT_EQ(cut.lines()[1].runs.back().color, Color::rgb255(255, 0, 0));
  EXPECT_EQ(cut.visibleRange(), (TextRange{0, 5}));
  TextLayout whole(s, Size{35, 0});
  EXPECT_FALSE(whole.isTruncated());
  EXPECT_EQ(whole.lines().size(), 4u);
  // A line that does not fit the height at all still shows.
  EXPECT_EQ(TextLayout(s, Size{35, 5}).lines().size(), 1u);
  s.paragraph.alignment = TextAlignment::Center;
  s.paragraph.lineBreakMode = LineBreakMode::WordWrap;
  TextLayout centred(s, Size{35, 0});
  EXPECT_DOUBLE_EQ(centred.lines()[0].frame.minX(), 2.5);
  EXPECT_DOUBLE_EQ(centred.lines()[3].frame.minX(), 12.5);
  EXPECT_EQ(centred.characterIndexAtPoint(Point{13, 40}), 9u);
  EXPECT_EQ(centred.characterIndexAtPoint(Point{11, 40}), std::nullopt);
}

TEST(AttributedText, LabelsShowAttributedTextAndDrawItsRunsAndFaces) {
  Label label(Rect(0, 0, 200, 40));
  label.font = Font::systemFont(10);
  label.textColor = Color::darkGray();
  label.numberOfLines = 0;
  AttributedString s("see ");
  TextAttributes blue;
  blue.color = Color::rgb255(0, 0, 255);
  blue.underline = 1;
  blue.link = "http://www.example.com";
  s.append("www.example.com", blue);
  s.appendBox(InlineBox::ofSize(Size{16, 16}, "face_05.png"));
  label.attributedText = s;
  auto layout = label.textLayout();
  ASSERT_FALSE(layout.lines().empty());
  EXPECT_EQ(layout.lines()[0].runs[0].color, Color::darkGray());  // the label's colour where none is set
  EXPECT_EQ(layout.lines()[0].runs[0].font, Font::systemFont(10));
  DisplayList list = label.drawing();
  auto texts = list.all<draw::DrawText>();
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_GE(texts[0]->fragments.size(), 2u);
  const TextFragment& link = texts[0]->fragments[1];
  EXPECT_EQ(link.text, "www.example.com");
  EXPECT_TRUE(link.underline);
  EXPECT_EQ(link.link, "http://www.example.com");
  // The face is drawn over its box, by name.
  auto images = list.all<draw::DrawImage>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->name, "face_05.png");
  EXPECT_EQ(images[0]->rect.size, (Size{16, 16}));
  EXPECT_EQ(label.drawingDescription(), "text \"see www.example.com\xEF\xBF\xBC\", image face_05.png");
  // Sizes come from the same layout.
  EXPECT_EQ(label.sizeThatFits(Size{200, 0}), layout.fittingSize());
}

TEST(AttributedText, ATappedLinkIsFoundUnderTheFinger) {
  // What a message label does: mark what the detector finds as links, then
  // look up the character under a tap.
  std::string message = "资料在 www.example.com 或打 13812345678";
  AttributedString s(message);
  for (const auto& match : DataDetector(kTextCheckingTypeLink | kTextCheckingTypePhoneNumber).matches(message)) {
    s.setLink(match.url, match.range);
    s.setColor(Color::rgb255(0, 0, 255), match.range);
  }
  Label label(Rect(0, 0, 120, 60));
  label.font = Font::systemFont(10);
  label.numberOfLines = 0;
  label.attributedText = s;
  auto layout = label.textLayout();
  Rect drawn = label.drawnTextFrame();
  auto linkAt = [&](Point p) -> std::string {
    auto i = label.characterIndexAtPoint(p);
    return i ? s.attributesAt(*i).link : std::string("(none)");
  };
  // The centre of each link's first box, moved to where the label draws.
  auto web = layout.rectsForRange(TextRange{4, 15});
  ASSERT_FALSE(web.empty());
  EXPECT_EQ(linkAt(Point{web[0].midX(), drawn.minY() + web[0].midY()}), "http://www.example.com");
  auto phone = layout.rectsForRange(TextRange{23, 11});
  ASSERT_FALSE(phone.empty());
  EXPECT_EQ(linkAt(Point{phone[0].midX(), drawn.minY() + phone[0].midY()}), "13812345678");
  EXPECT_EQ(linkAt(Point{5, drawn.minY() + 5}), "");                // plain text
  EXPECT_EQ(linkAt(Point{5, drawn.maxY() + 5}), "(none)");          // below the text
}

TEST(AttributedText, KerningWidensEveryCharacterAndParagraphsKeepTheirSpacing) {
  AttributedString kerned = plain("一二三", 10);
  kerned.modify(kerned.all(), [](TextAttributes& a) { a.kern = 2; });
  TextLayout wide(kerned, Size{0, 0});
  EXPECT_DOUBLE_EQ(wide.size().width, 36);
  // Each character is drawn at its own place, the kerning after it.
  const auto pieces = wide.fragments(Point{5, 0});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].text, "二");
  EXPECT_DOUBLE_EQ(pieces[1].frame.minX(), 17);
  EXPECT_DOUBLE_EQ(pieces[2].frame.minX(), 29);
  EXPECT_DOUBLE_EQ(pieces[2].frame.width(), 10);
  // The kerning counts when lines break.
  EXPECT_EQ(lineTexts(TextLayout(kerned, Size{30, 0})), (std::vector<std::string>{"一二", "三"}));
  // A character outside the basic plane is one character: kerned once.
  AttributedString face = plain("\xF0\x9F\x98\x80" "a", 10);
  const double bare = TextLayout(face, Size{0, 0}).size().width;
  face.modify(face.all(), [](TextAttributes& a) { a.kern = 3; });
  TextLayout faceLayout(face, Size{0, 0});
  EXPECT_DOUBLE_EQ(faceLayout.size().width, bare + 6);
  const auto facePieces = faceLayout.fragments(Point{0, 0});
  ASSERT_EQ(facePieces.size(), 2u);
  EXPECT_EQ(facePieces[0].text, "\xF0\x9F\x98\x80");
  EXPECT_EQ(facePieces[1].text, "a");

  // Line spacing below every line, paragraph spacing below a paragraph's
  // last line only.
  AttributedString paragraphs = plain("一\n二三", 10);
  paragraphs.paragraph.lineSpacing = 3;
  paragraphs.paragraph.paragraphSpacing = 5;
  TextLayout spaced(paragraphs, Size{15, 0});
  ASSERT_EQ(spaced.lines().size(), 3u);
  const double h = spaced.lines()[0].frame.height();
  EXPECT_DOUBLE_EQ(spaced.lines()[1].frame.minY(), h + 3 + 5);
  EXPECT_DOUBLE_EQ(spaced.lines()[2].frame.minY(), 2 * h + 3 + 5 + 3);
  EXPECT_DOUBLE_EQ(spaced.size().height, 3 * h + 3 + 5 + 3);
}
