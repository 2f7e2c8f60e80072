// The drawn text-with-faces body, the picture bubble outline and the chat
// input's copy and paste.
#include <gtest/gtest.h>

#include <cmath>

#include "Conv/render/face_tokens.h"
#include "Conv/render/input_text_view.h"
#include "Conv/render/irregular_view.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/render/text_message_view.h"
#include "platform/ui/display_list.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/text_measurer.h"

namespace {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Path;
using platform::ui::PathElement;
using platform::ui::Point;
using platform::ui::Rect;

class FixedServices : public conv::RenderServices {
 public:
  double chatFontSize() const override { return 16; }
  platform::ui::ImagePtr bundleImage(const std::string& fileName) const override {
    if (fileName == "face_missing.png") return nullptr;
    auto image = platform::ui::Image::filled(Color::white(), platform::ui::Size{10, 10});
    auto named = std::make_shared<platform::ui::Image>(*image);
    named->name = fileName;
    return named;
  }
};

class TextMessageViewTest : public ::testing::Test {
 protected:
  void SetUp() override { conv::setRenderServices(std::make_shared<FixedServices>()); }
  void TearDown() override { conv::setRenderServices(nullptr); }

  // What the view draws: each text at its pen position, each face as "@name".
  std::vector<std::pair<std::string, Point>> drawn(std::vector<std::string> runs, double maxWidth) {
    conv::TextMessageView view(Rect(0, 0, maxWidth, 200));
    view.setMaxWidth(maxWidth);
    view.setMessage(std::move(runs));
    const auto list = view.drawing();
    std::vector<std::pair<std::string, Point>> out;
    for (const auto& c : list.commands) {
      if (const auto* t = std::get_if<platform::ui::draw::DrawText>(&c)) out.push_back({t->plainText, t->origin});
      if (const auto* i = std::get_if<platform::ui::draw::DrawImage>(&c)) {
        out.push_back({"@" + i->image->name, i->rect.origin});
      }
    }
    return out;
  }
  double width(const std::string& text) const {
    return platform::ui::TextMeasurer::current().width(platform::ui::toUtf16(text), font);
  }
  const Font font = Font::systemFont(16);
  const double line = platform::ui::TextMeasurer::current().sizeOfLine("我", Font::systemFont(16)).height;
};

TEST_F(TextMessageViewTest, TextAndFacesWrapUnitByUnit) {
  using Drawn = std::vector<std::pair<std::string, Point>>;
  // A run that fits ends on the line; one that ends exactly at the limit
  // moves its last unit down.
  EXPECT_EQ(drawn({"abc"}, 100), (Drawn{{"abc", {0, 0}}}));
  EXPECT_EQ(drawn({"abc"}, width("abc")), (Drawn{{"ab", {0, 0}}, {"c", {0, line}}}));
  // A face that does not fit starts the next line; the text after it
  // continues behind it.
  const double two = 2 * line + 1;
  EXPECT_EQ(drawn({"[/wx]", "[/ok]", "[/am]", "x"}, two),
            (Drawn{{"@face_wx.png", {0, 0}}, {"@face_ok.png", {line, 0}}, {"@face_am.png", {0, line}},
                   {"x", {line, line}}}));
  // CR LF makes two breaks; a missing picture leaves its square empty.
  EXPECT_EQ(drawn({"a\r\nb", "[/missing]", "c"}, 100),
            (Drawn{{"a", {0, 0}}, {"b", {0, 2 * line}}, {"c", {width("b") + line, 2 * line}}}));
  // Text longer than the width breaks where it passes the limit.
  const std::string ten(10, 'm');
  const auto broken = drawn({ten}, width("mmmm") + 1);
  ASSERT_EQ(broken.size(), 3u);
  EXPECT_EQ(broken[0], (std::pair<std::string, Point>{"mmmm", {0, 0}}));
  EXPECT_EQ(broken[2].second, (Point{0, 2 * line}));
}

// The shared view's preview settings are process-wide: each test puts back
// what it changed.
class MessagePreviewTest : public TextMessageViewTest {
 protected:
  void TearDown() override {
    conv::MessageView::getMessageView().setSearchStr("");
    conv::MessageView::getLastMessageView();
    TextMessageViewTest::TearDown();
  }
  // Each placed piece of a preview: its text or "@picture", x and colour.
  struct Piece {
    std::string what;
    double x;
    bool red;
    bool operator==(const Piece&) const = default;
  };
  static std::vector<Piece> pieces(const platform::ui::View& line) {
    std::vector<Piece> out;
    for (const auto& sub : line.subviews()) {
      if (auto* label = dynamic_cast<const platform::ui::Label*>(sub.get())) {
        out.push_back({label->text, label->frame().minX(), label->textColor == Color::rgb255(255, 0, 0)});
      } else if (auto* face = dynamic_cast<const platform::ui::ImageView*>(sub.get())) {
        out.push_back({"@" + (face->image ? face->image->name : std::string()), face->frame().minX(), false});
      }
    }
    return out;
  }
};

TEST_F(MessagePreviewTest, SettingsComeWithTheInstanceAskedFor) {
  auto& searching = conv::MessageView::getMessageView();
  EXPECT_EQ(searching.viewFlag(), 1);
  EXPECT_EQ(searching.max_width(), 180);
  auto& last = conv::MessageView::getLastMessageView();
  EXPECT_EQ(&last, &searching);
  EXPECT_EQ(last.viewFlag(), 0);
  EXPECT_EQ(last.max_width(), 200);
}

TEST_F(MessagePreviewTest, HighlightFlagsOnlyWhileSearching) {
  auto& view = conv::MessageView::getMessageView();
  EXPECT_EQ(view.getColorArray("abcabc"), std::nullopt);  // no search text
  view.setSearchStr("BC");
  using Flags = std::vector<std::string>;
  EXPECT_EQ(view.getColorArray("abcabc"), (Flags{"0", "1", "1", "0", "1", "1"}));
  EXPECT_EQ(view.getColorArray("bbb"), (Flags{"0", "0", "0"}));
  view.setSearchStr("aa");
  EXPECT_EQ(view.getColorArray("aaa"), (Flags{"1", "1", "0"}));  // matches never overlap
  EXPECT_EQ(conv::MessageView::getLastMessageView().getColorArray("aaa"), std::nullopt);
}

TEST_F(MessagePreviewTest, OneLineKeepsWhatFitsAndColoursMatches) {
  auto& view = conv::MessageView::getMessageView();
  // Ten faces in 180 points: nine fit, the tenth and all after it do not.
  std::string faces;
  for (int i = 0; i < 10; ++i) faces += "[/wx]";
  auto line = view.lastRecord(faces + "tail");
  EXPECT_EQ(pieces(*line).size(), 9u);
  EXPECT_EQ(line->frame(), Rect(0, 0, 180, 20));
  EXPECT_EQ(pieces(*line)[8], (Piece{"@face_wx.png", 160, false}));

  // A text run that overflows drops its rest; the face after it finds no
  // 20 points left, which ends the line.
  const Font small = Font::systemFont(14);
  const auto& measurer = platform::ui::TextMeasurer::current();
  line = view.lastRecord(std::string(200, 'W') + "[/ok].");
  const auto placed = pieces(*line);
  ASSERT_FALSE(placed.empty());
  EXPECT_EQ(placed.back().what, "W");
  EXPECT_LE(line->frame().width(), 180);
  EXPECT_GT(line->frame().width() + measurer.sizeOfLine("W", small).width, 180);

  view.setSearchStr("B");
  EXPECT_EQ(pieces(*view.lastRecord("ab")),
            (std::vector<Piece>{{"a", 0, false},
                                {"b", measurer.sizeOfLine("a", small).width, true}}));
  EXPECT_EQ(view.lastRecord("")->frame(), Rect(0, 0, 0, 20));
  // With highlighting off nothing is red.
  for (const auto& p : pieces(*conv::MessageView::getLastMessageView().lastRecord("ab"))) EXPECT_FALSE(p.red);
}

TEST(InputTextView, ContentHeightCountsInsetsAndAnEmptyLastLine) {
  conv::InputTextView input(Rect(0, 0, 220, 36));
  input.font = Font::systemFont(14);
  input.textContainerInset = {8, 4, 8, 4};
  input.contentInset = {2, 3, 2, 3};
  const auto& measurer = platform::ui::TextMeasurer::current();
  // 220 - (4 + 4) - 2 x 5 - (3 + 3) = 196 points for the text.
  auto expected = [&](const std::string& text) {
    return std::ceil(measurer.boundingSize(text, input.font, platform::ui::Size{196, 0}).height) + 8 + 8 + 2 + 2;
  };
  input.setText("hello");
  EXPECT_EQ(conv::talkSessionUtil::measureHeightOfUITextView(input), expected("hello"));
  const double oneLine = conv::talkSessionUtil::measureHeightOfUITextView(input);
  input.setText("hello\n");
  EXPECT_EQ(conv::talkSessionUtil::measureHeightOfUITextView(input), expected("hello\n-"));
  EXPECT_GT(conv::talkSessionUtil::measureHeightOfUITextView(input), oneLine);
  input.setText(std::string(80, 'w'));  // wraps at 196 points
  EXPECT_EQ(conv::talkSessionUtil::measureHeightOfUITextView(input), expected(std::string(80, 'w')));
  EXPECT_GT(conv::talkSessionUtil::measureHeightOfUITextView(input), oneLine);
}

TEST(IrregularView, OutlineCutsEachCornerByTheRadius) {
  const std::vector<Point> box = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
  const Path rounded = conv::IrregularView::outlineOfPoints(box, 3);
  using K = PathElement::Kind;
  ASSERT_EQ(rounded.elements.size(), 10u);  // move, four curves and lines, close
  EXPECT_EQ(rounded.elements[0].kind, K::MoveTo);
  EXPECT_EQ(rounded.elements[0].to, (Point{17, 0}));
  // Around (20, 0): from 3 before the corner to 3 after it.
  EXPECT_EQ(rounded.elements[1].kind, K::QuadTo);
  EXPECT_EQ(rounded.elements[1].control1, (Point{20, 0}));
  EXPECT_EQ(rounded.elements[1].to, (Point{20, 3}));
  EXPECT_EQ(rounded.elements[2].to, (Point{20, 7}));
  // The last corner is P0, back to where the path began.
  EXPECT_EQ(rounded.elements[7].control1, (Point{0, 0}));
  EXPECT_EQ(rounded.elements[7].to, (Point{3, 0}));
  EXPECT_EQ(rounded.elements[8].to, (Point{17, 0}));

  // A slanted edge is cut by the radius along its own length.
  const Path tail = conv::IrregularView::outlineOfPoints({{0, 0}, {30, 40}, {0, 40}}, 5);
  EXPECT_NEAR(tail.elements[0].to.x, 27, 1e-9);
  EXPECT_NEAR(tail.elements[0].to.y, 36, 1e-9);

  // Radius 0 or less: the plain polygon.
  const Path sharp = conv::IrregularView::outlineOfPoints(box, 0);
  ASSERT_EQ(sharp.elements.size(), 6u);
  EXPECT_EQ(sharp.elements[2].to, (Point{20, 10}));
  EXPECT_EQ(sharp.elements[2].kind, K::LineTo);
}

TEST(IrregularView, TheMaskClipsThePictureAndNoPointsHideIt) {
  auto view = std::make_shared<conv::IrregularView>(Rect(0, 0, 40, 30));
  view->image = platform::ui::Image::filled(Color::white(), platform::ui::Size{80, 30});
  view->contentMode = platform::ui::ContentMode::ScaleAspectFit;
  EXPECT_TRUE(view->drawing().empty());  // unmasked: an image view like any other

  // The chat cell's own-message outline.
  view->setTrackPoints({{0, 0}, {33, 0}, {33, 15}, {40, 18}, {33, 21}, {33, 30}, {0, 30}});
  view->cornerRadius = 3;
  view->backgroundColor = Color::white();
  view->setMask();
  auto list = view->drawing();
  // The background shows inside the outline only.
  EXPECT_EQ(view->backgroundColor, Color::clear());
  ASSERT_EQ(list.count<platform::ui::draw::FillRect>(), 1u);
  EXPECT_TRUE(std::holds_alternative<platform::ui::draw::ClipPath>(list.commands.at(1)));
  const auto clips = list.all<platform::ui::draw::ClipPath>();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0]->path, *view->tempPath());
  const auto images = list.all<platform::ui::draw::DrawImage>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->rect, (Rect(0, 7.5, 40, 15)));  // aspect fit
  EXPECT_EQ(list.count<platform::ui::draw::DrawPath>(), 0u);  // no border

  // A border, applied twice, is stroked once.
  view->borderColor = Color::black();
  view->borderWidth = 1;
  view->setMask();
  view->setMask();
  EXPECT_EQ(view->drawing().count<platform::ui::draw::DrawPath>(), 1u);

  view->setTrackPoints({});
  view->setMask();
  EXPECT_TRUE(view->tempPath()->empty());
}

