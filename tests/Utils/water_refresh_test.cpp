// Pull-to-refresh and load-more driven through the window on a table, the
// way a person pulls and releases it, with the manual clock for its
// animations and delayed steps.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Utils/controls/slime_view.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "platform/ui/layer_animation.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

class Rows : public TableViewDataSource {
 public:
  int count = 30;
  int tableViewNumberOfRowsInSection(TableView&, int) override { return count; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    cell->textLabel().text = "通知 " + std::to_string(ip.row + 1);
    return cell;
  }
};

// What the owner heard, in order.
class Owner : public WaterRefreshDelegate, public WaterLoadMoreDelegate {
 public:
  std::vector<std::string> calls;
  void slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) override { calls.push_back("refresh start"); }
  void slimeRefreshEndRefresh(WaterRefreshLoadMoreView&) override { calls.push_back("refresh end"); }
  void loadMoreViewStartLoad(WaterRefreshLoadMoreView&) override { calls.push_back("load start"); }
  void loadMoreViewEndLoad(WaterRefreshLoadMoreView&) override { calls.push_back("load end"); }
};

class WaterRefreshTest : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    auto screen = std::make_shared<ViewController>();
    screen->setTitle("通知");
    showRoot(screen);
    table = std::make_shared<TableView>(Rect(0, 0, 320, 400), TableViewStyle::Plain);
    table->setDataSource(&rows);
    screen->view()->addSubview(table);
    table->reloadData();
    control = WaterRefreshLoadMoreView::initWithWithType(0);
    control->setRefreshDelegate(&owner);
    control->setLoadMoreDelegate(&owner);
    table->addSubview(control);
    settle();
    window().layoutIfNeeded();
  }
  void TearDown() override {
    control->deallocWithCloseConnect();
    ScreenFixture::TearDown();
  }
  double maxOffset() const { return table->maximumContentOffset().y; }
  // The screen as a person sees it: laid out (the footer comes with the
  // table's layout) and scrolled to the end.
  void toBottom() {
    window().layoutIfNeeded();
    table->setContentOffset(Point{0, maxOffset()});
    settle();
  }
  void wait(platform::Clock::Duration d) {
    for (auto t = 0ms; t < d; t += 50ms) advance(50ms);
  }
  Rows rows;
  Owner owner;
  std::shared_ptr<TableView> table;
  std::shared_ptr<WaterRefreshLoadMoreView> control;
};

TEST_F(WaterRefreshTest, PullingDownStretchesTheDropAndReleasingShortOfTheTearStartsNothing) {
  // Beyond the top the content follows the finger at half speed.
  table->beginDragging();
  table->dragBy(0, 40);
  ASSERT_DOUBLE_EQ(table->contentOffset().y, -20);
  EXPECT_EQ(control->frame(), Rect(0, -40, 320, 40));
  EXPECT_EQ(control->slime().stretch(), 0);
  table->dragBy(0, 80);
  ASSERT_DOUBLE_EQ(table->contentOffset().y, -60);
  EXPECT_EQ(control->frame(), Rect(0, -60, 320, 60));
  EXPECT_DOUBLE_EQ(control->slime().endPoint().y - control->slime().startPoint().y, 20);
  EXPECT_NEAR(control->refleshView().transform.a, 0.8667, 1e-4);
  table->endDragging();
  settle();
  EXPECT_FALSE(control->isRefreshing());
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(table->contentOffset().y, 0);
}

// Pulled back a little before the tear, the drop shortens by as much, and
// the icon with it, instead of springing back at once.
TEST_F(WaterRefreshTest, PullingBackShortensTheDropByAsMuch) {
  table->beginDragging();
  table->dragBy(0, 120);
  ASSERT_DOUBLE_EQ(table->contentOffset().y, -60);
  ASSERT_DOUBLE_EQ(control->slime().endPoint().y - control->slime().startPoint().y, 20);
  const double scaled = control->refleshView().transform.a;
  table->dragBy(0, -10);  // back up, the content follows the finger
  ASSERT_DOUBLE_EQ(table->contentOffset().y, -50);
  EXPECT_DOUBLE_EQ(control->slime().endPoint().y - control->slime().startPoint().y, 10);
  EXPECT_GT(control->refleshView().transform.a, scaled);
  EXPECT_LT(control->refleshView().transform.a, 1.0);
  table->endDragging();
  settle();
  EXPECT_FALSE(control->isRefreshing());
}

