// The sideways table as the picture preview strip uses it: columns tapped
// through the window, offsets and sizes the sideways way round.
#include "Utils/itt_landscape_table_view.h"

#include "control_window.h"

namespace {

using platform::ui::IndexPath;
using platform::ui::Rect;

class Pictures : public ITTLandscapeTableViewDataSource, public ITTLandscapeTableViewDelegate {
 public:
  int numberOfRowsInLandscapeTableView(ITTLandscapeTableView&) override { return 6; }
  bool respondsToWidth() const override { return widths; }
  double landscapeTableViewWidthForRowAtIndexPath(ITTLandscapeTableView&, IndexPath) override { return 100; }
  void landscapeTableViewDidSelectRowAtIndexPath(ITTLandscapeTableView&, IndexPath ip) override {
    selected.push_back(ip.row);
  }
  bool widths = true;
  std::vector<int> selected;
};

class Landscape : public controltest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    auto page = std::make_shared<platform::ui::ViewController>();
    show(page);
    strip_ = std::make_shared<ITTLandscapeTableView>(Rect(0, 100, 320, 120));
    strip_->setDataSource(&pictures_);
    strip_->setDelegate(&pictures_);
    page->view()->addSubview(strip_);
    platform::RunLoop::main().runUntilIdle();  // the first load comes on the next turn
    window_->layoutIfNeeded();
  }
  Pictures pictures_;
  std::shared_ptr<ITTLandscapeTableView> strip_;
};

TEST_F(Landscape, TheInnerTableIsTurnedAndOffsetsAreGivenSideways) {
  EXPECT_EQ(strip_->_tableView->frame().size, (platform::ui::Size{120, 320}));
  const Rect covered = strip_->_tableView->transformedFrame();  // it covers the view
  EXPECT_NEAR(covered.origin.x, 0, 1e-9);
  EXPECT_NEAR(covered.origin.y, 0, 1e-9);
  EXPECT_NEAR(covered.size.width, 320, 1e-9);
  EXPECT_NEAR(covered.size.height, 120, 1e-9);
  EXPECT_NEAR(strip_->contentSize().width, 600, 0.01);  // six columns of 100 (and no header or footer)
  strip_->setContentOffset({120, 0});
  EXPECT_EQ(strip_->_tableView->contentOffset(), (platform::ui::Point{0, 120}));
  EXPECT_EQ(strip_->contentOffset(), (platform::ui::Point{120, 0}));
  strip_->setContentInset(platform::ui::EdgeInsets{0, 15, 0, 20});
  EXPECT_EQ(strip_->_tableView->contentInset, (platform::ui::EdgeInsets{15, 0, 20, 0}));
  EXPECT_EQ(strip_->contentOffset(), (platform::ui::Point{-15, 0}));  // the start of the content

  pictures_.widths = false;
  strip_->reloadData();
  EXPECT_NEAR(strip_->contentSize().width, 0, 0.01);  // no widths: columns of no width
}

TEST_F(Landscape, TappingAColumnTellsTheDelegate) {
  auto cell = strip_->_tableView->cellForRowAtIndexPath(IndexPath{0, 1});
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(*cell));
  EXPECT_EQ(pictures_.selected, std::vector<int>{1});
  EXPECT_FALSE(cell->isSelected());  // deselected at once
}

}  // namespace
