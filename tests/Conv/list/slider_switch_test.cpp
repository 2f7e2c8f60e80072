// The sliding switch driven through the window: field layout, taps, drags
// pinned at the ends, releases to the nearest field with ties to the lower
// one, the first text's report and the counts that build no fields.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Conv/list/slider_switch.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

// Reports are kept in order and without merging repeats, so the tests can tell a second report of
// the same field from none at all. Some tests send touches through the window to a switch on
// screen; others place the knob and call the release handler directly, which also works for a
// switch that is on no screen. Both ways end in the same three results: the knob's position, the
// selected index and what the delegate heard. These can differ from one another, so they are
// checked separately.
struct Recorder : SliderSwitchDelegate {
  std::vector<unsigned> reports;
  void slideViewSwitchChangedAtIndex(SliderSwitch&, unsigned index) override { reports.push_back(index); }
};

class SliderSwitchTest : public testsupport::ScreenFixture {
 protected:
  // Only the size of r places the switch, at y 100; r itself goes to the field layout, whose
  // coordinates are the switch's own.
  std::shared_ptr<SliderSwitch> show(Rect r, int n, bool horizontal = true) {
    auto screen = std::make_shared<ViewController>();
    showRoot(screen);
    auto sw = SliderSwitch::initWithFrame(Rect(0, 100, r.width(), r.height()));
    if (horizontal) {
      sw->setFrameHorizontalNumberOfFieldsWithCornerRadius(r, n, 0);
    } else {
      sw->setFrameVerticalNumberOfFieldsWithCornerRadius(r, n, 4);
    }
    // Set after the fields are built, so the recorder hears only what happens from here on.
    sw->setDelegate(&recorder);
    screen->view()->addSubview(sw);
    settle();
    return sw;
  }
  static double knobX(SliderSwitch& sw) { return sw.toggleButton->frame().origin.x; }
  // Releases the knob after placing it at x (a drag that ended there).
  void releaseAt(SliderSwitch& sw, double x) {
    Rect f = sw.toggleButton->frame();
    f.origin.x = x;
    sw.toggleButton->setFrame(f);
    // Skips touch handling, so there is no pinning and no check of where the finger is; the snap
    // starts from exactly x. It serves the horizontal layout only.
    sw.finishedDraggingHorizontal(*sw.toggleButton);
  }
  Recorder recorder;
};

TEST_F(SliderSwitchTest, FieldsSplitTheRectangleAndTheKnobStartsOnTheFirst) {
  struct Case {
    int n;
    std::vector<double> origins;
  };
  // Field k, counted from 0, starts at k * 300 / n, for example 3 * 75 = 225 for the last of four.
  // 300 divides evenly by 2 to 5, so exact comparison works.
  const Case cases[] = {{2, {0, 150}}, {3, {0, 100, 200}}, {4, {0, 75, 150, 225}}, {5, {0, 60, 120, 180, 240}}};
  for (const Case& c : cases) {
    SliderSwitch sw(Rect(0, 0, 300, 44));
    sw.setFrameHorizontalNumberOfFieldsWithCornerRadius(Rect(0, 0, 300, 44), c.n, 5);
    std::shared_ptr<Label> labels[] = {sw.labelOne, sw.labelTwo, sw.labelThree, sw.labelFour, sw.labelFive};
    for (int k = 0; k < 5; ++k) {
      if (k < c.n) {
        ASSERT_TRUE(labels[k]) << c.n;
        EXPECT_EQ(labels[k]->frame().origin.x, c.origins[static_cast<size_t>(k)]) << c.n << " field " << k + 1;
        EXPECT_EQ(labels[k]->frame().height(), 44);
      } else {
        EXPECT_FALSE(labels[k]) << c.n;
      }
    }
    EXPECT_EQ(sw.toggleButton->frame().width(), 300.0 / c.n);
    EXPECT_EQ(sw.selectedIndex(), 0);
    // Corners are asked for by a field number that starts at 1, while selectedIndex starts at 0.
    EXPECT_EQ(sw.roundedCornersOfField(1), SliderSwitch::kTopLeft | SliderSwitch::kBottomLeft);
    EXPECT_EQ(sw.roundedCornersOfField(c.n), SliderSwitch::kTopRight | SliderSwitch::kBottomRight);
    // With two fields, field 2 is the last one and has rounded corners; only a field between two
    // others has none.
    if (c.n > 2) {
      EXPECT_EQ(sw.roundedCornersOfField(2), 0u);
    }
  }
}

