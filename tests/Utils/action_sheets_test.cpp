// The icon grid sheet and the panel sheet, shown over a window and touched
// where their views show on the sheet.
#include <algorithm>
#include <vector>

#include "Utils/custom_action_sheet.h"
#include "Utils/icon_action_sheet.h"
#include "control_window.h"
#include "platform/ui/screen.h"

namespace {

using platform::ui::ModalPanel;
using platform::ui::Rect;

// Stands in for the page that owns an icon sheet: it supplies the item count and the cells, and
// records taps. The sheet gets it as a raw pointer to a test's local, so it has to outlive every
// call the sheet makes to it.
class Targets : public IconActionSheetDelegate {
 public:
  int count = 5;
  std::vector<int> tapped;
  int asked = 0;
  int numberOfItemsInActionSheet(IconActionSheet&) override { return count; }
  std::shared_ptr<IconActionSheetCell> cellForActionAtIndex(IconActionSheet&, int index) override {
    ++asked;
    auto cell = std::make_shared<IconActionSheetCell>();
    cell->index = index;
    // The index goes into the title as well, so cells differ in text: index 4 gives "目标4".
    cell->titleLabel->text = "目标" + std::to_string(index);
    return cell;
  }
  // Taps are kept in order, so comparing the whole vector checks both the index and that it was
  // told exactly once.
  void didTapOnItemAtIndex(IconActionSheet&, int index) override { tapped.push_back(index); }
};

class Picker : public platform::ui::ActionSheetDelegate {
 public:
  std::vector<int> clicked;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet&, int i) override { clicked.push_back(i); }
};

class ActionSheets : public controltest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    show(std::make_shared<platform::ui::ViewController>());
  }
  // Panels go before the base class takes its window down. By now the test's delegate, a local of
  // the test body, is already destroyed, so a sheet left open by a failed ASSERT must not call it
  // back.
  void TearDown() override {
    ModalPanel::dismissAllWithoutCalls();
    ControlWindow::TearDown();
  }
};

// The icon sheet reserves height for its grid by adding line feeds to its title, so this count
// measures the room made.
size_t lineFeeds(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST_F(ActionSheets, TheIconGridMakesRoomByRowsAndLaysItsItemsFourToARow) {
  struct Case {
    std::string title;
    int items;
    size_t feeds;
    double contentHeight;
    double boundsY;
  };
  // The expected numbers follow the rows. Five items need 2 rows: 2 * 6 feeds plus 1 for having a
  // title is 13, and 2 * 96 + 50 is 242 high. Nine untitled items need 3 rows: 18 feeds and 338.
  // The title changes the feeds and the bounds offset, but not the height formula.
  for (const Case& c : {Case{"分享到", 5, 13, 242, -50}, Case{"", 4, 6, 146, -20}, Case{"", 9, 18, 338, -20}}) {
    SCOPED_TRACE(c.title + " " + std::to_string(c.items));
    Targets targets;
    targets.count = c.items;
    auto sheet = IconActionSheet::initWithDelegate(&targets, c.title, c.items);
    EXPECT_EQ(lineFeeds(sheet->title), c.feeds);
    // Searching backwards from position 0 is a prefix test: the padding must come after the
    // caller's title. With an empty title it holds trivially.
    EXPECT_EQ(sheet->title.rfind(c.title, 0), 0u);
    sheet->showInView(window_.get());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->contentView->frame().height(), c.contentHeight);
    // The first row's frames start at y 0, so the negative bounds origin is what leaves space
    // above them, 50 with a title and 20 without.
    EXPECT_EQ(sheet->contentView->bounds().minY(), c.boundsY);
    // This has to stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_EQ(sheet->items.size(), static_cast<size_t>(c.items));
    // The last item starts its own row once there are more than four.
    const Rect last = sheet->items.back()->frame();
    EXPECT_EQ(last.origin.x, ((c.items - 1) % 4) * 74.0);
    // The division is between integers and drops the remainder before scaling: index 8 gives 2 *
    // 96 = 192, index 3 gives 0.
    EXPECT_EQ(last.origin.y, ((c.items - 1) / 4) * 96.0);
    // Every item shows within the sheet, above its cancel button.
    const auto layout = sheet->layoutInScreen(platform::ui::Screen::bounds());
    for (auto& cell : sheet->items) {
      const Rect shown = cell->convertRectToView(cell->bounds(), nullptr);
      EXPECT_GE(shown.minY(), layout.sheet.minY());
      EXPECT_LE(shown.maxY(), layout.cancel.minY());
      EXPECT_TRUE(reachable(*cell));
    }
    // The delegate dies at the end of each pass, so its sheet must be gone before then, and the
    // next case starts with no panel in front.
    ModalPanel::dismissAllWithoutCalls();
  }
}

TEST_F(ActionSheets, TheIconGridIsBlackTranslucentAndItsTitlesFollowTheSystem) {
  Targets targets;
  EXPECT_EQ(IconActionSheet::initWithDelegate(&targets, "分享到", 5)->actionSheetStyle,
            platform::ui::ActionSheetStyle::BlackTranslucent);
  auto& device = platform::ui::Device::current();
  // The device object is shared by the whole process, so the version is put back at the end. The
  // checks between are EXPECTs, which carry on after a failure and so still reach the restore.
  const std::string kept = device.systemVersion;
  struct Case {
    const char* version;
    platform::ui::Color title;
  };
  for (const Case& c : {Case{"6.1.3", platform::ui::Color::white()}, Case{"7.0", platform::ui::Color::darkGray()},
                        Case{"8.1", platform::ui::Color::darkGray()}}) {
    device.systemVersion = c.version;
    // A fresh cell is built after each version change. The three cases place the switch from white
    // to dark gray after 6.1.3 and no later than 7.0.
    EXPECT_EQ(IconActionSheetCell().titleLabel->textColor, c.title) << c.version;
  }
  device.systemVersion = kept;
}

