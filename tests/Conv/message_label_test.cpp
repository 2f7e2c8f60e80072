// The message label: face tokens through runs, markup and the label's
// pictures; escaping of peer text; link taps through the window.
#include <any>
#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include <sstream>

#include "Conv/render/face_tokens.h"
#include "Conv/render/link_taps.h"
#include "Conv/render/message_markup.h"
#include "Conv/render/text_link_view.h"
#include "Conv/render/varn_attributed_label_ex.h"
#include "app/console.h"
#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/animated_image_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "render/pango_text_measurer.h"
#include "render/picture_support.h"
#include "support/screen_fixture.h"

namespace {

using conv::TextLinkView;
using conv::VarnAttributedLabel;
using conv::VarnAttributedLabelEx;
using platform::ui::Font;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::TextRange;

// The label's text as UTF-8, each inline box as "#".
std::string shown(VarnAttributedLabel& label) {
  std::u16string units = label.attributedText().units();
  for (auto& u : units) {
    if (u == platform::ui::AttributedString::kBoxCharacter) u = u'#';
  }
  return platform::ui::toUtf8(units);
}

std::vector<std::string> pictureNames(VarnAttributedLabel& label) {
  std::vector<std::string> names;
  for (const auto& v : label.subviews()) names.push_back(v->accessibilityLabel);
  return names;
}

class MessageLabelTest : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, conv::kOpenWebNotification, [this](const platform::Notification& n) {
          opened.push_back(std::any_cast<std::string>(n.object));
        });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::ui::Application::shared().reset();
    ScreenFixture::TearDown();
  }

  std::unique_ptr<VarnAttributedLabelEx> labelFor(const std::string& text, double width = 200) {
    auto ex = std::make_unique<VarnAttributedLabelEx>();
    ex->setFont(Font::systemFont(16));
    ex->text = text;
    ex->maxWidth = width;
    ex->updateUI();
    return ex;
  }

  // A link view on a screen, laid out at (10, 100).
  std::shared_ptr<TextLinkView> showLinkView(const std::string& text) {
    auto screen = std::make_shared<platform::ui::ViewController>();
    showRoot(screen);
    auto view = std::make_shared<TextLinkView>(Rect(10, 100, 0, 0));
    view->setTextWidth(200);
    view->setTextstr(text);
    view->updateShowContent();
    screen->view()->addSubview(view);
    settle();
    return view;
  }

  // The middle of the link's text in window coordinates.
  Point pointOnLink(TextLinkView& view, size_t link = 0) {
    auto& label = *view.labelEx()->label;
    EXPECT_GT(label.customLinks().size(), link);
    const TextRange range = label.customLinks().at(link).range;
    const auto rects = label.textFrame().rectsForRange(range);
    EXPECT_FALSE(rects.empty());
    const Rect r = rects.front().offsetBy(label.drawingRect().minX(), label.drawingRect().minY());
    return label.convertPointToView(Point{r.midX(), r.midY()}, nullptr);
  }

  std::vector<std::string> opened;
};

TEST_F(MessageLabelTest, EveryFaceCodeRoundTripsToItsPictureOnTheBaseline) {
  for (const auto code : conv::faceCodes()) {
    const std::string body = "a" + conv::faceToken(code) + "b";
    std::vector<std::string> runs;
    conv::MessageView::getMessageView().getImageRange(body, runs);
    ASSERT_EQ(runs.size(), 3u) << code;
    ASSERT_TRUE(conv::isFaceRun(runs[1]));
    EXPECT_EQ(conv::faceCodeOfRun(runs[1]), code);
    EXPECT_EQ(VarnAttributedLabelEx::componentsMatchedEmojiWithString(body),
              std::vector<std::string>{runs[1]});

    auto ex = labelFor(body);
    auto& label = *ex->label;
    EXPECT_EQ(shown(label), "a#b ") << code;
    ASSERT_EQ(label.images().size(), 1u) << code;
    EXPECT_EQ(label.images()[0].fileName, conv::facePictureName(code));
    EXPECT_EQ(label.images()[0].location, 1u);
    // Every picker face ships a picture; it covers its placeholder and
    // stands on the line's baseline.
    ASSERT_EQ(pictureNames(label), std::vector<std::string>{"face_" + std::string(code) + ".png"});
    ASSERT_EQ(label.imageInfoArr.size(), 1u);
    const Rect picture = label.subviews()[0]->frame();
    EXPECT_EQ(picture, label.imageInfoArr[0].viewRect);
    const auto& line = label.textFrame().lines().at(0);
    EXPECT_DOUBLE_EQ(picture.maxY(), line.baseline);
    EXPECT_DOUBLE_EQ(picture.width(), std::floor(VarnAttributedLabelEx::faceSizeForFont(Font::systemFont(16))));
  }
}

