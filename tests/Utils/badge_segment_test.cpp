// Badges and segment strips as a screen uses them: counts on segments,
// segments picked by tap, and the bordered segmented buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/controls/badge_view_item.h"
#include "Utils/controls/segment_controller.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

// Exercises badge pills, a badge drawn by hand, a segment strip and a row of bordered buttons,
// checking frames, console text, recorded draw commands and callback order. The badge tests build
// each control straight from a frame and read it back. The strip tests go through a fixture that
// shows a root screen, adds the strip to it and settles the layout, because frames and taps are
// checked on the laid-out strip. Block and delegate calls land in one shared log, so a single
// comparison covers both what was told and in which order.
TEST(BadgeViewItemTest, ShowsTheCountOnTheRightPill) {
  struct Case {
    int number;
    std::string shown;  // as the console reads it; empty: hidden
    double left;        // the pill's x; 0: not checked
  };
  // 99 and 100 sit on either side of the cap: 99 is still shown in full, while 100 and 250 both
  // read "(99+)".
  for (Case c : {Case{0, "", 0}, Case{1, "(1)", 45}, Case{5, "(5)", 45}, Case{42, "(42)", 0}, Case{99, "(99)", 0},
                 Case{100, "(99+)", 0}, Case{250, "(99+)", 0}}) {
    SCOPED_TRACE(c.number);
    UIBadgeViewItem item(Rect(0, 0, 60, 40));
    item.setBadgeNumber(c.number);
    EXPECT_EQ(item.consoleDescription(), c.shown);
    // Zero stops here, because the checks below describe a visible pill.
    if (c.shown.empty()) continue;
    const Rect pill = item.badgeView().frame();
    EXPECT_FALSE(item.badgeView().hidden);
    // The right edge stays at the item's width of 60, so a wider pill grows to the left. One digit
    // starts at 45, which makes the pill 15 wide, the same as its height.
    EXPECT_EQ(pill.maxX(), 60);
    EXPECT_EQ(pill.height(), 15);
    if (c.number < 10) {
      EXPECT_EQ(pill.minX(), c.left);
      EXPECT_EQ(item.badgeView().image->name, "redDot_short");
    } else {
      // With the right edge at 60, a width of at least 23 puts the left edge at 37 or less.
      EXPECT_GE(pill.width(), 23);
      EXPECT_EQ(item.badgeView().image->name, "redDot_long");
    }
  }
}

TEST(BadgeViewItemTest, ZeroHidesAgainADotHasNoTextAndASameNumberDoesNotRedraw) {
  UIBadgeViewItem item(Rect(0, 0, 60, 40));
  item.setBadgeNumber(7);
  item.setBadgeNumber(7);
  // Two calls with 7 count as one redraw, so the second call must notice that the number has not
  // changed.
  EXPECT_EQ(item.redraws(), 1);
  item.setBadgeNumber(0);
  EXPECT_TRUE(item.badgeView().hidden);

  UIBadgeViewItem dot(Rect(0, 0, 60, 40));
  dot.setBadgeType(1);
  dot.setBadgeNumber(3);
  EXPECT_EQ(dot.badgeView().frame(), Rect(45, 5, 5, 5));
  EXPECT_EQ(dot.consoleDescription(), "(•)");
  // The label is not in any view, so the number 3 cannot show beside the dot.
  EXPECT_EQ(dot.badgeLabel().superview(), nullptr);
}

TEST(BadgeViewItemTest, ATabGivenANumberBeforeItsFirstLayoutShowsIt) {
  auto tab = std::make_shared<AKTabBadgeView>(Rect(0, 0, 64, 49));
  tab->setBadgeNumber(4);
  // No inner badge view exists yet, so the tab itself has to remember the 4 until layout creates
  // the view.
  EXPECT_EQ(tab->badegView(), nullptr);
  tab->layoutIfNeeded();
  ASSERT_NE(tab->badegView(), nullptr);
  EXPECT_EQ(tab->badegView()->consoleDescription(), "(4)");
  // Once the view exists, a new number reaches it without another layout pass.
  tab->setBadgeNumber(12);
  EXPECT_EQ(tab->badegView()->consoleDescription(), "(12)");
}

