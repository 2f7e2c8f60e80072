// A small screen holding the controls, drawn as a picture to look at: the
// segment strip with its badges above a list that is refreshing, the
// segmented buttons, and the HUD over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Utils/controls/badge_view_item.h"
#include "Utils/custom_action_sheet.h"
#include "Utils/qz_utils.h"
#include "Utils/tn_timer_view.h"
#include "Utils/icon_action_sheet.h"
#include "Utils/controls/hud_helpers.h"
#include "Utils/controls/segment_controller.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "render/screen_picture.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

// A list of twelve fixed notices, enough to fill the table under the controls.
class Notices : public TableViewDataSource {
 public:
  int tableViewNumberOfRowsInSection(TableView&, int) override { return 12; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    // A new cell gets the same identifier that is asked for here, otherwise it could never be
    // reused. The texts are set after this choice, so a reused cell does not keep those of its
    // former row.
    auto cell = t.dequeueReusableCellWithIdentifier("n");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "n");
    cell->textLabel().text = "关于年终总结的通知 " + std::to_string(ip.row + 1);
    cell->detailTextLabel().text = "行政部 · 12月16日";
    return cell;
  }
};

class ControlsPicture : public testsupport::ScreenFixture {
 protected:
  // The tests install a text measurer for the whole process. It is taken out here, before the base
  // class cleans up, so that later tests do not measure with it.
  void TearDown() override {
    TextMeasurer::setCurrent(nullptr);
    ScreenFixture::TearDown();
  }
  // The picture, and beside it the screen as the console prints it.
  void write(const std::string& name) {
    const auto dir = std::filesystem::path(ORVIX_BINARY_DIR) / "pictures";
    std::filesystem::create_directories(dir);
    std::string error;
    // A failed assertion leaves this helper but not the test that called it: the text file is then
    // not written, and the test goes on with its failure recorded.
    ASSERT_TRUE(render::writeWindowPicture(window(), dir / (name + ".png"), &error)) << error;
    std::ofstream(dir / (name + ".txt")) << screenText();
  }
};

TEST_F(ControlsPicture, NoticeListWithSegmentsRefreshAndHud) {
  // Installed before the first view is built, so that all text on the page is measured the same
  // way.
  render::installPangoTextMeasurer();
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("通知公告");
  showRoot(screen);
  View& page = *screen->view();
  page.backgroundColor = Color::white();
  const double w = page.bounds().width();
  // The strip takes y 0 to 44, the buttons 52 to 82 and the table everything from 90 down, so none
  // covers another.
  auto strip = CYSegmentContoller::initWithFrameStyleItemsActionBlock(Rect(0, 0, w, 44), 1,
                                                                     {"全部", "未读", "已读"}, nullptr);
  strip->setSelectedTextColor(Color::rgb255(33, 83, 140));
  strip->setUnderlineHeight(3);
  page.addSubview(strip);
  // The number comes first and the index second: 5 goes on segment 1 and 120 on segment 2. The
  // text check below finds the 5 beside 未读, the segment at index 1.
  strip->setBadgeNumberAtIndex(5, 1);
  strip->setBadgeNumberAtIndex(120, 2);
  auto buttons = std::make_shared<SegmentedButton>(Rect(20, 52, w - 40, 30));
  page.addSubview(buttons);
  buttons->initWithTitlesButtonTintNormalButtonTintPressedActionHandler({"进行中", "已完成", "已归档"}, Color::white(),
                                                                      Color::rgb255(33, 83, 140), nullptr);
  buttons->setCornerRadius(5);
  Notices notices;
  auto table = std::make_shared<TableView>(Rect(0, 90, w, page.bounds().height() - 90), TableViewStyle::Plain);
  // The table is given the address of a local object, which must live as long as the table asks it
  // for rows.
  table->setDataSource(&notices);
  page.addSubview(table);
  table->reloadData();
  auto refresh = WaterRefreshLoadMoreView::initWithWithType(0);
  table->addSubview(refresh);
  settle();
  // No delegate takes part, so the refresh goes on until the test ends it. That keeps the working
  // state on screen for both pictures.
  refresh->startRefreshWithExpansionWithoutDelegate();
  settle();
  const std::string text = screenText();
  EXPECT_NE(text.find("未读) (5)"), std::string::npos) << text;
  EXPECT_NE(text.find("(working...)"), std::string::npos) << text;
  write("controls_refreshing");

  // The HUD is drawn over the list while it is still refreshing. Its progress of 0.4 agrees with
  // the 2/5 in its text.
  ActivityHUDHelper::displayMBHUDDeterminateActivityViewInWithTextDescription(page, "正在上传附件", "2/5");
  ActivityHUDHelper::MBHUDActivityViewInViewSetProgress(page, 0.4f);
  settle();
  write("controls_hud");
  // The HUD goes first, then the refresh ends without words or picture. The closing call waits
  // until settle() has let that ending play out.
  ActivityHUDHelper::removeMBHUDActivityViewIn(page);
  refresh->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
  settle();
  refresh->deallocWithCloseConnect();
}