TEST_F(MessageLabelTest, TokensThatCannotNameAPictureStayText) {
  struct Case {
    std::string body;
    std::string shows;
    std::vector<std::string> images;
  };
  const std::vector<Case> cases = {
      {"[/a b]", "[/a b] ", {}},
      {"[/../x]", "[/../x] ", {}},
      {"[/中]x", "[/中]x ", {}},
      {"[/wx", "[/wx ", {}},
      {"a]b[/wx]c", "a]b#c ", {"face_wx.png"}},
      {"[/r_3]", "# ", {"rtx_face_3.gif"}},
      {"[/]", "# ", {"face_.png"}},
      {"[/wx][/wx]", "## ", {"face_wx.png", "face_wx.png"}},
  };
  for (const auto& c : cases) {
    auto ex = labelFor(c.body);
    EXPECT_EQ(shown(*ex->label), c.shows) << c.body;
    std::vector<std::string> names;
    for (const auto& image : ex->label->images()) names.push_back(image.fileName);
    EXPECT_EQ(names, c.images) << c.body;
  }
  // A face whose picture is not shipped keeps its square, empty.
  auto missing = labelFor("[/r_99]");
  EXPECT_EQ(missing->label->imageInfoArr.size(), 1u);
  EXPECT_TRUE(missing->label->subviews().empty());
  // A second update leaves one picture per face.
  auto twice = labelFor("[/wx]x[/ok]");
  twice->updateUI();
  EXPECT_EQ(pictureNames(*twice->label), (std::vector<std::string>{"face_wx.png", "face_ok.png"}));
}

// The older client's faces are animated GIFs: the face plays its frames on
// the screen, and the screen's picture shows the frame in front.
TEST_F(MessageLabelTest, GifFacesPlayTheirFramesOnTheScreen) {
  rendertest::ScopedMeasurer measurer{std::make_shared<render::PangoTextMeasurer>()};
  auto view = showLinkView("看 [/r_3] www.example.com");
  auto& label = *view->labelEx()->label;
  ASSERT_EQ(pictureNames(label), std::vector<std::string>{"rtx_face_3.gif"});
  auto face = std::dynamic_pointer_cast<platform::ui::AnimatedImageView>(label.subviews()[0]);
  ASSERT_TRUE(face);
  ASSERT_EQ(face->animation().frames.size(), 4u);
  EXPECT_EQ(face->animation().plays, 0);
  // The face's square on the screen, and the dark red of the open mouth,
  // which only the last frame shows.
  const Rect square = face->convertRectToView(face->bounds(), nullptr);
  const auto mouth = platform::ui::Color::rgb255(140, 26, 38);
  EXPECT_EQ(face->currentFrame(), 0u);
  EXPECT_EQ(rendertest::snap(window(), 2).count(square, mouth, 0.05), 0);
  // Each frame's time runs from the moment the one before it showed.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(600 + 300 + 120));
  EXPECT_EQ(face->currentFrame(), 3u);
  EXPECT_GT(rendertest::snap(window(), 2).count(square, mouth, 0.05), 10);
  platform::RunLoop::main().runFor(std::chrono::milliseconds(400));
  EXPECT_EQ(face->currentFrame(), 0u);
}