TEST(BadgeViewTest, HidesWithoutContentAndReportsItsWidth) {
  // A missing string, an empty one and "0" all count as no content.
  for (auto [text, hidden] : std::vector<std::pair<std::optional<std::string>, bool>>{
           {std::nullopt, true}, {"", true}, {"0", true}, {"7", false}, {"12", false}}) {
    UIBadgeView badge(Rect(0, 0, 50, 21));
    badge.setBadgeString(text);
    badge.hideWhenNoContent();
    EXPECT_EQ(badge.hidden, hidden) << text.value_or("(none)");
  }
  UIBadgeView badge(Rect(0, 0, 50, 21));
  badge.setBadgeString(std::string("12"));
  EXPECT_EQ(badge.getNumber(), 12);
  badge.drawing();
  const double t = TextMeasurer::current().sizeOfLine("12", Font::boldSystemFont(14)).width;
  // The cast drops the fraction: a text 15.6 wide would give 31, not 31.6 or 32.
  EXPECT_EQ(badge.width, static_cast<uint32_t>(t + 16));
  // The fill follows the cell's highlight.
  TableViewCell cell;
  badge.parent = &cell;
  // Each call draws the badge afresh, so a highlight set between two calls shows up in the second.
  // The first path drawn is the one whose colour follows the cell.
  auto fills = [&] {
    DisplayList list = badge.drawing();
    std::vector<Color> out;
    for (auto* p : list.all<draw::DrawPath>()) out.push_back(p->color);
    return out;
  };
  EXPECT_EQ(fills().front(), Color::rgb255(31, 41, 255));
  cell.setHighlighted(true);
  EXPECT_EQ(fills().front(), Color::white());
}

// With the shadow on, the drawing starts clean and only the white underlay
// casts the blue shadow; the gloss is clipped to the pill's upper half with
// its rounded top, not to a plain rectangle.
TEST(BadgeViewTest, ShadowFallsFromTheUnderlayAndTheGlossKeepsToThePillsTop) {
  UIBadgeView badge(Rect(0, 0, 50, 21));
  badge.setBadgeString(std::string("7"));
  badge.setShadowEnabled(true);
  const DisplayList list = badge.drawing();
  const double t = TextMeasurer::current().sizeOfLine("7", Font::boldSystemFont(14)).width;
  // The expected drawing width for this one-digit badge: the measured text plus 13.
  const double b = t + 13;
  ASSERT_FALSE(list.commands.empty());
  auto* cleared = std::get_if<draw::ClearRect>(&list.commands.front());
  ASSERT_NE(cleared, nullptr) << describe(list.commands.front());
  EXPECT_EQ(cleared->rect, Rect(0, 0, b, 21));
  // Walk the list keeping the shadow in force for each fill.
  std::vector<draw::SetShadow> shadow{draw::SetShadow{}};
  std::vector<std::pair<Rect, bool>> fills;  // each fill's box, shadowed or not
  const draw::ClipPath* glossClip = nullptr;
  for (const auto& c : list.commands) {
    // The stack mirrors the graphics state: a save copies the shadow in force and a restore drops
    // that copy, so a shadow set in between ends with the restore.
    if (std::holds_alternative<draw::SaveState>(c)) shadow.push_back(shadow.back());
    if (std::holds_alternative<draw::RestoreState>(c)) shadow.pop_back();
    if (auto* s = std::get_if<draw::SetShadow>(&c)) {
      // Only the top entry is replaced, which leaves the shadow of the enclosing state intact.
      shadow.back() = *s;
      EXPECT_EQ(s->offset, (Size{0, 3}));
      EXPECT_EQ(s->blur, 2);
      EXPECT_EQ(s->color, Color::rgb255(0, 0, 255));
    }
    if (auto* p = std::get_if<draw::DrawPath>(&c); p && p->mode == DrawMode::Fill) {
      // A fill counts as shadowed when the shadow colour in force is not fully transparent. This
      // relies on a default SetShadow having an alpha of 0.
      fills.emplace_back(p->path.bounds(), shadow.back().color.alpha > 0);
    }
    if (auto* clip = std::get_if<draw::ClipPath>(&c)) glossClip = clip;
  }
  // Exactly two fills are expected, since the checks below tell the underlay from the pill by
  // position alone.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_TRUE(fills[0].second) << "the underlay casts the shadow";
  // The underlay is inset 2 on the left and right, hence b - 4, and runs from y 1 to 19 within the
  // height of 21.
  EXPECT_EQ(fills[0].first, Rect(2, 1, b - 4, 18));
  EXPECT_FALSE(fills[1].second) << "the pill itself casts none";
  ASSERT_NE(glossClip, nullptr);
  EXPECT_EQ(glossClip->path.bounds().origin.y, 1);
  EXPECT_EQ(glossClip->path.bounds().size.width, b - 4);
  // Round corners: some element of the outline is an arc of radius 8 at
  // the top and one of radius 4 at the bottom.
  std::vector<double> radii;
  for (const auto& e : glossClip->path.elements) {
    if (e.kind == PathElement::Kind::Arc) radii.push_back(e.radius);
  }
  // The radii are collected in path order, so this also fixes the order of the corners, the two
  // top ones before the two bottom ones.
  EXPECT_EQ(radii, (std::vector<double>{8, 8, 4, 4}));

  // Without the shadow nothing is cleared and no shadow is set.
  badge.setShadowEnabled(false);
  const DisplayList plain = badge.drawing();
  EXPECT_EQ(plain.count<draw::ClearRect>(), 0u);
  EXPECT_EQ(plain.count<draw::SetShadow>(), 0u);
}

