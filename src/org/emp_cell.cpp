/*
 * Builds an employee row's views once and refills them each time the row is used for another
 * employee. The constructor lays out avatar, name and second line and gives each a tag; the two
 * configure methods find them again by those tags, so tags and view types must stay in step with
 * the casts. One fills a tree row with the signature, the other a row with the department path.
 * layoutSubviews then shifts the whole content by the row's indentation.
 */
#include "org/emp_cell.h"

#include "org/user_display_util.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/emp.h"

using namespace platform::ui;

namespace {
constexpr double kEmpRowHeight = 64;
constexpr double kEmpNameWidth = 260;
}  // namespace

EmpCell::EmpCell(const std::string& reuseIdentifier) : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setFrame(Rect(0, 0, 320, kEmpRowHeight));
  selectionStyle = TableViewCellSelectionStyle::Gray;
  auto logo = UserDisplayUtil::getUserLogoView();
  logo->tag = kLogoTag;
  logo->userInteractionEnabled = true;
  const Rect lf = logo->frame();
  // Centres the avatar in the row: one 40 points high starts at y 12. The name is placed from this
  // frame, so the avatar must be set first.
  logo->setFrame(Rect(10, (kEmpRowHeight - lf.height()) / 2, lf.width(), lf.height()));
  auto id = std::make_shared<Label>(Rect(0, 0, 0, 0));
  id->tag = kIdTag;
  id->hidden = true;
  logo->addSubview(id);
  contentView().addSubview(logo);

  auto name = std::make_shared<Label>(
      Rect(logo->frame().maxX() + 5, logo->frame().minY(), kEmpNameWidth, logo->frame().height() / 2));
  name->tag = kNameTag;
  name->backgroundColor = Color::clear();
  name->lineBreakMode = LineBreakMode::TruncateTail;
  contentView().addSubview(name);

  auto second = std::make_shared<Label>(Rect(name->frame().minX(), 0, kEmpNameWidth, 0));
  second->tag = kSecondLineTag;
  second->font = Font::systemFont(12);
  second->textColor = Color::gray();
  second->contentMode = ContentMode::Top;
  second->backgroundColor = Color::clear();
  second->numberOfLines = 2;
  second->lineBreakMode = LineBreakMode::TruncateTail;
  contentView().addSubview(second);
}

void EmpCell::configureCellAndDisplayStatus(const Emp& emp, bool displayStatus) {
  auto* logo = static_cast<ImageView*>(contentView().viewWithTag(kLogoTag));
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  auto* second = static_cast<Label*>(contentView().viewWithTag(kSecondLineTag));
  if (displayStatus) {
    UserDisplayUtil::setUserLogoViewAndEmp(*logo, emp);
    UserDisplayUtil::setNameColorAndEmpStatus(*name, emp.emp_status());
  } else {
    UserDisplayUtil::setOnlineUserLogoViewAndEmp(*logo, emp);
  }
  static_cast<Label*>(logo->viewWithTag(kIdTag))->text = std::to_string(emp.emp_id());
  // The name gives up the width that the indentation takes, which keeps its right edge in place:
  // at level 2 with a width of 10 per level it is 240 instead of 260. This relies on emp_level
  // equalling the row's indentationLevel, which layoutSubviews uses.
  const double indent = emp.emp_level * indentationWidth;
  name->text = emp.emp_name();
  const Rect nf = name->frame();
  // The width is worked out from the constant and not from the current frame, so a reused cell
  // does not get narrower each time.
  name->setFrame(Rect(nf.minX(), nf.minY(), kEmpNameWidth - indent, nf.height()));
  second->text = emp.signature();
  // sizeToFit left the label at the size of the previous text, so the full frame is restored
  // before fitting the new one.
  second->setFrame(Rect(nf.minX(), 30, name->frame().width(), 25));
  second->sizeToFit();
}

void EmpCell::configureWithDeptCell(const Emp& emp) {
  auto* logo = static_cast<ImageView*>(contentView().viewWithTag(kLogoTag));
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  auto* second = static_cast<Label*>(contentView().viewWithTag(kSecondLineTag));
  UserDisplayUtil::setOnlineUserLogoViewAndEmp(*logo, emp);
  static_cast<Label*>(logo->viewWithTag(kIdTag))->text = std::to_string(emp.emp_id());
  UserDisplayUtil::setNameColorAndEmpStatus(*name, emp.emp_status());
  name->text = emp.emp_name();
  const Rect nf = name->frame();
  // Sets the full width again, since the same cell may have been narrowed for a tree row before.
  name->setFrame(Rect(nf.minX(), nf.minY(), kEmpNameWidth, nf.height()));
  second->setFrame(Rect(nf.minX(), 30, kEmpNameWidth, 25));
  second->text = emp.parent_dept_list();
  second->sizeToFit();
}

void EmpCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The base class runs first because it places the content view; the shift starts from that
  // frame. With a width of 320 and an indent of 20 the content begins at x 20 and is 300 wide.
  const double indent = indentationLevel * indentationWidth;
  const Rect f = contentView().frame();
  contentView().setFrame(Rect(indent, f.minY(), f.width() - indent, f.height()));
}