TEST_F(WaterRefreshTest, PullPastTheTearRefreshesUntilTheOwnerEndsItWithAText) {
  struct Case {
    double finger;
    bool refreshes;
  };
  // 110 finger points pull the content 55 down (a stretch of 15); 180 pull
  // it 90 down, past the drop's tear at 45.
  for (Case c : {Case{110, false}, Case{180, true}}) {
    SCOPED_TRACE(c.finger);
    owner.calls.clear();
    ASSERT_TRUE(drag(*table, 0, c.finger));
    EXPECT_EQ(control->isRefreshing(), c.refreshes);
    if (!c.refreshes) {
      EXPECT_TRUE(owner.calls.empty());
      continue;
    }
    EXPECT_EQ(owner.calls, std::vector<std::string>{"refresh start"});
    // The header stays open with its spinner.
    EXPECT_EQ(table->contentInset.top, 40);
    EXPECT_EQ(table->contentOffset().y, -40);
    EXPECT_NE(screenText().find("(working...)"), std::string::npos) << screenText();

    control->endRefreshWithRemindsWordsRemindImage(std::string("更新了3条通知"), nullptr);
    // A second end while the first closes is ignored.
    control->endRefreshWithRemindsWordsRemindImage(std::string("again"), nullptr);
    wait(300ms);
    EXPECT_NE(screenText().find("更新了3条通知"), std::string::npos) << screenText();
    EXPECT_TRUE(control->isRefreshing());
    wait(600ms);
    EXPECT_FALSE(control->isRefreshing());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"refresh start", "refresh end"}));
    settle();
    EXPECT_EQ(table->contentInset.top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
  }
}

TEST_F(WaterRefreshTest, AnEndDuringTheSpinnersStartWaitsForIt) {
  control->startRefreshWithExpansion();
  EXPECT_EQ(owner.calls, std::vector<std::string>{"refresh start"});
  // The spinner pops in by a key-frame pass of its layer: from nothing past
  // 1.6 times its size and back, in 0.7 s; the view's own value is the end.
  const platform::ui::KeyframeAnimation* pop = platform::ui::animationForKey(control->activityIndicatorView(), "");
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->keyPath, "transform");
  EXPECT_EQ(pop->keyTimes, (std::vector<double>{0, 0.6, 1}));
  ASSERT_EQ(pop->values.size(), 3u);
  EXPECT_NEAR(pop->values[0].d, -0.01, 1e-9);  // a hundredth, turned back half a turn
  EXPECT_EQ(pop->values[1].a, 1.6);
  EXPECT_TRUE(pop->values[2].isIdentity());
  EXPECT_EQ(pop->duration, 0.7);
  EXPECT_TRUE(control->activityIndicatorView().transform.isIdentity());
  control->endRefreshWithRemindsWordsRemindImage(std::string(), nullptr);
  advance(500ms);
  EXPECT_TRUE(control->isRefreshing());  // the 0.7 s pop-in still runs
  wait(600ms);                           // then the 0.3 s shrink
  EXPECT_FALSE(control->isRefreshing());
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"refresh start", "refresh end"}));
}

TEST_F(WaterRefreshTest, WhileRefreshingTheOpenHeaderFollowsTheContent) {
  control->startRefreshWithExpansion();
  settle();
  for (auto [y, inset] : std::vector<std::pair<double, double>>{{100, 0}, {-10, 10}, {-70, 40}}) {
    table->setContentOffset(Point{0, y});
    EXPECT_EQ(table->contentInset.top, inset) << y;
  }
  control->endRefreshWithRemindsWordsRemindImage(std::nullopt, nullptr);
  settle();
}

TEST_F(WaterRefreshTest, PullingUpAtTheEndLoadsMoreOnceAndEndsWithTheIdleText) {
  toBottom();
  EXPECT_NE(screenText().find("加载更多"), std::string::npos) << screenText();
  // Ten finger points move the content 5 beyond the footer: exactly 45,
  // not more.
  table->beginDragging();
  table->dragBy(0, -10);
  ASSERT_DOUBLE_EQ(WaterRefreshLoadMoreView::offsetFromBottom(*table), 45);
  table->endDragging();
  settle();
  EXPECT_FALSE(control->isLoadingMore());
  EXPECT_TRUE(owner.calls.empty());
  toBottom();
  ASSERT_TRUE(drag(*table, 0, -60));  // 30 beyond the footer: more than 45 in all
  EXPECT_TRUE(control->isLoadingMore());
  EXPECT_EQ(control->footerState(), 2);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"load start"});
  EXPECT_NE(screenText().find("(working...)"), std::string::npos) << screenText();

  control->endLoadingMoreWithRemind(std::nullopt);
  wait(250ms);
  EXPECT_FALSE(control->isLoadingMore());
  EXPECT_EQ(control->loadMoreRemind().text, "加载更多");
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"load start", "load end"}));
}

