/*
 * Builds an employee row once, with its parts findable by tag, and refills it for whoever the row
 * is to show. Both fills look the parts up again, let UserDisplayUtil draw the avatar first, and
 * then place the name and the second line from the avatar's resulting frame. They differ in the
 * avatar's place and in the second line, which holds either the signature or the department path.
 */
#include "org/new_emp_cell.h"

#include "org/user_display_util.h"
#include "store/records/emp.h"

using namespace platform::ui;

namespace {
constexpr double kNewEmpRowHeight = 60;
}

NewEmpCell::NewEmpCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::Gray;
  accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
  auto logo = UserDisplayUtil::getUserLogoView();
  logo->tag = kLogoTag;
  // The avatar has to take touches itself, because the contacts tab hangs a tap recogniser on it
  // in search results.
  logo->userInteractionEnabled = true;
  const Rect f = logo->frame();
  logo->setFrame(Rect(30, (kNewEmpRowHeight - f.height()) / 2, f.width(), f.height()));
  auto id = std::make_shared<Label>(Rect(0, 0, 0, 0));
  id->tag = kIdTag;
  // Carries the employee id as text for the avatar's tap handler. It is a child of the avatar, so
  // it is found through the avatar's own viewWithTag.
  id->hidden = true;
  logo->addSubview(id);
  contentView().addSubview(logo);

  auto name = std::make_shared<Label>(Rect(83, 6, 220, 24));
  name->tag = kNameTag;
  name->font = Font::systemFont(16);
  name->lineBreakMode = LineBreakMode::TruncateTail;
  contentView().addSubview(name);

  auto second = std::make_shared<Label>(Rect(83, 0, 220, 0));
  second->tag = kSecondLineTag;
  second->font = Font::systemFont(14);
  second->textColor = Color::rgb255(155, 155, 155);
  second->contentMode = ContentMode::Top;
  second->lineBreakMode = LineBreakMode::TruncateTail;
  contentView().addSubview(second);
}

void NewEmpCell::configureCellAndDisplayStatus(const Emp& emp, bool displayStatus) {
  auto* logo = static_cast<ImageView*>(contentView().viewWithTag(kLogoTag));
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  auto* second = static_cast<Label*>(contentView().viewWithTag(kSecondLineTag));
  if (displayStatus) {
    UserDisplayUtil::setUserLogoViewAndEmpAndDisplayCurUserStatus(*logo, emp, true);
  } else {
    UserDisplayUtil::setOnlineUserLogoViewAndEmp(*logo, emp);
  }
  // Read after the display call, since all that follows depends on the avatar's current size: a
  // height of 40 gives y = (60 - 40) / 2 = 10.
  const Rect lf = logo->frame();
  logo->setFrame(Rect(30, (kNewEmpRowHeight - lf.height()) / 2, lf.width(), lf.height()));
  static_cast<Label*>(logo->viewWithTag(kIdTag))->text = std::to_string(emp.emp_id());
  name->text = emp.emp_name();
  name->setFrame(Rect(logo->frame().maxX() + 5, logo->frame().minY(), 220, lf.height() / 2));
  second->text = emp.signature();
  second->setFrame(Rect(name->frame().minX(), 30, name->frame().width(), 25));
  // An empty signature counts as absent: the name alone, centred.
  if (second->text.empty()) name->setCenter(Point{name->center().x, kNewEmpRowHeight / 2});
}

void NewEmpCell::configureWithDeptCell(const Emp& emp) {
  auto* logo = static_cast<ImageView*>(contentView().viewWithTag(kLogoTag));
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  auto* second = static_cast<Label*>(contentView().viewWithTag(kSecondLineTag));
  UserDisplayUtil::setUserLogoViewAndEmpAndDisplayCurUserStatus(*logo, emp, true);
  const Rect lf = logo->frame();
  logo->setFrame(Rect(10, lf.minY(), lf.width(), lf.height()));
  static_cast<Label*>(logo->viewWithTag(kIdTag))->text = std::to_string(emp.emp_id());
  name->text = emp.emp_name();
  name->setFrame(Rect(logo->frame().maxX() + 5, logo->frame().minY(), 220, lf.height() / 2));
  second->setFrame(Rect(name->frame().minX(), 30, name->frame().width(), 25));
  second->text = emp.parent_dept_list();
  // With a path the name moves to y 7.5, clear of the second line at y 30; without one it stays
  // level with the avatar's top.
  if (!second->text.empty()) {
    Rect nf = name->frame();
    name->setFrame(Rect(nf.minX(), 7.5, nf.width(), nf.height()));
  }
}
