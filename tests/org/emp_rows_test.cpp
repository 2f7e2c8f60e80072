// The employee rows of the directory screens: where the name and the
// second line sit with and without a signature or department path, which
// presence badge shows (the user's own included or not), the older row's
// indentation, and the id the avatar carries after a reuse.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "org/emp_cell.h"
#include "org/new_emp_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/emp.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class EmpRows : public testsupport::ImScreenFixture {
 protected:
  static std::shared_ptr<Emp> person(int id, const std::string& name, int status, int login) {
    auto e = std::make_shared<Emp>();
    e->setEmp_id(id);
    e->setEmp_name(name);
    e->setEmp_status(status);
    e->setLoginType(login);
    return e;
  }
  template <typename Cell>
  static Label& label(Cell& cell, int tag) {
    return *static_cast<Label*>(cell.contentView().viewWithTag(tag));
  }
  // The one badge the avatar shows ("" for none).
  template <typename Cell>
  static std::string badge(Cell& cell) {
    View* logo = cell.contentView().viewWithTag(Cell::kLogoTag);
    for (int tag = 1000; tag <= 1003; ++tag) {
      View* b = logo->viewWithTag(tag);
      if (b && !b->hidden) return b->accessibilityLabel;
    }
    return "";
  }
  template <typename Cell>
  static std::string carriedId(Cell& cell) {
    View* logo = cell.contentView().viewWithTag(Cell::kLogoTag);
    return static_cast<Label*>(logo->viewWithTag(Cell::kIdTag))->text;
  }
};

TEST_F(EmpRows, TheContactsTabRowPlacesItsLinesByWhatTheyHold) {
  NewEmpCell cell("empCellID");
  auto e = person(7001, "周敏", 0, 0);
  e->setSignature("今天在上海");
  cell.configureCell(*e);
  EXPECT_EQ(label(cell, NewEmpCell::kNameTag).frame(), (Rect{83, 6, 220, 24}));
  EXPECT_EQ(label(cell, NewEmpCell::kSecondLineTag).frame(), (Rect{83, 30, 220, 25}));
  EXPECT_EQ(label(cell, NewEmpCell::kSecondLineTag).contentMode, ContentMode::Top);
  EXPECT_EQ(carriedId(cell), "7001");
  // The same row refilled without a signature: the name alone, centred.
  auto other = person(7002, "吴涛", 1, 0);
  cell.configureCell(*other);
  EXPECT_EQ(label(cell, NewEmpCell::kNameTag).center().y, 30);
  EXPECT_EQ(label(cell, NewEmpCell::kNameTag).frame().minX(), 83);
  EXPECT_EQ(carriedId(cell), "7002") << "the avatar opens the employee now shown";
  EXPECT_EQ(badge(cell), "status_leave");

  // As a search result: the avatar moves left, the name rises to 7.5 over
  // a department path and stays at the top half without one.
  struct Case {
    const char* path;
    double nameY;
  } cases[] = {{"演示科技有限公司/研发部", 7.5}, {"", 6}};
  for (const auto& c : cases) {
    auto r = person(7003, "郑洁", 2, 0);
    r->setParent_dept_list(c.path);
    NewEmpCell result("empCellID");
    result.configureWithDeptCell(*r);
    EXPECT_EQ(result.contentView().viewWithTag(NewEmpCell::kLogoTag)->frame().minX(), 10) << c.path;
    EXPECT_EQ(label(result, NewEmpCell::kNameTag).frame(), (Rect{63, c.nameY, 220, 24})) << c.path;
    EXPECT_EQ(label(result, NewEmpCell::kSecondLineTag).text, c.path);
    EXPECT_EQ(badge(result), "offline_icon");
  }
}

TEST_F(EmpRows, BadgesByTheDisplayFlagAndForTheUserHimself) {
  auto online = person(7004, "孙宇", 0, 3);
  NewEmpCell row("empCellID");
  row.configureCell(*online);
  EXPECT_EQ(badge(row), "pc_login");
  row.configureCellAndDisplayStatus(*online, false);
  EXPECT_EQ(badge(row), "") << "the portrait alone";

  auto self = person(static_cast<int>(userId()), "演示用户", 0, 0);
  NewEmpCell own("empCellID");
  own.configureCell(*self);
  EXPECT_EQ(badge(own), "cell_phone") << "the contacts tab shows the user's own presence";
  EmpCell older("empCellID");
  older.configureCellAndDisplayStatus(*self, true);
  EXPECT_EQ(badge(older), "") << "the older row does not";
  older.configureCellAndDisplayStatus(*online, true);
  EXPECT_EQ(badge(older), "pc_login");
  EXPECT_EQ(label(older, EmpCell::kNameTag).textColor, Color::rgb255(115, 115, 115));
}

TEST_F(EmpRows, TheOlderRowIndentsByItsLevel) {
  EmpCell cell("empCellID");
  cell.setFrame(Rect(0, 0, 320, 64));
  cell.indentationWidth = 10;
  auto e = person(7005, "冯静", 2, 0);
  e->emp_level = 3;
  e->setSignature("请假中");
  cell.configureCell(*e);
  EXPECT_EQ(label(cell, EmpCell::kNameTag).frame(), (Rect{63, 8, 230, 24}));
  EXPECT_EQ(label(cell, EmpCell::kSecondLineTag).frame().origin, (Point{63, 30}));
  EXPECT_EQ(label(cell, EmpCell::kSecondLineTag).contentMode, ContentMode::Top);
  EXPECT_EQ(badge(cell), "") << "configureCell shows no presence";
  cell.indentationLevel = 3;
  cell.layoutSubviews();
  EXPECT_EQ(cell.contentView().frame().minX(), 30);
  EXPECT_LE(cell.contentView().frame().maxX(), 320);

  // A search result: the full width again, and the department path.
  e->setParent_dept_list("演示科技有限公司/人事部");
  cell.configureWithDeptCell(*e);
  EXPECT_EQ(label(cell, EmpCell::kNameTag).frame().width(), 260);
  EXPECT_EQ(label(cell, EmpCell::kSecondLineTag).text, "演示科技有限公司/人事部");
}

}  // namespace
