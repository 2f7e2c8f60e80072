/*
 * Builds small view trees by hand and compares frames, subview order, converted points and the
 * view found under a touch with values worked out from the geometry. Hook and layout checks read a
 * log filled by a recording view. Further on, touches sent through the fixture's window must reach
 * a button's callbacks, and a button's looks must follow its state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {
// Appends a word to the caller's log when one of its overridden hooks runs, so a test can compare
// the exact sequence. The log is held by reference and must outlive the view, so tests declare it
// first.
class Recorder : public View {
 public:
  explicit Recorder(std::vector<std::string>& log, Rect f = Rect()) : View(f), log_(log) {}
  void layoutSubviews() override { log_.push_back("layout"); }

 protected:
  void willMoveToSuperview(View* s) override { log_.push_back(s ? "willMove" : "willMoveNil"); }
  // Asks superview() instead of taking an argument, so the logged word shows that the link had
  // already changed when the hook ran.
  void didMoveToSuperview() override { log_.push_back(superview() ? "didMove" : "didMoveNil"); }
  void didMoveToWindow() override { log_.push_back(window() ? "window" : "noWindow"); }

 private:
  std::vector<std::string>& log_;
};
}  // namespace

TEST(ViewTree, FramesBoundsCentreAndTagSearch) {
  auto root = std::make_shared<View>(Rect(10, 20, 300, 400));
  auto child = std::make_shared<View>(Rect(5, 5, 100, 50));
  auto grand = std::make_shared<View>(Rect(1, 2, 10, 10));
  root->tag = 1;
  child->tag = 2;
  grand->tag = 3;
  root->addSubview(child);
  child->addSubview(grand);
  EXPECT_EQ(root->bounds(), Rect(0, 0, 300, 400));
  // The centre is the origin plus half the size: 5 + 50 = 55 and 5 + 25 = 30. Setting it to (60,
  // 60) keeps the size and moves the origin to (10, 35).
  EXPECT_EQ(child->center(), (Point{55, 30}));
  child->setCenter(Point{60, 60});
  EXPECT_EQ(child->frame(), Rect(10, 35, 100, 50));
  // The search includes the view itself and goes depth first.
  EXPECT_EQ(root->viewWithTag(1), root.get());
  EXPECT_EQ(root->viewWithTag(3), grand.get());
  EXPECT_EQ(child->viewWithTag(1), nullptr);
  EXPECT_EQ(root->viewWithTag(99), nullptr);
  EXPECT_TRUE(grand->isDescendantOfView(root.get()));
  EXPECT_FALSE(root->isDescendantOfView(grand.get()));
}

TEST(ViewTree, SubviewOrderOperations) {
  auto root = std::make_shared<View>();
  // The vector keeps its own reference, so a view taken out of the tree stays alive and can still
  // be asked for its superview.
  std::vector<std::shared_ptr<View>> v;
  for (int i = 0; i < 4; ++i) {
    v.push_back(std::make_shared<View>());
    v.back()->tag = i;
  }
  root->addSubview(v[0]);
  root->addSubview(v[1]);
  // The last subview is the frontmost. Inserting 2 at index 0 turns 0, 1 into 2, 0, 1, and putting
  // 3 above 2 places it right after: 2, 3, 0, 1.
  root->insertSubviewAtIndex(v[2], 0);
  root->insertSubviewAboveSubview(v[3], v[2].get());
  auto tags = [&] {
    std::vector<int> t;
    for (auto& s : root->subviews()) t.push_back(s->tag);
    return t;
  };
  EXPECT_EQ(tags(), (std::vector<int>{2, 3, 0, 1}));
  root->bringSubviewToFront(v[2].get());
  EXPECT_EQ(tags(), (std::vector<int>{3, 0, 1, 2}));
  root->sendSubviewToBack(v[1].get());
  EXPECT_EQ(tags(), (std::vector<int>{1, 3, 0, 2}));
  // Adding a subview that is already there moves it to the front.
  root->addSubview(v[1]);
  EXPECT_EQ(tags(), (std::vector<int>{3, 0, 2, 1}));
  // Moving to another parent takes it out of the first.
  auto other = std::make_shared<View>();
  other->addSubview(v[0]);
  EXPECT_EQ(tags(), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(v[0]->superview(), other.get());
  v[3]->removeFromSuperview();
  EXPECT_EQ(tags(), (std::vector<int>{2, 1}));
  EXPECT_EQ(v[3]->superview(), nullptr);
}

TEST(ViewTree, MoveHooksAndWindow) {
  std::vector<std::string> log;
  auto window = std::make_shared<Window>();
  auto holder = std::make_shared<View>();
  auto r = std::make_shared<Recorder>(log);
  holder->addSubview(r);
  // The holder is in no window yet, so no window word is expected. It comes alone once the holder
  // joins one, because the recorder's own superview stays the same.
  EXPECT_EQ(log, (std::vector<std::string>{"willMove", "didMove"}));
  log.clear();
  window->addSubview(holder);
  EXPECT_EQ(log, (std::vector<std::string>{"window"}));
  EXPECT_EQ(r->window(), window.get());
  log.clear();
  r->removeFromSuperview();
  EXPECT_EQ(log, (std::vector<std::string>{"willMoveNil", "didMoveNil", "noWindow"}));
}

TEST(ViewTree, LayoutRunsOnlyWhereMarked) {
  std::vector<std::string> log;
  auto root = std::make_shared<Recorder>(log, Rect(0, 0, 100, 100));
  // A new view starts out marked for layout; the call clears the mark, so repeating it logs
  // nothing.
  root->layoutIfNeeded();
  EXPECT_EQ(log.size(), 1u);
  root->layoutIfNeeded();
  EXPECT_EQ(log.size(), 1u);
  root->setFrame(Rect(0, 0, 200, 100));
  root->layoutIfNeeded();
  EXPECT_EQ(log.size(), 2u);
  root->setFrame(Rect(5, 5, 200, 100));  // moving alone needs no layout
  root->layoutIfNeeded();
  EXPECT_EQ(log.size(), 2u);
}

TEST(ViewTree, AutoresizingFollowsTheParent) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto bar = std::make_shared<View>(Rect(0, 436, 320, 44));
  bar->autoresizingMask = kFlexibleWidth | kFlexibleTopMargin;
  auto box = std::make_shared<View>(Rect(110, 190, 100, 100));
  box->autoresizingMask = kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin | kFlexibleBottomMargin;
  root->addSubview(bar);
  root->addSubview(box);
  root->setFrame(Rect(0, 0, 320, 568));
  // The parent grows by 88 points. The bar's flexible top margin takes them all: 436 + 88 = 524.
  // The box has 190 points above and below, which share the growth, so it moves by 44 to 234.
  EXPECT_EQ(bar->frame(), Rect(0, 524, 320, 44));
  EXPECT_EQ(box->frame(), Rect(110, 234, 100, 100));
}

TEST(ViewTree, PointConversionThroughScrolledParents) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
  auto scroller = std::make_shared<View>(Rect(0, 64, 320, 504));
  scroller->setBounds(Rect(0, 100, 320, 504));  // scrolled down by 100
  auto cell = std::make_shared<View>(Rect(0, 132, 320, 44));
  root->addSubview(scroller);
  scroller->addSubview(cell);
  // The point's y is 10 + 132 = 142 in the scroller's coordinates; less the bounds origin of 100,
  // plus the frame origin of 64, it is 106.
  EXPECT_EQ(cell->convertPointToView(Point{10, 10}, root.get()), (Point{10, 106}));
  EXPECT_EQ(cell->convertPointFromView(Point{10, 106}, root.get()), (Point{10, 10}));
  EXPECT_EQ(cell->convertRectToView(Rect(0, 0, 320, 44), nullptr), Rect(0, 96, 320, 44));
  auto side = std::make_shared<View>(Rect(50, 50, 10, 10));
  root->addSubview(side);
  // The cell's corner is (0, 96) in the root the two views share; less the side view's origin of
  // (50, 50) that leaves (-50, 46).
  EXPECT_EQ(cell->convertPointToView(Point{0, 0}, side.get()), (Point{-50, 46}));
}

TEST(ViewTree, HitTestFindsTheDeepestFrontmostInteractiveView) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
  auto panel = std::make_shared<View>(Rect(0, 100, 320, 200));
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 10, 100, 40));
  auto label = std::make_shared<Label>(Rect(10, 10, 100, 40));  // in front, not interactive
  auto cover = std::make_shared<View>(Rect(200, 0, 120, 200));
  root->addSubview(panel);
  panel->addSubview(button);
  panel->addSubview(label);
  panel->addSubview(cover);
  // This is (20, 20) in the panel, inside both the button and the label in front of it, and the
  // label lets the touch through.
  EXPECT_EQ(root->hitTest(Point{20, 120}), button.get());
  EXPECT_EQ(root->hitTest(Point{250, 150}), cover.get());
  EXPECT_EQ(root->hitTest(Point{150, 150}), panel.get());
  EXPECT_EQ(root->hitTest(Point{150, 400}), root.get());
  EXPECT_EQ(root->hitTest(Point{400, 10}), nullptr);
  cover->hidden = true;
  EXPECT_EQ(root->hitTest(Point{250, 150}), panel.get());
  button->userInteractionEnabled = false;
  EXPECT_EQ(root->hitTest(Point{20, 120}), panel.get());
  // A fully transparent view drops out together with its subviews, so the touch falls to the root.
  panel->alpha = 0;
  EXPECT_EQ(root->hitTest(Point{20, 120}), root.get());
  // A child outside its parent's bounds cannot be hit.
  auto outside = std::make_shared<View>(Rect(0, 300, 50, 50));
  // The panel must be visible again, or the miss would say nothing about bounds. The child spans y
  // 400 to 450 in the root, while the panel ends at 300.
  panel->alpha = 1;
  panel->addSubview(outside);
  EXPECT_EQ(root->hitTest(Point{10, 410}), root.get());
}

class ControlTouchTest : public UiTest {};

TEST_F(ControlTouchTest, WindowTapSendsTargetActionsUnlessTouchesAreIgnored) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(10, 100, 100, 44));
  std::vector<std::string> events;
  button->addTarget([&](Control&) { events.push_back("down"); }, kTouchDown);
  button->addTarget([&](Control&) { events.push_back("up"); }, kTouchUpInside);
  button->addTarget([&](Control&) { events.push_back("outside"); }, kTouchUpOutside);
  window_->addSubview(button);
  EXPECT_TRUE(window_->tap(Point{20, 110}));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
  events.clear();
  window_->touchDown(Point{20, 110});
  EXPECT_TRUE(button->highlighted());
  // The touch stays with the button after leaving its frame, so the release out here still reaches
  // it, as an outside event.
  window_->touchMove(Point{200, 300});
  window_->touchUp(Point{200, 300});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "outside"}));
  events.clear();
  // The calls nest: two begins and one end still leave touches ignored.
  Application::shared().beginIgnoringInteractionEvents();
  Application::shared().beginIgnoringInteractionEvents();
  Application::shared().endIgnoringInteractionEvents();
  EXPECT_FALSE(window_->tap(Point{20, 110}));
  Application::shared().endIgnoringInteractionEvents();
  EXPECT_TRUE(window_->tap(Point{20, 110}));
  EXPECT_EQ(events.size(), 2u);
  events.clear();
  button->setEnabled(false);
  window_->tap(Point{20, 110});
  EXPECT_TRUE(events.empty());
}

TEST(ButtonLooks, PerStateValuesFallBackToNormal) {
  Button b;
  b.setTitle("Back");
  b.setTitleColor(Color::gray(), kStateHighlighted);
  EXPECT_EQ(b.titleForState(kStateHighlighted), "Back");
  EXPECT_EQ(b.titleColorForState(kStateHighlighted), Color::gray());
  EXPECT_EQ(b.titleColorForState(kStateNormal), Color::white());
  b.setHighlighted(true);
  EXPECT_EQ(b.currentTitleColor(), Color::gray());
  EXPECT_EQ(b.titleLabel().text, "Back");
  // Setting a value for the state in force changes the label at once, without another change of
  // state.
  b.setTitle("Pressed", kStateHighlighted);
  EXPECT_EQ(b.titleLabel().text, "Pressed");
  b.setHighlighted(false);
  EXPECT_EQ(b.titleLabel().text, "Back");
}