class SegmentTest : public testsupport::ScreenFixture {
 protected:
  // Holds a reference to the fixture's log, so a listener must not be called after the fixture is
  // gone.
  class Listener : public CYSegmentContollerDelegate {
   public:
    explicit Listener(std::vector<std::string>& log) : log_(log) {}
    void toolbarDidClickedAtIndex(CYSegmentContoller&, int32_t index) override {
      log_.push_back("delegate " + std::to_string(index));
    }

   private:
    std::vector<std::string>& log_;
  };

  void SetUp() override {
    ScreenFixture::SetUp();
    screen = std::make_shared<ViewController>();
    screen->setTitle("通知");
    showRoot(screen);
  }
  // The screen is let go before the base tears down, the reverse of the order in SetUp.
  void TearDown() override {
    screen.reset();
    ScreenFixture::TearDown();
  }
  std::shared_ptr<CYSegmentContoller> strip(int style, std::vector<std::string> titles) {
    // The block is handed over at creation, so the empty log checked later also shows that
    // choosing segment 0 at the start does not call it.
    auto s = CYSegmentContoller::initWithFrameStyleItemsActionBlock(
        Rect(0, 0, 320, 44), style, std::move(titles), [this](int32_t i) { log.push_back("block " + std::to_string(i)); });
    // Nothing else here keeps the listener alive, so the strip has to own its delegate for the
    // "delegate" entries to appear.
    s->myDelegate = std::make_shared<Listener>(log);
    screen->view()->addSubview(s);
    // Layout is settled before the strip is returned, so tests can read frames at once.
    settle();
    return s;
  }

  std::shared_ptr<ViewController> screen;
  std::vector<std::string> log;
};

