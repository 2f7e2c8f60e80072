#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_fixture.h"
#include "platform/ui/utf16.h"
#include "render/fonts.h"
#include "render/graphics_library.h"
#include "render/pango_text_measurer.h"
#include "render/picture_support.h"

using namespace platform::ui;
using rendertest::Picture;

TEST(PangoTextMeasurer, MeasuresWithTheFontItDrawsWith) {
  render::PangoTextMeasurer m;
  Font f = Font::systemFont(20);
  // Ideographs are one em; Latin letters keep their own widths.
  EXPECT_NEAR(m.advance(u'中', f), 20, 0.5);
  EXPECT_GT(m.advance(u'W', f), m.advance(u'i', f));
  EXPECT_NEAR(m.advance(u'W', Font::systemFont(40)), 2 * m.advance(u'W', f), 1e-6);
  EXPECT_EQ(m.advance(u'\n', f), 0);
  EXPECT_GT(m.lineHeight(f), 20);
  EXPECT_LT(m.lineHeight(f), 32);
  // The layer's line breaking runs on these advances.
  auto lines = m.layout(u"文泉驿微米黑 covers both scripts", f, 120, LineBreakMode::WordWrap);
  ASSERT_GT(lines.size(), 1u);
  for (const auto& l : lines) EXPECT_LE(l.width, 120 + 1e-9);
}

// The advances the measurer reads from the fonts' metrics are the widths
// pango lays each character out with when it draws: Latin, digits, CJK,
// full-width punctuation, and characters the main font lacks, which come
// from a fallback font.
TEST(PangoTextMeasurer, EachAdvanceIsTheWidthTheDrawingLaysOut) {
  render::PangoTextMeasurer m;
  PangoContext* context = pango_font_map_create_context(render::sharedFontMap());
  render::configureContext(context);
  PangoLayout* layout = pango_layout_new(context);
  PangoAttrList* attrs = render::newTextAttributes();
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  for (bool bold : {false, true}) {
    const Font f = bold ? Font::boldSystemFont(17) : Font::systemFont(17);
    render::FontDescription d = render::fontDescription(f);
    pango_layout_set_font_description(layout, d.get());
    for (char16_t c : std::u16string(u"AWim.,0 9中文泉，。、：“”—…éß→★ÅЖλ한")) {
      const std::string utf8 = toUtf8(std::u16string(1, c));
      pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
      PangoRectangle logical;
      pango_layout_get_extents(layout, nullptr, &logical);
      EXPECT_NEAR(m.advance(c, f), static_cast<double>(logical.width) / PANGO_SCALE, 0.02)
          << utf8 << (bold ? " bold" : "");
    }
  }
  g_object_unref(layout);
  g_object_unref(context);
}

// The drawing libraries load on the first call; a function they lack is a
// broken installation, said plainly before the program ends.
TEST(GraphicsLibraries, LoadOnTheFirstCallAndAMissingFunctionIsNamed) {
  std::string error;
  ASSERT_TRUE(render::graphicsLibraries().loaded(&error)) << error;
  EXPECT_NE(render::graphicsLibraries().function("pango_layout_new"), nullptr);
  EXPECT_DEATH(render::graphicsLibraries().function("cairo_no_such_function"), "graphics libraries have no cairo_no_such_function");
}

namespace {

class TextPictures : public UiTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (GetParam()) measurer_ = std::make_unique<rendertest::ScopedMeasurer>(std::make_shared<render::PangoTextMeasurer>());
    root_ = std::make_shared<ViewController>();
    root_->view()->backgroundColor = Color::white();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    root_.reset();
    measurer_.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<rendertest::ScopedMeasurer> measurer_;
  std::shared_ptr<ViewController> root_;
};