TEST_F(SliderSwitchTest, VerticalFieldsStackWithTheirCornersTopAndBottom) {
  auto sw = show(Rect(0, 0, 100, 90), 3, false);
  // 90 points over three fields give steps of 30 down the switch.
  EXPECT_EQ(sw->labelTwo->frame().origin.y, 30);
  EXPECT_EQ(sw->labelThree->frame().origin.y, 60);
  EXPECT_EQ(sw->labelThree->frame().width(), 100);
  EXPECT_EQ(sw->roundedCornersOfField(1), SliderSwitch::kTopLeft | SliderSwitch::kTopRight);
  EXPECT_EQ(sw->roundedCornersOfField(2), 0u);
  EXPECT_EQ(sw->roundedCornersOfField(3), SliderSwitch::kBottomLeft | SliderSwitch::kBottomRight);
  ASSERT_TRUE(tap(*sw->labelThree));
  EXPECT_EQ(sw->toggleButton->frame().origin.y, 60);
  EXPECT_EQ(sw->selectedIndex(), 2);
}

TEST_F(SliderSwitchTest, TapsMoveTheKnobAndReport) {
  auto sw = show(Rect(0, 0, 320, 44), 2);
  ASSERT_TRUE(tap(*sw->labelTwo));
  EXPECT_EQ(knobX(*sw), 160);
  EXPECT_EQ(sw->selectedIndex(), 1);
  EXPECT_EQ(recorder.reports, (std::vector<unsigned>{1}));
  // The chosen field lies under the knob: the tap is a release there.
  ASSERT_TRUE(tap(*sw->toggleButton));
  EXPECT_EQ(knobX(*sw), 160);
  // A release reports even when the index stays the same, so a delegate must cope with repeats.
  EXPECT_EQ(recorder.reports, (std::vector<unsigned>{1, 1}));
  ASSERT_TRUE(tap(*sw->labelOne));
  EXPECT_EQ(knobX(*sw), 0);
  EXPECT_EQ(sw->selectedIndex(), 0);
}

TEST_F(SliderSwitchTest, ReleaseGoesToTheNearestFieldAndATieToTheLowerOne) {
  auto sw = show(Rect(0, 0, 320, 44), 2);
  // The fields start at 0 and 160, so 80 is equally far from both; at 81 the distances are 81 and
  // 79 and the second field wins.
  releaseAt(*sw, 80);
  EXPECT_EQ(knobX(*sw), 0);
  EXPECT_EQ(sw->selectedIndex(), 0);
  releaseAt(*sw, 81);
  EXPECT_EQ(knobX(*sw), 160);
  EXPECT_EQ(sw->selectedIndex(), 1);
  EXPECT_EQ(recorder.reports, (std::vector<unsigned>{0, 1}));

  SliderSwitch five(Rect(0, 0, 300, 44));
  five.setFrameHorizontalNumberOfFieldsWithCornerRadius(Rect(0, 0, 300, 44), 5, 0);
  five.setDelegate(&recorder);
  // Fields are 60 wide here: 230 is 10 from the fifth at 240 and 50 from the fourth at 180.
  releaseAt(five, 230);
  EXPECT_EQ(five.selectedIndex(), 4);
  EXPECT_EQ(recorder.reports.back(), 4u);
  // 30 points from both 60 and 120, so the tie rule picks index 1 between inner fields too.
  releaseAt(five, 90);  // halfway between fields 2 and 3
  EXPECT_EQ(five.selectedIndex(), 1);
}