TEST_F(SegmentTest, AFixedStripSharesTheWidthAndATapTellsTheBlockThenTheDelegate) {
  auto s = strip(1, {"全部", "未读", "已读"});
  std::vector<double> xs;
  for (int i = 0; i < 3; ++i) xs.push_back(s->buttonAtIndex(i)->frame().minX());
  // A third of 320 is 106.67. Each left edge is rounded down, 106.67 to 106 and 106 + 106.67 to
  // 212, while the widths keep their fraction.
  EXPECT_EQ(xs, (std::vector<double>{0, 106, 212}));
  EXPECT_NEAR(s->buttonAtIndex(0)->frame().width(), 106.67, 0.01);
  EXPECT_FALSE(s->scrollEnabled);
  // Segment 0 is chosen without telling anyone.
  EXPECT_TRUE(s->buttonAtIndex(0)->selected());
  EXPECT_TRUE(log.empty());

  ASSERT_TRUE(tap(*s->buttonAtIndex(2)));
  EXPECT_EQ(log, (std::vector<std::string>{"block 2", "delegate 2"}));
  EXPECT_EQ(s->selectedIndex(), 2);
  EXPECT_TRUE(s->buttonAtIndex(2)->selected());
  EXPECT_FALSE(s->buttonAtIndex(0)->selected());
  // The underline spans the chosen title.
  const Rect line = s->trayImageView().frame();
  const Rect b = s->buttonAtIndex(2)->frame();
  EXPECT_NEAR(line.midX(), b.midX(), 0.01);
  EXPECT_LT(line.width(), b.width());

  // Tapping the chosen segment again tells both again.
  ASSERT_TRUE(tap(*s->buttonAtIndex(2)));
  // Two entries from the first tap and two from this one make 4; a repeated choice is not filtered
  // out.
  EXPECT_EQ(log.size(), 4u);

  log.clear();
  // Setting the index from code moves the selection silently, whereas didSelectedAtIndex below
  // tells the delegate but not the block.
  s->setSelectedIndex(1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(s->buttonAtIndex(1)->selected());
  s->didSelectedAtIndex(0);
  EXPECT_EQ(log, std::vector<std::string>{"delegate 0"});
}

TEST_F(SegmentTest, AScrollingStripIsAsWideAsItsTitles) {
  auto s = strip(0, {"待我审批", "我发起的", "抄送我的", "已完成", "全部审批"});
  double x = 10;
  for (int i = 0; i < 5; ++i) {
    const Rect f = s->buttonAtIndex(i)->frame();
    EXPECT_EQ(f.minX(), x) << i;
    // The next segment starts at the rounded-down end of this one: from 10, a width of 84.6 would
    // put it at 94.
    x = std::floor(x + f.width());
  }
  // After the loop x is the rounded-down end of the last segment, so the content has no margin
  // after it.
  EXPECT_EQ(s->contentSize().width, x);
  EXPECT_TRUE(s->scrollEnabled);
  // The underline stands under segment 0, 10 points in from each side.
  EXPECT_EQ(s->trayImageView().frame().minX(), 20);
}

TEST_F(SegmentTest, BadgesOnSegmentsShowTheirCountAndLeaveTheTapToTheSegment) {
  auto s = strip(1, {"待办", "通知", "公告"});
  // The count comes first and the index second.
  s->setBadgeNumberAtIndex(5, 0);
  s->setBadgeNumberAtIndex(120, 1);
  const std::string text = screenText();
  EXPECT_NE(text.find("待办) (5)"), std::string::npos) << text;
  EXPECT_NE(text.find("通知) (99+)"), std::string::npos) << text;

  // A finger on the badge picks the segment under it.
  UIBadgeViewItem* badge = s->badgeAtIndex(1);
  // Converting to a null view gives window coordinates, which is what the window's hit test takes.
  const Rect pill = badge->badgeView().convertRectToView(badge->badgeView().bounds(), nullptr);
  View* hit = window().hitTest(Point{pill.midX(), pill.midY()});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->isDescendantOfView(s->buttonAtIndex(1)));

  s->setBadgeNumberAtIndex(0, 0);
  EXPECT_EQ(screenText().find("(5)"), std::string::npos);
}