// Each line the measurer laid out is drawn in its own band, as wide as the
// measurer said and no wider, with either measurer installed.
TEST_P(TextPictures, LabelsDrawTheLinesTheMeasurerLaidOut) {
  auto label = std::make_shared<Label>(Rect(20, 60, 200, 0));
  label->text = "文泉驿微米黑覆盖中文和拉丁字母, and Latin words wrap at their spaces 一行排不下就换行";
  label->numberOfLines = 0;
  label->font = Font::systemFont(16);
  label->textColor = Color::black();
  Size s = label->sizeThatFits(Size{200, 0});
  label->setFrame(Rect(20, 60, 200, s.height));
  root_->view()->addSubview(label);

  auto lines = label->visibleLines();
  ASSERT_GE(lines.size(), 3u);
  double lh = TextMeasurer::current().lineHeight(label->font);
  Picture p = rendertest::snap(*window_, 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    double top = 60 + lh * static_cast<double>(i);
    const double w = lines[i].width;
    // Ink in the band up to the line's end, none past it but a glyph's
    // overhang (in the middle of the band, which the neighbouring lines'
    // glyphs do not reach).
    EXPECT_GT(p.ink(Rect(20, top, w, lh), Color::white()), 30) << i;
    EXPECT_GT(p.ink(Rect(20 + w - 8, top, 8, lh), Color::white()), 0) << i;
    EXPECT_EQ(p.ink(Rect(20 + w + 2.5, top + lh / 4, 200 - w - 2.5, lh / 2), Color::white()), 0)
        << i << ": " << toUtf8(lines[i].shown);
  }
  // Nothing below the last line.
  EXPECT_EQ(p.ink(Rect(0, 60 + lh * static_cast<double>(lines.size()) + 1, 320, 100), Color::white()), 0);
}

TEST_P(TextPictures, AlignmentAndTruncationFollowTheLayout) {
  auto centred = std::make_shared<Label>(Rect(0, 60, 320, 30));
  centred->text = "居中";
  centred->textAlignment = TextAlignment::Center;
  auto right = std::make_shared<Label>(Rect(0, 100, 320, 30));
  right->text = "靠右";
  right->textAlignment = TextAlignment::Right;
  auto cut = std::make_shared<Label>(Rect(0, 140, 100, 30));
  cut->text = "这一行太长了放不下所以最后是省略号";
  for (auto& l : {centred, right, cut}) root_->view()->addSubview(l);
  Picture p = rendertest::snap(*window_);
  EXPECT_EQ(p.ink(Rect(0, 60, 120, 30), Color::white()), 0);
  EXPECT_GT(p.ink(Rect(140, 60, 40, 30), Color::white()), 10);
  EXPECT_EQ(p.ink(Rect(0, 100, 250, 30), Color::white()), 0);
  EXPECT_GT(p.ink(Rect(280, 100, 40, 30), Color::white()), 10);
  EXPECT_EQ(p.ink(Rect(100, 140, 220, 30), Color::white()), 0);
  ASSERT_EQ(cut->visibleLines().size(), 1u);
  EXPECT_EQ(cut->visibleLines()[0].shown.back(), u'…');
}

INSTANTIATE_TEST_SUITE_P(Measurers, TextPictures, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pango" : "Metric"; });

}  // namespace

namespace {

// Outlined text: a negative width outlines the filled letters, a positive
// one leaves them hollow; the width is a share of the point size.
TEST_F(UiTest, StrokedTextIsOutlinedAndHollowWhenTheWidthIsPositive) {
  rendertest::ScopedMeasurer measurer{std::make_shared<render::PangoTextMeasurer>()};
  auto root = std::make_shared<ViewController>();
  root->view()->backgroundColor = Color::white();
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  struct Case {
    double width;
    std::optional<Color> color;
  };
  const std::vector<Case> cases = {{0, rendertest::kBlue}, {-5, rendertest::kBlue}, {5, rendertest::kBlue},
                                   {-5, std::nullopt}};
  for (size_t i = 0; i < cases.size(); ++i) {
    AttributedString s("HIM", TextAttributes{});
    s.setStroke(cases[i].width, cases[i].color, s.all());
    auto label = std::make_shared<Label>(Rect(10, 40 + 100.0 * static_cast<double>(i), 200, 80));
    label->font = Font::boldSystemFont(40);
    label->textColor = rendertest::kRed;
    label->attributedText = s;
    root->view()->addSubview(label);
  }
  Picture p = rendertest::snap(*window_, 2);
  auto band = [](size_t i) { return Rect(10, 40 + 100.0 * static_cast<double>(i), 200, 80); };
  const int red = p.count(band(0), rendertest::kRed);
  ASSERT_GT(red, 500);
  EXPECT_EQ(p.count(band(0), rendertest::kBlue), 0);
  // Filled and outlined: the letters' cores stay red inside the blue.
  EXPECT_GT(p.count(band(1), rendertest::kBlue), 300);
  EXPECT_GT(p.count(band(1), rendertest::kRed), red / 5);
  // Hollow: the outline alone.
  EXPECT_GT(p.count(band(2), rendertest::kBlue), 300);
  EXPECT_EQ(p.count(band(2), rendertest::kRed), 0);
  // Without a colour of its own the outline is the text's: thicker letters.
  EXPECT_GT(p.count(band(3), rendertest::kRed), red * 1.2);
}

}  // namespace

