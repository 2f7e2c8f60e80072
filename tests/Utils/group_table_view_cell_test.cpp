// The grouped cell's separator lines by its place in the group, in a table
// on screen.
#include "Utils/group_table_view_cell.h"

#include "control_window.h"
#include "platform/ui/table_view.h"

namespace {

using platform::ui::IndexPath;

// Three rows are the smallest group in which the first, middle and last kinds each occur once.
class Group : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
 public:
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 3; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&, IndexPath ip) override {
    auto cell = std::make_shared<GroupTableViewCell>();
    // The cell is made in code, so awakeFromNib is called by hand. Without it the line views stay
    // null, as the plain cell at the end of the test shows, and the position type set next would
    // have no lines to place.
    cell->awakeFromNib();
    cell->setCellPositionType(ip.row == 0 ? GroupTableViewCell::kFirst
                              : ip.row == 2 ? GroupTableViewCell::kLast
                                            : GroupTableViewCell::kMiddle);
    cell->textLabel().text = "第" + std::to_string(ip.row + 1) + "项";
    return cell;
  }
};

class GroupCells : public controltest::ControlWindow {};

TEST_F(GroupCells, FullLinesAroundTheGroupAndIndentedOnesBetween) {
  auto page = std::make_shared<platform::ui::ViewController>();
  show(page);
  Group group;
  auto table = std::make_shared<platform::ui::TableView>(platform::ui::Rect(0, 64, 320, 400),
                                                         platform::ui::TableViewStyle::Grouped);
  table->setDataSource(&group);
  table->setDelegate(&group);
  page->view()->addSubview(table);
  table->reloadData();
  window_->layoutIfNeeded();
  // The cast gives null for a missing cell as well as for one of another class, so the ASSERT
  // below guards every later dereference.
  const auto cell = [&](int r) {
    return std::dynamic_pointer_cast<GroupTableViewCell>(table->cellForRowAtIndexPath(IndexPath{0, r}));
  };
  ASSERT_TRUE(cell(0) && cell(1) && cell(2));
  EXPECT_EQ(cell(0)->topLineImageView->superview(), cell(0).get());
  EXPECT_EQ(cell(0)->topLineImageView->frame().origin.x, 0);
  EXPECT_EQ(cell(0)->bomttonLineImageView->superview(), nullptr);
  EXPECT_EQ(cell(1)->topLineImageView->frame().origin.x, 20);
  EXPECT_EQ(cell(1)->bomttonLineImageView->superview(), nullptr);
  auto last = cell(2);
  EXPECT_EQ(last->topLineImageView->frame().origin.x, 20);
  ASSERT_EQ(last->bomttonLineImageView->superview(), last.get());
  // Laid out directly so that the bottom line is placed from the cell's present height before its
  // frame is read. Its lower edge ends half a point above the cell's: at 44 points high, 43.5.
  last->layoutSubviews();
  EXPECT_EQ(last->bomttonLineImageView->frame().origin.x, 0);
  EXPECT_EQ(last->bomttonLineImageView->frame().maxY(), last->frame().size.height - 0.5);

  // A later change of type takes the lines off the cell but keeps the views themselves, so both
  // can still be asked for their superview.
  last->setCellPositionType(GroupTableViewCell::kNoLines);
  EXPECT_EQ(last->topLineImageView->superview(), nullptr);
  EXPECT_EQ(last->bomttonLineImageView->superview(), nullptr);
  GroupTableViewCell plain;
  plain.setCellPositionType(GroupTableViewCell::kSingle);  // made in code: no lines to show
  EXPECT_EQ(plain.topLineImageView, nullptr);
}

}  // namespace