TEST_F(SliderSwitchTest, DraggingPastTheEndPinsTheKnobAndReportsTheLastField) {
  auto sw = show(Rect(0, 0, 320, 44), 2);
  // The finger ends on the pinned knob, so the release counts.
  ASSERT_TRUE(drag(*sw->toggleButton, 200, 0));
  // The knob is 160 wide in a switch of 320, so its left edge can go no further than 160.
  EXPECT_EQ(knobX(*sw), 160);
  EXPECT_EQ(sw->selectedIndex(), 1);
  ASSERT_FALSE(recorder.reports.empty());
  EXPECT_EQ(recorder.reports.back(), 1u);
  // A short drag back and a release snap it to the nearest field.
  ASSERT_TRUE(drag(*sw->toggleButton, -100, 0));
  // Moved back by 100, the knob stands at 60, which is nearer to 0 than to 160.
  EXPECT_EQ(knobX(*sw), 0);
  EXPECT_EQ(sw->selectedIndex(), 0);
  EXPECT_EQ(recorder.reports.back(), 0u);
  // A finger that leaves the knob drags it no further, and its release
  // outside the knob is ignored.
  ASSERT_TRUE(drag(*sw->toggleButton, 400, 0));
  EXPECT_EQ(knobX(*sw), 160);
  // The index changes on a release that counts, not during the drag, so here the knob stands on
  // the second field while the first is still selected.
  EXPECT_EQ(sw->selectedIndex(), 0);
}

TEST_F(SliderSwitchTest, FirstTextReportsFieldZeroWithoutMovingTheKnob) {
  auto sw = show(Rect(0, 0, 320, 44), 2);
  ASSERT_TRUE(tap(*sw->labelTwo));
  recorder.reports.clear();
  // Text indexes start at 1, so this sets the first field's label.
  sw->setTextForTextIndex("read(3)", 1);
  EXPECT_EQ(sw->labelOne->text, "read(3)");
  // The report names field 0 although field 1 stays selected; a delegate that reacts to reports
  // will act on the first field whenever its text is set.
  EXPECT_EQ(recorder.reports, (std::vector<unsigned>{0}));
  EXPECT_EQ(sw->selectedIndex(), 1);
  EXPECT_EQ(knobX(*sw), 160);
  sw->setTextForTextIndex("unread(5)", 2);
  sw->setTextForTextIndex("x", 0);
  sw->setTextForTextIndex("x", 6);
  // Indexes 0 and 6 lie outside the five possible labels, and 3 has no label in a switch of two;
  // each call is ignored without a report.
  sw->setTextForTextIndex("x", 3);  // no third field
  EXPECT_EQ(sw->labelTwo->text, "unread(5)");
  EXPECT_EQ(recorder.reports.size(), 1u);
  sw->setSelectedIndex(0);
  // Setting the index from code neither moves the knob nor tells the delegate, unlike a tap.
  EXPECT_EQ(knobX(*sw), 160);
  EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST_F(SliderSwitchTest, CountsOutsideTwoToFiveBuildOnlyTheKnob) {
  for (int n : {1, 6}) {
    SliderSwitch sw(Rect(0, 0, 300, 44));
    sw.setFrameHorizontalNumberOfFieldsWithCornerRadius(Rect(0, 0, 300, 44), n, 0);
    sw.setDelegate(&recorder);
    EXPECT_FALSE(sw.labelOne);
    ASSERT_TRUE(sw.toggleButton);
    // The width is still divided by the count, giving a knob of 300 for one field and 50 for six.
    EXPECT_EQ(sw.toggleButton->frame().width(), 300.0 / n);
    EXPECT_EQ(sw.subviews().size(), 1u);
    releaseAt(sw, 40);
    // With no fields to snap to, the knob stays where it was let go and nothing is reported.
    EXPECT_EQ(knobX(sw), 40);
  }
  EXPECT_TRUE(recorder.reports.empty());
}

}  // namespace
