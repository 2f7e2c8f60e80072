// Labels and text views sized to their text, the strike-through line and
// the suffix icon after a label's text.
#include "Utils/label_helpers.h"

#include <gtest/gtest.h>

#include "platform/ui/display_list.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_measurer.h"

namespace {

using platform::ui::Rect;
namespace lh = label_helpers;

// Expected widths come from the current text measurer instead of fixed numbers, so the tests hold
// whatever its font metrics are.
double lineWidth(const std::string& text, const platform::ui::Font& font) {
  return platform::ui::TextMeasurer::current().sizeOfLine(text, font).width;
}

TEST(LabelHelpers, WidthsAndHeightsFollowTheText) {
  platform::ui::Label label(Rect(0, 0, 50, 20));
  label.text = "这是一段比较长的任务标题文字";
  const double wide = lineWidth(label.text, label.font);
  // The cap of 100 below proves something only if the text is wider than that by itself.
  ASSERT_GT(wide, 100);
  lh::widthFitsMaxWidth(label, 100);
  EXPECT_EQ(label.frame().size.width, 100);
  // Ten points more than the text needs, so the minimum decides the width and not the text.
  lh::widthFitsMinWidth(label, wide + 10);
  EXPECT_EQ(label.frame().size.width, wide + 10);
  label.numberOfLines = 2;
  label.setFrame(Rect(0, 0, 77, 20));
  lh::widthToFit(label);
  EXPECT_EQ(label.frame().size.width, 77);  // only one-line labels

  // Zero lines means no limit, so the text wraps within the 77 points left from above. The height
  // is rounded up to whole points, which is why it equals its own ceiling.
  label.numberOfLines = 0;
  lh::heightToFit(label);
  EXPECT_EQ(label.frame().size.height, std::ceil(label.frame().size.height));
  EXPECT_GT(label.frame().size.height, platform::ui::TextMeasurer::current().lineHeight(label.font));  // wraps
  // The cap wins even when it is less than one line needs.
  lh::heightFitsMaxHeight(label, 10);
  EXPECT_EQ(label.frame().size.height, 10);
  label.text.clear();
  // A label without text shrinks to nothing instead of keeping one line's height. The empty text
  // view further down differs: it keeps 16 points.
  lh::heightToFit(label);
  EXPECT_EQ(label.frame().size.height, 0);

  platform::ui::Label tall(Rect(5, 5, 200, 100));
  tall.text = "短";
  lh::autoFitsInWidth(tall);
  EXPECT_LT(tall.frame().size.height, 100);
  EXPECT_EQ(tall.frame().origin, (platform::ui::Point{5, 5}));

  platform::ui::TextView empty(Rect(0, 0, 200, 50));
  lh::heightToFit(empty);
  EXPECT_EQ(empty.frame().size.height, 16);
  lh::heightFitsMinHeight(empty, 30);
  EXPECT_EQ(empty.frame().size.height, 30);
}

TEST(LabelHelpers, StrikethroughAndSuffixIcon) {
  platform::ui::Label price(Rect(0, 0, 100, 20));
  price.textColor = platform::ui::Color::gray();
  lh::setStrikethroughEnable(price, true);
  // The line is an ordinary subview known only by its tag, so it is looked up by that.
  const platform::ui::View* line = nullptr;
  for (const auto& v : price.subviews()) {
    if (v->tag == lh::kStrikethroughTag) line = v.get();
  }
  ASSERT_TRUE(line);
  // In a label of 100 by 20 the line is inset one point on either side, 100 - 2 = 98 wide, and
  // starts at half the height.
  EXPECT_EQ(line->frame(), Rect(1, 10, 98, 1));
  EXPECT_EQ(line->backgroundColor, platform::ui::Color::gray());
  EXPECT_TRUE(lh::isStrikethroughEnable(price));
  lh::setStrikethroughEnable(price, false);
  EXPECT_FALSE(lh::isStrikethroughEnable(price));
  lh::setStrikethroughEnable(price, true);
  EXPECT_TRUE(lh::isStrikethroughEnable(price));
  // Off and on again must leave a single line, not one for each time it was enabled.
  EXPECT_EQ(price.subviews().size(), 1u);

  platform::ui::Label name(Rect(0, 0, 10, 30));
  name.text = std::string(60, 'W');
  auto icon = std::make_shared<platform::ui::View>(Rect(0, 0, 12, 12));
  // A maximum of 0 stands for 320. Sixty wide letters need more than that, so the label stops at
  // 320 and the icon starts at 320 + 4 = 324.
  lh::sizeToIcon(name, icon, 0, 4);
  EXPECT_EQ(name.frame().size.width, 320);
  EXPECT_EQ(icon->frame().origin.x, 324);
  EXPECT_EQ(icon->center().y, name.frame().size.height / 2);
  EXPECT_EQ(icon->superview(), &name);
  // The icon is a subview lying beyond the label's right edge, so clipping would hide it.
  EXPECT_FALSE(name.clipsToBounds);

  // The kept values: each setter lays the label out again with all of them.
  auto kept = std::make_shared<platform::ui::Label>(Rect(0, 0, 10, 30));
  kept->text = std::string(60, 'W');
  EXPECT_EQ(lh::suffixView(*kept), nullptr);
  EXPECT_EQ(lh::maxWidth(*kept), 0);
  auto mark = std::make_shared<platform::ui::View>(Rect(0, 0, 12, 12));
  lh::setSuffixSpace(*kept, 6);  // the layout replaces a maxWidth of 0 by 320
  EXPECT_EQ(lh::maxWidth(*kept), 320);
  lh::setSuffixView(*kept, mark);
  EXPECT_EQ(mark->frame().origin.x, 326);
  EXPECT_EQ(mark->superview(), kept.get());
  // The space and the view set earlier are used again: the label shrinks to 200 and the mark
  // follows to 200 + 6 = 206.
  lh::setMaxWidth(*kept, 200);
  EXPECT_EQ(kept->frame().size.width, 200);
  EXPECT_EQ(mark->frame().origin.x, 206);
  EXPECT_EQ(lh::suffixView(*kept), mark);
  EXPECT_EQ(lh::suffixSpace(*kept), 6);

  // A label that no shared owner holds keeps its values all the same.
  platform::ui::Label plain(Rect(0, 0, 10, 30));
  plain.text = std::string(60, 'W');
  auto plainMark = std::make_shared<platform::ui::View>(Rect(0, 0, 12, 12));
  lh::setSuffixSpace(plain, 4);
  lh::setSuffixView(plain, plainMark);
  lh::setMaxWidth(plain, 150);
  EXPECT_EQ(lh::suffixView(plain), plainMark);
  EXPECT_EQ(lh::suffixSpace(plain), 4);
  EXPECT_EQ(lh::maxWidth(plain), 150);
  EXPECT_EQ(plainMark->frame().origin.x, 154);

  LineSpaceLabel spaced;
  EXPECT_EQ(spaced.charSpace(), 2);
  EXPECT_EQ(spaced.lineSpace(), 5);
  // The fraction is cut off towards zero, not rounded: 2.7 gives 2, and in the cases of the next
  // test -1.5 gives -1.
  spaced.setCharSpace(2.7f);
  EXPECT_EQ(spaced.kerning(), 2);
}

TEST(LineSpaceLabel, DrawsKernedSpacedTextFromTheTopInItsAlignment) {
  const platform::ui::Font font = platform::ui::Font::systemFont(10);
  const double plainWidth = lineWidth("一二三", font);
  // Kerning follows the last character too, so at 2 points the three characters gain 6, not 4. A
  // right-aligned line therefore starts at 100 - (plain width + 6), and a centred one at half of
  // that.
  struct Case {
    float charSpace;
    platform::ui::TextAlignment alignment;
    double kern;        // per character
    double lineLeft;    // where the one line starts in a 100-point label
  };
  using A = platform::ui::TextAlignment;
  const Case cases[] = {
      {0, A::Left, 0, 0},
      {2.7f, A::Left, 2, 0},
      {2, A::Right, 2, 100 - (plainWidth + 6)},
      {2, A::Center, 2, (100 - (plainWidth + 6)) / 2},
      {2, A::Justified, 2, 0},
      {-1.5f, A::Natural, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charSpace);
    LineSpaceLabel label(Rect(0, 0, 100, 60));
    label.font = font;
    label.text = "一二三";
    label.textAlignment = c.alignment;
    label.setCharSpace(c.charSpace);
    const platform::ui::TextLayout layout = label.spacedLayout();
    ASSERT_EQ(layout.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(layout.lines()[0].frame.width(), plainWidth + 3 * c.kern);
    EXPECT_DOUBLE_EQ(layout.lines()[0].frame.minX(), c.lineLeft);
    // The first line sits at the top, not centred in the label's height.
    EXPECT_DOUBLE_EQ(layout.lines()[0].frame.minY(), 0);
  }
}

TEST(LineSpaceLabel, LinesAndParagraphsAreSpacedAndDrawnWhole) {
  // The narrow width breaks the first paragraph into two lines and the line feed starts the third.
  // The gap after line one is thus plain line spacing, while the gap after line two also has the
  // paragraph spacing.
  LineSpaceLabel label(Rect(0, 0, 25, 200));
  label.font = platform::ui::Font::systemFont(10);
  label.textColor = platform::ui::Color::rgb255(10, 20, 30);
  label.numberOfLines = 1;  // plays no part
  label.setCharSpace(0);
  label.setLineSpace(4);
  label.text = "一二三\n四";
  const platform::ui::TextLayout layout = label.spacedLayout();
  ASSERT_EQ(layout.lines().size(), 3u);
  const double h = layout.lines()[0].frame.height();
  EXPECT_DOUBLE_EQ(layout.lines()[1].frame.minY(), h + 4);
  EXPECT_DOUBLE_EQ(layout.lines()[2].frame.minY(), 2 * h + 4 + 4 + LineSpaceLabel::kParagraphSpacingPoints);

  platform::ui::DisplayList list;
  platform::ui::GraphicsContext context(list);
  label.drawRect(context, Rect(0, 0, 1, 1));  // the rectangle given plays no part
  // The fragments are joined in drawing order. Text from all three lines must appear despite the
  // limit of one line, and the line feed itself is not drawn.
  std::string drawn;
  for (const auto& command : list.commands) {
    if (const auto* t = std::get_if<platform::ui::draw::DrawText>(&command)) {
      for (const auto& f : t->fragments) {
        drawn += f.text;
        EXPECT_EQ(f.color, label.textColor);
      }
    }
  }
  EXPECT_EQ(drawn, "一二三四");
}

}  // namespace