// Message text is filled and thinly outlined in dark gray: the parser's
// stroke survives the label's font and colour, and reaches the drawing.
TEST_F(MessageLabelTest, MessageTextKeepsTheThinDarkGrayOutline) {
  auto ex = labelFor("ab[/wx]cd www.example.com");
  ex->setTextColor(platform::ui::Color::white());
  ex->updateUI();
  auto& label = *ex->label;
  const auto text = label.attributedText();
  for (size_t i : {size_t{0}, text.length() - 3}) {
    EXPECT_EQ(text.attributesAt(i).strokeWidth, -1) << i;
    EXPECT_EQ(text.attributesAt(i).strokeColor, platform::ui::Color::darkGray()) << i;
  }
  label.setNeedsDisplay();
  size_t outlined = 0;
  for (const auto& command : label.drawing().commands) {
    if (const auto* t = std::get_if<platform::ui::draw::DrawText>(&command)) {
      for (const auto& f : t->fragments) {
        EXPECT_EQ(f.strokeWidth, -1) << f.text;
        EXPECT_EQ(f.strokeColor, platform::ui::Color::darkGray()) << f.text;
        if (f.link.empty()) {
          EXPECT_EQ(f.color, platform::ui::Color::white()) << f.text;
        }
        ++outlined;
      }
    }
  }
  EXPECT_GT(outlined, 0u);
}

// On the screen the outline shows as dark gray around the letters: white
// text on a white page leaves nothing but the outline, in a neutral gray
// as dark as the parser's colour where it covers whole pixels.
TEST_F(MessageLabelTest, TheOutlineIsDrawnInDarkGrayAroundTheLetters) {
  rendertest::ScopedMeasurer measurer{std::make_shared<render::PangoTextMeasurer>()};
  auto screen = std::make_shared<platform::ui::ViewController>();
  screen->view()->backgroundColor = platform::ui::Color::white();
  showRoot(screen);
  // Large letters, so that the outline of a hundredth of the point size
  // covers whole pixels.
  auto ex = labelFor("HIM", 300);
  ex->setFont(Font::boldSystemFont(80));
  ex->setTextColor(platform::ui::Color::white());
  ex->updateUI();
  ex->setFrameOrigin(Point{10, 100});
  screen->view()->addSubview(ex->view());
  settle();
  const Rect area = ex->view()->convertRectToView(ex->view()->bounds(), nullptr);
  ASSERT_GT(area.width(), 100);
  const auto gray = platform::ui::Color::darkGray();
  auto outline = [&](const rendertest::Picture& p, int& neutral, int& coloured) {
    neutral = coloured = 0;
    for (double y = area.minY(); y < area.maxY(); y += 0.25) {
      for (double x = area.minX(); x < area.maxX(); x += 0.25) {
        const auto c = p.at(x, y);
        if (rendertest::distance(c, platform::ui::Color::white()) < 0.05) continue;
        const bool isNeutral = std::abs(c.red - c.green) < 0.03 && std::abs(c.green - c.blue) < 0.03;
        (isNeutral ? neutral : coloured)++;
      }
    }
  };
  const rendertest::Picture drawn = rendertest::snap(window(), 4);
  int neutral = 0, coloured = 0;
  outline(drawn, neutral, coloured);
  EXPECT_GT(neutral, 200);
  EXPECT_EQ(coloured, 0);
  EXPECT_GT(drawn.count(area, gray, 0.08), 20);
  // Without the stroke the white letters vanish into the page.
  auto plain = ex->label->attributedText();
  plain.setStroke(0, std::nullopt, plain.all());
  ex->label->setAttributedText(plain);
  settle();
  outline(rendertest::snap(window(), 4), neutral, coloured);
  EXPECT_EQ(neutral + coloured, 0);
}

TEST_F(MessageLabelTest, PeerTextShowsAsTypedAndNeverBecomesMarkup) {
  for (const std::string typed :
       {"<img src='face_wx.png' width='9' height='9'>", "&lt;b&gt;", "a<b>c&d", "&amp",
        "<font color='red'>x"}) {
    auto ex = labelFor(typed, 1000);
    EXPECT_EQ(shown(*ex->label), typed + " ") << typed;
    EXPECT_TRUE(ex->label->images().empty()) << typed;
    EXPECT_EQ(ex->label->attributedText().colorAt(0), platform::ui::Color::black()) << typed;
  }
}