// The drawn cell badges, plain and with their shadow, at twice their size
// so that the gloss and the shadow can be seen.
TEST_F(ControlsPicture, CellBadgesPlainAndShadowed) {
  render::installPangoTextMeasurer();
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("角标");
  showRoot(screen);
  View& page = *screen->view();
  page.backgroundColor = Color::white();
  // Three badges stand in a row, 100 points apart from x 50, first plain and then shadowed. The
  // rows are 70 apart because a badge 24 high shows at 48 once doubled.
  double y = 20;
  for (bool shadow : {false, true}) {
    double x = 50;
    // One digit, two digits and a text that is no number, to show how the badge treats different
    // widths and contents.
    for (const char* text : {"3", "42", "新"}) {
      auto badge = std::make_shared<UIBadgeView>(Rect(x, y, 60, 24));
      badge->setBadgeString(std::string(text));
      badge->setShadowEnabled(shadow);
      // The badge keeps its own size of 60 by 24 and is magnified by the transform. A larger frame
      // would change what is drawn instead of enlarging it.
      badge->transform = AffineTransform::scale(2, 2);
      page.addSubview(badge);
      x += 100;
    }
    y += 70;
  }
  settle();
  write("controls_cell_badges");
}

class SettingsRows : public TableViewDataSource {
 public:
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  // One row in the first section and three in the second give a card that stands alone, and a card
  // with a top, a middle and a bottom row.
  int tableViewNumberOfRowsInSection(TableView&, int section) override { return section == 0 ? 1 : 3; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    // A new cell is made for each request, so no card styling from another position can be left on
    // it.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "s");
    static const char* names[] = {"清除缓存", "消息提醒", "语言", "关于"};
    // Section 0 uses the first name, and rows 0 to 2 of section 1 use names 1 to 3. The row counts
    // above must stay in step with this list.
    cell->textLabel().text = names[ip.section == 0 ? 0 : ip.row + 1];
    // The cell gets the table's width before it is styled, since the table has not placed it yet
    // at this point.
    cell->setFrame(Rect(0, 0, t.bounds().width(), 44));
    QZUtils::iOS6GroupedTableViewCellForRowAtIndexPath(&t, *cell, ip);
    return cell;
  }
};

TEST_F(ControlsPicture, GroupedCardsAndTheCountdownRing) {
  render::installPangoTextMeasurer();
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("设置");
  showRoot(screen);
  View& page = *screen->view();
  page.backgroundColor = Color::rgb255(239, 239, 244);
  const double w = page.bounds().width();
  SettingsRows rows;
  auto table = std::make_shared<TableView>(Rect(0, 0, w, 260), TableViewStyle::Grouped);
  table->backgroundColor = Color::clear();
  table->setDataSource(&rows);
  page.addSubview(table);
  table->reloadData();
  auto ring = TNTimerView::initWithFrameTimeIntervalTargetSelector(Rect(w / 2 - 40, 280, 80, 80), 8, [] {});
  page.addSubview(ring);
  ring->action();
  // Three seconds of an eight-second cycle bring the ring to 3/8, an arc of 135 degrees.
  advance(std::chrono::seconds(3));
  settle();
  // The test never sets this style itself; the data source hands the table to the card styling
  // along with each cell.
  EXPECT_EQ(table->separatorStyle, TableViewCellSeparatorStyle::None);
  write("controls_grouped_cards_ring");
  // A started ring runs cycle after cycle, so it is taken off the page before the test ends.
  ring->removeFromSuperview();
}

// Supplies five coloured squares with names for the icon sheet. The count, the list of names and
// the 5 passed when the sheet is created must agree, because the index goes straight into the
// array.
class ShareTargets : public IconActionSheetDelegate {
 public:
  int numberOfItemsInActionSheet(IconActionSheet&) override { return 5; }
  std::shared_ptr<IconActionSheetCell> cellForActionAtIndex(IconActionSheet&, int index) override {
    static const char* names[] = {"微信", "朋友圈", "微博", "QQ", "邮件"};
    auto cell = std::make_shared<IconActionSheetCell>();
    cell->index = index;
    cell->iconView->backgroundColor = Color::rgb255(64, 118, 196);
    cell->titleLabel->text = names[index];
    return cell;
  }
  void didTapOnItemAtIndex(IconActionSheet&, int) override {}
};

TEST_F(ControlsPicture, TheIconSheetAndThePanelSheet) {
  render::installPangoTextMeasurer();
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("分享");
  showRoot(screen);
  screen->view()->backgroundColor = Color::white();
  ShareTargets targets;
  auto icons = IconActionSheet::initWithDelegate(&targets, "分享到", 5);
  icons->showInView(screen->view().get());
  settle();
  write("controls_icon_sheet");
  // The grid's items are what a touch reaches where they show.
  View* hit = window().hitTest(icons->items[4]->convertPointToView({37, 30}, nullptr));
  EXPECT_TRUE(hit && hit->isDescendantOfView(icons->items[4].get()));
  // Closes the first sheet, which would otherwise still be up when the second one is drawn.
  ModalPanel::dismissAllWithoutCalls();

  auto panel = CustomActionSheet::createCustomActionSheetWithDelegate(nullptr, 0);
  panel->titleLabel->text = "开始时间";
  panel->showInView(screen->view().get());
  settle();
  write("controls_panel_sheet");
  // The panels are reached through static calls rather than through this page, so they are closed
  // here and none stays up for the next test.
  ModalPanel::dismissAllWithoutCalls();
}

}  // namespace