TEST_F(WaterRefreshTest, AnEndingTextShowsForASecondBeforeTheIdleText) {
  toBottom();
  ASSERT_TRUE(tap(*control->loadMoreView()));
  EXPECT_EQ(owner.calls, std::vector<std::string>{"load start"});
  rows.count = 40;
  table->reloadData();
  control->endLoadingMoreWithRemind(std::string("又加载了10条"));
  wait(300ms);
  EXPECT_EQ(control->loadMoreRemind().text, "又加载了10条");
  EXPECT_TRUE(control->isLoadingMore());
  wait(1300ms);
  EXPECT_EQ(control->loadMoreRemind().text, "加载更多");
  EXPECT_FALSE(control->isLoadingMore());
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"load start", "load end"}));
  // The footer moved below the longer content.
  EXPECT_EQ(control->loadMoreView()->frame().minY(), 40 * TableView::kDefaultRowHeightPoints);
}

TEST_F(WaterRefreshTest, NoMoreContentShowsItsTextAndClosesTheFooter) {
  toBottom();
  ASSERT_TRUE(tap(*control->loadMoreView()));
  control->banFunctionOfStartLoadMoreRemind(true, std::nullopt);
  wait(300ms);
  EXPECT_EQ(control->loadMoreRemind().text, "没有更多内容");
  EXPECT_FALSE(control->gesture().enabled);
  EXPECT_EQ(table->contentInset.bottom, 40);
  wait(1700ms);
  EXPECT_EQ(table->contentInset.bottom, 0);
  EXPECT_FALSE(control->isLoadingMore());
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"load start", "load end"}));
  // Pulling up once more starts nothing.
  owner.calls.clear();
  toBottom();
  ASSERT_TRUE(drag(*table, 0, -120));
  EXPECT_FALSE(control->isLoadingMore());
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(WaterRefreshTest, ShortContentHasNoFooterAndPullingUpStartsNothing) {
  rows.count = 3;
  table->reloadData();
  settle();
  EXPECT_TRUE(control->closeLoadMore());
  EXPECT_TRUE(control->loadMoreView()->hidden);
  EXPECT_EQ(table->contentInset.bottom, 0);
  drag(*table, 0, -120);  // the short list may not even move
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(screenText().find("加载更多"), std::string::npos) << screenText();
}

TEST_F(WaterRefreshTest, RefreshAndLoadNeverRunTogether) {
  toBottom();
  control->startLoadingMoreExpansion();
  control->startRefresh();
  settle();
  wait(300ms);
  EXPECT_FALSE(control->isLoadingMore());
  EXPECT_TRUE(control->isRefreshing());
  control->startLoadingMoreExpansion();
  wait(1200ms);
  EXPECT_FALSE(control->isRefreshing());
  EXPECT_TRUE(control->isLoadingMore());
  EXPECT_EQ(owner.calls,
            (std::vector<std::string>{"load start", "refresh start", "load end", "load start", "refresh end"}));
  control->endLoadingMoreWithRemind(std::nullopt);
  settle();
}

TEST_F(WaterRefreshTest, TypesChooseTheParts) {
  control->setType(2);
  EXPECT_TRUE(control->hidden);
  control->startRefreshWithExpansion();
  EXPECT_FALSE(control->isRefreshing());
  control->setType(3);
  settle();
  ASSERT_TRUE(drag(*table, 0, 180));
  EXPECT_FALSE(control->isRefreshing());
  // Starting in place still works on type 3 and tells the owner.
  control->startRefresh();
  EXPECT_TRUE(control->isRefreshing());
  EXPECT_EQ(owner.calls, std::vector<std::string>{"refresh start"});
  // A new type ends the running refresh.
  control->setType(1);
  settle();
  EXPECT_FALSE(control->isRefreshing());
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"refresh start", "refresh end"}));
  EXPECT_EQ(control->loadMoreView(), nullptr);
}

TEST_F(WaterRefreshTest, LeavingTheTableCancelsTheDelayedSteps) {
  toBottom();
  ASSERT_TRUE(tap(*control->loadMoreView()));
  control->endLoadingMoreWithRemind(std::string("好了"));
  wait(300ms);
  control->removeFromSuperview();
  wait(2000ms);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"load start"});
  table->addSubview(control);
  // Back on its table, the owner's next end closes the load that was
  // closing when the control left.
  settle();
  ASSERT_TRUE(control->isLoadingMore());
  control->endLoadingMoreWithRemind(std::nullopt);
  wait(3000ms);
  EXPECT_FALSE(control->isLoadingMore());
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"load start", "load end"}));
}

}  // namespace