TEST_F(MessageLabelTest, LinksBecomeCustomLinksInTextOrder) {
  auto ex = labelFor("[/wx]www.a.com and www.a.com, 13800138000");
  const auto& links = ex->label->customLinks();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].range, (TextRange{1, 9}));  // after the face's placeholder
  EXPECT_EQ(links[1].range, (TextRange{15, 9}));
  EXPECT_EQ(links[2].url, "13800138000");
  EXPECT_EQ(links[2].kind, platform::ui::TextCheckingResult::Kind::PhoneNumber);
  // Coloured, not underlined; the text around them keeps its colour.
  const auto coloured = ex->label->attributedTextWithLinks();
  ASSERT_TRUE(coloured);
  EXPECT_EQ(coloured->colorAt(1), ex->label->linkColor());
  EXPECT_EQ(coloured->attributesAt(1).underline, 0);
  EXPECT_EQ(coloured->colorAt(11), platform::ui::Color::black());
  // A new text drops the old links.
  ex->label->setAttributedText(platform::ui::AttributedString("plain"));
  EXPECT_TRUE(ex->label->customLinks().empty());
}

TEST_F(MessageLabelTest, WrappedSizesOfTextWithFaces) {
  const Font font = Font::systemFont(16);
  auto m = platform::ui::TextMeasurer::current();
  const double line = m.lineHeight(font);
  const double face = std::floor(VarnAttributedLabelEx::faceSizeForFont(font));
  const double faceLine = std::max(face, m.ascent(font)) + m.descent(font);
  // Lines of text, of text with a face (taller: the face stands on the
  // baseline), and of faces alone (nothing below the baseline).
  struct Case {
    std::string text;
    int plainLines;
    int faceLines;
    int faceOnlyLines;
  };
  std::string faces;
  for (int i = 0; i < 12; ++i) faces += "[/wx]";
  const std::vector<Case> cases = {
      {"short", 1, 0, 0},
      {"[/wx] short", 0, 1, 0},
      {"一二三四五六七八九十一二三四五六七八九十", 2, 0, 0},
      {"first\nsecond [/wx]\nthird", 2, 1, 0},
      {faces, 0, 0, 2},
  };
  for (const auto& c : cases) {
    auto ex = labelFor(c.text, 200);
    const Size size = ex->label->frame().size;
    const int lines = c.plainLines + c.faceLines + c.faceOnlyLines;
    const double height = c.plainLines * line + c.faceLines * faceLine + c.faceOnlyLines * face +
                          (lines - 1) * conv::kLabelLineSpacingPoints;
    EXPECT_EQ(size.height, std::floor(height + 1)) << c.text;
    EXPECT_LE(size.width, 201) << c.text;
    EXPECT_EQ(ex->label->frame().origin, (Point{0, 0}));
    EXPECT_EQ(VarnAttributedLabelEx::heightWithTextFontMaxWidth(c.text, font, 200).width,
              size.width)
        << c.text;
  }
  // A row is sized as the link view lays its text out.
  for (const auto& c : cases) {
    TextLinkView view;
    view.setTextWidth(200);
    view.setTextstr(c.text);
    EXPECT_EQ(TextLinkView::sizeOfText(c.text, 200), view.getViewSize()) << c.text;
  }
  // A text without faces takes the plain road to its size; it must end
  // where the markup road does, whatever the text holds.
  const std::vector<std::string> plain = {
      "www.example.com/a?b=1&c=2 then words that wrap past the width of the row",
      "a & b < c > d &lt; &amp;",
      "two  spaces,\ttab and trailing newline\n",
      "line\n\nblank line between",
      " leading space",
      "电话 13800138000 或 http://例子.中国/路径",
      "<b>not markup</b> [/ not a face",
      "好的，明天上午十点在三楼会议室见。（会议室）《报告》请带上笔记本电脑和充电器",
      "windows\r\nline ends\r\n\r\n",
      "averyveryveryverylongwordwithoutanyspacethatmustbreakinsideitselfsomewhere",
      "\n",
      "",
      "emoji 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀",
  };
  for (const auto& text : plain) {
    // (An empty text is no row's: the markup road gives it one line.)
    for (double width : {200.0, 60.0}) {
      if (text.empty()) continue;
      EXPECT_EQ(TextLinkView::sizeOfText(text, width), TextLinkView::sizeOfTextThroughMarkup(text, width))
          << text << " at " << width;
    }
    // And where the label's own layout of the text in its font ends.
    if (text.find("[/") != std::string::npos) continue;
    for (double width : {200.0, 60.0, 1.0, 1e7}) {
      platform::ui::AttributedString laid(text);
      conv::setFont(laid, Font::systemFont(16));
      conv::setTextAlignmentLineBreakMode(laid, platform::ui::TextAlignment::Left,
                                          platform::ui::LineBreakMode::WordWrap);
      EXPECT_EQ(TextLinkView::sizeOfText(text, width),
                conv::sizeConstrainedToSize(laid, Size{width, std::numeric_limits<float>::max()}))
          << text << " at " << width;
    }
  }
  auto placed = labelFor("x");
  placed->setFrameOrigin(Point{5, 7});
  EXPECT_EQ(placed->label->frame().origin, (Point{5, 7}));
}