TEST_F(ActionSheets, TappingAnItemTellsItsIndexAndClosesTheSheet) {
  Targets targets;
  auto sheet = IconActionSheet::initWithDelegate(&targets, "分享到", 5);
  sheet->showInView(window_.get());
  sheet->reloadData();  // twice: each item once
  ASSERT_EQ(sheet->items.size(), 5u);
  // The view's children are counted besides the list: emptying only the list on reload would leave
  // the old cells in place, 10 instead of 5.
  EXPECT_EQ(sheet->contentView->subviews().size(), 5u);
  ASSERT_TRUE(tap(*sheet->items[4]));
  EXPECT_EQ(targets.tapped, std::vector<int>({4}));
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(ModalPanel::frontPanel(), nullptr);
  // With the sheet gone the window's own views take touches again.
  EXPECT_EQ(window_->hitTest({160, 300}), window_->rootViewController()->view().get());
}

TEST_F(ActionSheets, WithoutItemsTheGridIsEmptyAndCancelStillCloses) {
  Targets targets;
  targets.count = 0;
  auto sheet = IconActionSheet::initWithDelegate(&targets, "分享到", 0);
  sheet->showInView(window_.get());
  EXPECT_TRUE(sheet->items.empty());
  EXPECT_TRUE(sheet->tapButtonAtIndex(sheet->cancelButtonIndex));
  EXPECT_FALSE(sheet->isVisible());
  // Cancelling must not be reported as a tap on an item.
  EXPECT_TRUE(targets.tapped.empty());
}

TEST_F(ActionSheets, ThePanelSheetOnlyForItsTwoTypes) {
  Picker picker;
  // 2 and -1 are the nearest values outside the valid types 0 and 1, and both yield a null sheet,
  // so callers have to check the result.
  EXPECT_EQ(CustomActionSheet::createCustomActionSheetWithDelegate(&picker, 2), nullptr);
  EXPECT_EQ(CustomActionSheet::createCustomActionSheetWithDelegate(&picker, -1), nullptr);
  auto sheet = CustomActionSheet::createCustomActionSheetWithDelegate(&picker, 1);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->actionSheetType, 1);
  // Done and cancel are views of the sheet's own, not counted among the base sheet's buttons.
  EXPECT_EQ(sheet->numberOfButtons(), 0);
  EXPECT_EQ(sheet->contentView->frame().height(), 260);
}

TEST_F(ActionSheets, ThePanelSheetShowsItsWholePanelOnTheScreen) {
  Picker picker;
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    auto sheet = CustomActionSheet::createCustomActionSheetWithDelegate(&picker, type);
    ASSERT_NE(sheet, nullptr);
    // A picker under the line, as the forms put their day and type pickers.
    auto wheel = std::make_shared<platform::ui::View>(
        Rect(0, CustomActionSheet::kLineYPoints, platform::ui::Screen::width(), 216));
    sheet->contentView->addSubview(wheel);
    sheet->showInView(window_.get());
    const Rect panel = sheet->contentView->convertRectToView(sheet->contentView->bounds(), nullptr);
    EXPECT_EQ(panel.height(), 260);
    EXPECT_LE(panel.maxY(), platform::ui::Screen::bounds().maxY()) << "the panel's foot is on the screen";
    EXPECT_GE(panel.minY(), 0);
    const Rect shownWheel = wheel->convertRectToView(wheel->bounds(), nullptr);
    EXPECT_LE(shownWheel.maxY(), platform::ui::Screen::bounds().maxY());
    EXPECT_TRUE(reachable(*sheet->doneButton));
    EXPECT_TRUE(reachable(*wheel));
    ModalPanel::dismissAllWithoutCalls();
  }
}

TEST_F(ActionSheets, DoneTellsZeroAndCancelOneAfterClosing) {
  // The loop value picks the button and is also the index expected from it: 0 for done, 1 for
  // cancel.
  for (int which : {0, 1}) {
    SCOPED_TRACE(which);
    Picker picker;
    auto sheet = CustomActionSheet::createCustomActionSheetWithDelegate(&picker, 0);
    sheet->titleLabel->text = "开始时间";
    // An owner's picker goes below the line.
    auto owned = std::make_shared<platform::ui::View>(Rect(0, 41, 320, 216));
    // The added view ends at 41 + 216 = 257, inside the 260 high panel.
    sheet->contentView->addSubview(owned);
    sheet->showInView(window_.get());
    ASSERT_TRUE(tap(which == 0 ? *sheet->doneButton : *sheet->cancelButton));
    EXPECT_EQ(picker.clicked, std::vector<int>({which}));
    EXPECT_FALSE(sheet->isVisible());
  }
}

TEST_F(ActionSheets, TouchesOutsideTheSheetsViewsReachNothingWhileItShows) {
  Targets targets;
  auto sheet = IconActionSheet::initWithDelegate(&targets, "分享到", 5);
  sheet->showInView(window_.get());
  // Above the sheet, over the dimmed page.
  EXPECT_EQ(window_->hitTest({160, 30}), nullptr);
  EXPECT_FALSE(window_->tap({160, 30}));
  // Work still queued on the main loop runs first, so a late delegate call or dismissal would show
  // up in the checks below.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(targets.tapped.empty());
  EXPECT_TRUE(sheet->isVisible());
}

}  // namespace