TEST_F(SegmentTest, TitleColoursChangeOnlyForANewColour) {
  auto s = strip(1, {"A", "B"});
  EXPECT_EQ(s->buttonAtIndex(1)->titleColorForState(kStateNormal), Color::rgb255(120, 120, 120));
  s->setTextColor(Color::rgb255(10, 20, 30));
  s->setSelectedTextColor(Color::rgb255(33, 83, 140));
  EXPECT_EQ(s->buttonAtIndex(1)->titleColorForState(kStateNormal), Color::rgb255(10, 20, 30));
  // Segment 0 is the chosen one, so its current colour is the selected colour, while segment 1
  // shows the normal one.
  EXPECT_EQ(s->buttonAtIndex(0)->currentTitleColor(), Color::rgb255(33, 83, 140));
  s->setUnderlineHeight(3);
  EXPECT_EQ(s->trayImageView().frame().height(), 3);
  // The underline keeps to the bottom edge: 44 - 3 = 41.
  EXPECT_EQ(s->trayImageView().frame().minY(), 41);
  // The same colour again changes nothing, not even a title coloured apart.
  s->buttonAtIndex(1)->setTitleColor(Color::rgb255(255, 0, 0), kStateNormal);
  s->setTextColor(Color::rgb255(10, 20, 30));
  // The red survives because the strip compares the new colour with the one it was last given, not
  // with what the button shows.
  EXPECT_EQ(s->buttonAtIndex(1)->titleColorForState(kStateNormal), Color::rgb255(255, 0, 0));
  s->setTextColor(Color::rgb255(1, 2, 3));
  EXPECT_EQ(s->buttonAtIndex(1)->titleColorForState(kStateNormal), Color::rgb255(1, 2, 3));
}

TEST_F(SegmentTest, TheFirstUnderlineHeightPlacesItUnderAStripThatWasResized) {
  auto s = strip(1, {"A", "B"});
  EXPECT_EQ(s->underlineHeight(), 0);  // none given yet
  s->setFrame(Rect(0, 0, 320, 50));
  s->setUnderlineHeight(2);
  // The current height counts, 50 - 2 = 48; the height at creation would have given 42.
  EXPECT_EQ(s->trayImageView().frame().minY(), 48);
  EXPECT_EQ(s->trayImageView().frame().height(), 2);
}

TEST_F(SegmentTest, SegmentedButtonsPickByCompletedTapOnly) {
  auto row = std::make_shared<SegmentedButton>(Rect(20, 10, 240, 30));
  screen->view()->addSubview(row);
  std::vector<int> picked;
  const Color normal = Color::white();
  const Color pressed = Color::rgb255(33, 83, 140);
  row->initWithTitlesButtonTintNormalButtonTintPressedActionHandler({"进行中", "已完成", "已归档"}, normal, pressed,
                                                                  [&](int i) { picked.push_back(i); });
  // Setting up the row already picks button 0 and runs the handler, so whatever the handler
  // captures must exist before the call.
  EXPECT_EQ(picked, std::vector<int>{0});
  ASSERT_TRUE(tap(*row->buttons()[1]));
  EXPECT_EQ(picked, (std::vector<int>{0, 1}));
  EXPECT_EQ(row->buttons()[1]->backgroundColor, pressed);
  EXPECT_EQ(row->buttons()[0]->backgroundColor, normal);
  // Down on the third, dragged off and lifted: shown chosen, not picked.
  Button& third = *row->buttons()[2];
  third.touchDown();
  // False means the finger is outside the button, so the lift that follows does not complete a
  // tap.
  third.touchMoved(false);
  third.touchUp(false);
  EXPECT_TRUE(third.selected());
  EXPECT_EQ(picked, (std::vector<int>{0, 1}));
  row->setCornerRadius(6);
  // Read through View so that the check falls on the border fields of the view itself.
  EXPECT_EQ(row->View::cornerRadius, 6);
  EXPECT_EQ(row->View::borderWidth, 1);
}

}  // namespace