TEST_F(MessageLabelTest, TappedLinksOpenOnlyAsWebPagesOrCalls) {
  struct Case {
    std::string text;
    std::vector<std::string> opens;
    std::string dials;
  };
  const std::vector<Case> cases = {
      {"see www.example.com now", {"http://www.example.com"}, ""},
      {"看 HTTPS://a.example.com/x", {"HTTPS://a.example.com/x"}, ""},
      {"http://a.example.com/?q=1", {"http://a.example.com/?q=1"}, ""},
      {"ftp://files.example.com/a", {}, ""},
      {"mail a@b.com", {}, ""},
      {"call 138-0013-8000 now", {}, "tel:13800138000"},
  };
  for (const auto& c : cases) {
    opened.clear();
    auto view = showLinkView(c.text);
    ASSERT_TRUE(window().tap(pointOnLink(*view))) << c.text;
    EXPECT_EQ(opened, c.opens) << c.text;
    const auto* dialler = view->callPhoneWebVw();
    EXPECT_EQ(dialler ? dialler->url() : "", c.dials) << c.text;
    advance(std::chrono::seconds(1));
  }
  // Nothing the label shows leaves the application but the call, which
  // the hidden web view hands to the system.
  EXPECT_EQ(platform::ui::Application::shared().openedURLs(), std::vector<std::string>{"tel:13800138000"});
}

TEST_F(MessageLabelTest, TouchesFollowTheLinkTheyStartedOn) {
  auto view = showLinkView("go www.example.com or www.example.org now");
  const Point first = pointOnLink(*view, 0);
  const Point second = pointOnLink(*view, 1);

  // Ending off the link but within 10 points of the start still follows.
  window().touchDown(first);
  EXPECT_TRUE(view->labelEx()->label->activeLink());
  window().touchUp(Point{first.x, first.y + 8});
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.example.com"});
  // The highlight stays a moment after the finger lifts.
  advance(std::chrono::milliseconds(299));
  EXPECT_TRUE(view->labelEx()->label->activeLink());
  advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(view->labelEx()->label->activeLink());

  // Moving far to another link follows nothing.
  opened.clear();
  window().touchDown(first);
  window().touchMove(second);
  window().touchUp(second);
  EXPECT_TRUE(opened.empty());
  advance(std::chrono::seconds(1));

  // A touch off every link is not the label's: it passes to what is below.
  auto& label = *view->labelEx()->label;
  const auto& top = label.textFrame().lines().at(0).frame;
  const Point blank = label.convertPointToView(Point{top.minX() + 2, top.midY()}, nullptr);  // "go"
  EXPECT_NE(window().hitTest(blank), &label);
  EXPECT_EQ(window().hitTest(first), &label);
  EXPECT_TRUE(opened.empty());
}