class RecordingChat : public conv::InputTextViewDelegate {
 public:
  void alertSendCopyPic(const platform::ui::ImagePtr& picture) override { offered.push_back(picture); }
  std::vector<platform::ui::ImagePtr> offered;
};

TEST(InputTextView, PastedPicturesAreOfferedAndCopyTakesTheWholeText) {
  auto& board = platform::ui::Pasteboard::generalPasteboard();
  RecordingChat chat;
  conv::InputTextView input(Rect(0, 0, 200, 36));
  input.delegate = &chat;
  input.setText("hello world");
  using A = conv::InputTextView::EditAction;

  // With a picture on the pasteboard paste is offered and hands it over.
  const auto picture = platform::ui::Image::filled(Color::white(), platform::ui::Size{4, 4});
  board.setImage(picture);
  EXPECT_TRUE(input.canPerformActionWithSender(A::Paste));
  input.paste();
  EXPECT_EQ(input.text(), "hello world");
  ASSERT_EQ(chat.offered.size(), 1u);
  EXPECT_EQ(chat.offered[0], picture);

  // Only text: paste inserts it at the caret, as a text view does.
  board.setString("!");
  input.selectedRange = platform::ui::TextRange{5, 0};
  EXPECT_TRUE(input.canPerformActionWithSender(A::Paste));
  input.paste();
  EXPECT_EQ(input.text(), "hello! world");
  EXPECT_EQ(chat.offered.size(), 1u);
  board.clear();
  EXPECT_FALSE(input.canPerformActionWithSender(A::Paste));

  // Copy of a part copies everything and clears the picture mark.
  input.setCopypic(true);
  input.selectedRange = platform::ui::TextRange{0, 2};
  EXPECT_TRUE(input.canPerformActionWithSender(A::Copy));
  input.copy();
  EXPECT_EQ(board.string(), "hello! world");
  EXPECT_FALSE(input.getCopypic());
  EXPECT_TRUE(input.canBecomeFirstResponder());
  board.clear();
}

}  // namespace
