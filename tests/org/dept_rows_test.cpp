// The department and group rows of the directory screens: the older tree's
// row with its arrow and indentation, the search row of a department with
// or without a telephone number (a reused row shows nothing of the last
// department), and the group row's title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "org/dept_cell.h"
#include "org/group_cell.h"
#include "org/new_dept_cell.h"
#include "org/search_dept_cell.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class DeptRows : public testsupport::ScreenFixture {
 protected:
  static std::shared_ptr<Dept> dept(const std::string& name, int level, bool extended, const std::string& tel = "") {
    auto d = std::make_shared<Dept>();
    d->setDept_name(name);
    d->dept_level = level;
    d->isExtended = extended;
    d->dept_tel = tel;
    return d;
  }
  static std::string pictureOf(const ImageView* view) {
    return view && view->image ? view->image->name : "";
  }
};

TEST_F(DeptRows, TheTreeRowShowsItsArrowAndIndentsByItsLevel) {
  auto top = std::make_shared<DeptCell>("deptCellID");
  auto deep = std::make_shared<DeptCell>("deptCellID");
  for (auto& cell : {top, deep}) cell->setFrame(Rect(0, 0, 320, 45));
  top->configCell(*dept("研发部", 0, true));
  deep->indentationLevel = 2;
  deep->configCell(*dept("移动开发组", 2, false));
  top->layoutSubviews();
  deep->layoutSubviews();

  EXPECT_EQ(pictureOf(static_cast<ImageView*>(top->contentView().viewWithTag(DeptCell::kArrowTag))), "arrow_down");
  EXPECT_EQ(pictureOf(static_cast<ImageView*>(deep->contentView().viewWithTag(DeptCell::kArrowTag))), "arrow_right");
  const View* topName = top->contentView().viewWithTag(DeptCell::kNameTag);
  const View* deepName = deep->contentView().viewWithTag(DeptCell::kNameTag);
  EXPECT_EQ(static_cast<const Label*>(deepName)->text, "移动开发组");
  // Two levels down: the content starts two indentation widths in, and the
  // name gives up as much of its width.
  EXPECT_DOUBLE_EQ(deep->contentView().frame().minX() - top->contentView().frame().minX(), 2 * deep->indentationWidth);
  EXPECT_DOUBLE_EQ(topName->frame().width() - deepName->frame().width(), 2 * deep->indentationWidth);
}

TEST_F(DeptRows, ASearchRowShowsTheNumberOrItsAbsenceWhateverItShowedBefore) {
  struct Case {
    const char* tel;
    bool extended;
    const char* shownNumber;
    bool callShown;
    const char* arrow;
  } cases[] = {
      {"010-1001", false, "010-1001", true, "arrow_right"},
      {"", true, "暂无号码", false, "arrow_down"},
      {"010-1002", false, "010-1002", true, "arrow_right"},
  };
  auto cell = std::make_shared<SearchDeptCell>("searchDeptCellID");  // one row, reused
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tel);
    cell->configureCell(*dept("市场部", 1, c.extended, c.tel));
    EXPECT_EQ(static_cast<Label*>(cell->contentView().viewWithTag(SearchDeptCell::kNameTag))->text, "市场部");
    EXPECT_EQ(static_cast<Label*>(cell->contentView().viewWithTag(SearchDeptCell::kCaptionTag))->text, "部门电话:");
    EXPECT_EQ(static_cast<Label*>(cell->contentView().viewWithTag(SearchDeptCell::kNumberTag))->text, c.shownNumber);
    auto* call = static_cast<Button*>(cell->contentView().viewWithTag(SearchDeptCell::kCallTag));
    EXPECT_EQ(!call->hidden, c.callShown);
    if (c.callShown) {
      EXPECT_EQ(call->titleLabel().text, c.tel);  // the number the call dials
    }
    EXPECT_EQ(pictureOf(&cell->imageView()), c.arrow);
  }
}

TEST_F(DeptRows, TheGroupRowShowsTheGroupsTitle) {
  auto cell = std::make_shared<GroupCell>("groupCellID");
  Conversation group;
  group.conv_title = "研发讨论组";
  group.conv_remark = "我们的组";
  cell->configCell(group);
  const auto* title = static_cast<Label*>(cell->contentView().viewWithTag(GroupCell::kTitleTag));
  EXPECT_EQ(title->text, "研发讨论组");
  const View* logo = cell->contentView().viewWithTag(GroupCell::kLogoTag);
  ASSERT_TRUE(logo);
  // The title runs from beside the logo to the row's end.
  EXPECT_GT(title->frame().minX(), logo->frame().maxX());
  EXPECT_DOUBLE_EQ(title->frame().maxX(), cell->frame().width());
  EXPECT_EQ(cell->accessoryType, TableViewCellAccessoryType::None);
}

// The contacts tab's department name, laid on any row, takes its place from
// that row's frame: 40 points in, 70 points narrower, the row's height.
TEST_F(DeptRows, TheDepartmentNameOnAnotherRowFollowsThatRowsFrame) {
  struct Case {
    Rect row;
    Rect name;
  } cases[] = {{Rect(0, 0, 320, 50), Rect(40, 0, 250, 50)}, {Rect(10, 4, 280, 60), Rect(50, 4, 210, 60)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.width());
    auto row = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "pickerDept");
    row->setFrame(c.row);
    NewDeptCell::addCommonView(*row);
    const auto* name = dynamic_cast<Label*>(row->contentView().viewWithTag(NewDeptCell::kNameTag));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->frame(), c.name);
    EXPECT_EQ(name->font.pointSize, 16);
    EXPECT_EQ(name->numberOfLines, 2);
    EXPECT_EQ(name->lineBreakMode, LineBreakMode::CharWrap);
  }
}

}  // namespace