namespace {

// The columns holding ink in the rows of `band`, leftmost and rightmost
// (in pixels), or {-1, -1} when the rows are blank.
std::pair<int, int> inkColumns(const Picture& p, Rect band) {
  int left = -1, right = -1;
  for (int y = static_cast<int>(band.minY() * p.scale); y < static_cast<int>(band.maxY() * p.scale); ++y) {
    for (int x = static_cast<int>(band.minX() * p.scale); x < static_cast<int>(band.maxX() * p.scale); ++x) {
      if (rendertest::distance(p.image->pixelAt(x, y), Color::white()) < 0.5) continue;
      if (left < 0 || x < left) left = x;
      right = std::max(right, x);
    }
  }
  return {left, right};
}

class SlantAndKerning : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = std::make_shared<ViewController>();
    root_->view()->backgroundColor = Color::white();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  std::shared_ptr<Label> label(Rect frame, const AttributedString& text) {
    auto l = std::make_shared<Label>(frame);
    l->textColor = Color::black();
    l->attributedText = text;
    root_->view()->addSubview(l);
    return l;
  }
  rendertest::ScopedMeasurer measurer_{std::make_shared<render::PangoTextMeasurer>()};
  std::shared_ptr<ViewController> root_;
};

// An upright bar keeps its columns from top to bottom; the oblique one
// leans right: its top stands right of its foot.
TEST_F(SlantAndKerning, AnItalicGlyphLeansRightAboutItsBaseline) {
  for (bool italic : {false, true}) {
    AttributedString s("l", TextAttributes{});
    Font f = Font::systemFont(60);
    f.italic = italic;
    s.setFont(f, s.all());
    label(Rect(20, 100 + (italic ? 120 : 0), 100, 100), s);
  }
  Picture p = rendertest::snap(*window_, 2);
  auto lean = [&](double top) {
    // The glyph's upper and lower thirds within its label.
    const auto high = inkColumns(p, Rect(20, top + 25, 100, 15));
    const auto low = inkColumns(p, Rect(20, top + 60, 100, 15));
    EXPECT_GE(high.first, 0);
    EXPECT_GE(low.first, 0);
    return (high.first + high.second) / 2.0 - (low.first + low.second) / 2.0;
  };
  EXPECT_LT(std::abs(lean(100)), 2.5);
  EXPECT_GT(lean(220), 8);  // about 0.2 of 35 points of height, in pixels at scale 2
}

// Kerned text stands as wide as the layout measured it: the characters
// are drawn apart, not packed at the left of a wider box.
TEST_F(SlantAndKerning, KernedTextIsDrawnAsWideAsItIsMeasured) {
  std::vector<double> widths;
  for (double kern : {0.0, 12.0}) {
    AttributedString s("IIII", TextAttributes{});
    s.setFont(Font::systemFont(30), s.all());
    s.modify(s.all(), [kern](TextAttributes& a) { a.kern = kern; });
    const double measured = TextLayout(s, Size{0, 0}).size().width;
    widths.push_back(measured);

    label(Rect(10, 100 + kern * 10, 300, 50), s);
  }
  EXPECT_NEAR(widths[1] - widths[0], 4 * 12, 0.01);  // after every character
  Picture p = rendertest::snap(*window_, 2);
  const auto plain = inkColumns(p, Rect(10, 100, 300, 50));
  const auto kerned = inkColumns(p, Rect(10, 220, 300, 50));
  ASSERT_GE(plain.first, 0);
  ASSERT_GE(kerned.first, 0);
  // Three gaps of 12 points lie between the first and the last glyph.
  EXPECT_NEAR((kerned.second - kerned.first) - (plain.second - plain.first), 3 * 12 * 2, 3);
}

}  // namespace