TEST_F(MessageLabelTest, ThePressedLinkIsFilledBehindItsText) {
  auto view = showLinkView("go www.example.com now");
  auto& label = *view->labelEx()->label;
  const auto idle = label.drawing();
  window().touchDown(pointOnLink(*view, 0));
  ASSERT_TRUE(label.activeLink());
  const auto pressed = label.drawing();
  // One plain rectangle per line of the link, square-cornered.
  EXPECT_EQ(pressed.count<platform::ui::draw::FillRect>(), idle.count<platform::ui::draw::FillRect>() + 1);
  EXPECT_EQ(pressed.count<platform::ui::draw::RoundedRect>(), 0u);
  window().touchUp(pointOnLink(*view, 0));
  advance(std::chrono::seconds(1));
}

TEST_F(MessageLabelTest, LinkHitAreaReachesFivePointsAroundALine) {
  auto ex = labelFor("www.example.com");
  auto& label = *ex->label;
  const auto& line = label.textFrame().lines().at(0);
  EXPECT_TRUE(label.linkAtPoint(Point{10, line.frame.minY() - 4}));
  EXPECT_FALSE(label.linkAtPoint(Point{10, line.frame.minY() - 6}));
  EXPECT_FALSE(label.linkAtPoint(Point{line.frame.maxX() + 20, line.frame.midY()}));
}

TEST_F(MessageLabelTest, TheLabelAloneOpensOnlyHttpAndHttps) {
  auto screen = std::make_shared<platform::ui::ViewController>();
  showRoot(screen);
  auto label = std::make_shared<VarnAttributedLabel>(Rect(0, 100, 300, 40));
  label->setAutomaticallyAddLinksForType(0);
  label->setText("ftp://a.example.com www.b.com");
  label->addCustomLinkInRange("ftp://a.example.com", TextRange{0, 19});
  label->addCustomLinkInRange("www.b.com", TextRange{20, 9});
  label->addCustomLinkInRange("javascript:x", TextRange{40, 3});  // beyond the text: skipped
  screen->view()->addSubview(label);
  settle();
  for (size_t i = 0; i < 2; ++i) {
    const Rect r = label->textFrame().rectsForRange(label->customLinks()[i].range).at(0);
    window().tap(label->convertPointToView(Point{r.midX(), r.midY()}, nullptr));
    advance(std::chrono::seconds(1));
  }
  EXPECT_EQ(platform::ui::Application::shared().openedURLs(),
            std::vector<std::string>{"http://www.b.com"});
}

TEST_F(MessageLabelTest, TheConsoleNumbersLinksAndTapsThem) {
  auto view = showLinkView("see www.example.com [/wx] or 13800138000");
  std::ostringstream out;
  app::Console console(window(), out);
  const std::string screen = console.render();
  EXPECT_NE(screen.find("[1] www.example.com"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[img: face_wx.png]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[2] 13800138000"), std::string::npos) << screen;
  EXPECT_TRUE(console.execute("tap 1"));
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.example.com"});
  console.execute("tap 2");
  ASSERT_NE(view->callPhoneWebVw(), nullptr);
  EXPECT_EQ(view->callPhoneWebVw()->url(), "tel:13800138000");
  advance(std::chrono::seconds(1));
}

TEST_F(MessageLabelTest, PlainTextAndTheDrawingArea) {
  VarnAttributedLabel label(Rect(0, 0, 200, 100));
  label.setFont(Font::systemFont(16));
  label.setText("  one\r\ntwo \n");
  EXPECT_EQ(label.text, "one\ntwo");
  const double needed = platform::ui::TextLayout(label.attributedText(), Size{200, 0}).size().height;
  struct Case {
    double height;
    double grows;
  };
  // The area grows below the label to hold all the text, and 10 more.
  for (const Case c : {Case{needed - 25.5, 26 + 10}, Case{100, 10}}) {
    label.setFrame(Rect(0, 0, 200, c.height));
    label.setExtendBottomToFit(true);
    label.textFrame();
    EXPECT_DOUBLE_EQ(label.drawingRect().height(), c.height + c.grows) << c.height;
    EXPECT_EQ(label.textFrame().lines().size(), 2u);
  }
  label.setExtendBottomToFit(false);
  label.setCenterVertically(true);
  label.textFrame();
  EXPECT_DOUBLE_EQ(label.drawingRect().minY(), (100 - needed) / 2);
}

}  // namespace
