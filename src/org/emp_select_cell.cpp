/*
 * Builds a picker row once and refills it for each person it shows. The constructor creates the
 * subviews and tags them; the fill methods keep no pointers and find the views again by tag. A row
 * is filled either by configureCell, name only, or by configureWithDeptCell, name above department
 * path, and one cell may pass from one to the other, so each sets the frames and the visibility
 * that the other changes. Both take the person's indent off the width, and layoutSubviews then
 * shifts the content view by the cell's own indent.
 */
#include "org/emp_select_cell.h"

#include "org/directory_tree.h"
#include "org/user_display_util.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/emp.h"

using namespace platform::ui;

namespace {
constexpr double kEmpSelectRowHeight = 55;
constexpr double kEmpSelectButtonSize = 40;
}  // namespace

EmpSelectCell::EmpSelectCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setFrame(Rect(0, 0, 320, kEmpSelectRowHeight));
  selectionStyle = TableViewCellSelectionStyle::Gray;
  auto logo = UserDisplayUtil::getUserLogoView();
  logo->tag = kLogoTag;
  logo->userInteractionEnabled = true;
  const Rect lf = logo->frame();
  logo->setFrame(Rect(10, (kEmpSelectRowHeight - lf.height()) / 2, lf.width(), lf.height()));
  // The id label sits inside the logo rather than beside it, so code that holds only the logo view
  // can read the id from it.
  auto id = std::make_shared<Label>(Rect(0, 0, 0, 0));
  id->tag = kIdTag;
  id->hidden = true;
  logo->addSubview(id);
  contentView().addSubview(logo);

  auto name = std::make_shared<Label>(Rect(logo->frame().maxX() + 10, 0, 205, kEmpSelectRowHeight));
  name->tag = kNameTag;
  name->backgroundColor = Color::clear();
  name->lineBreakMode = LineBreakMode::TruncateTail;
  contentView().addSubview(name);

  auto dept = std::make_shared<Label>(name->frame());
  dept->tag = kDeptTag;
  dept->backgroundColor = Color::clear();
  dept->textColor = Color::gray();
  dept->font = Font::systemFont(12);
  dept->numberOfLines = 2;
  dept->lineBreakMode = LineBreakMode::TruncateTail;
  dept->hidden = true;
  contentView().addSubview(dept);

  auto select = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, kEmpSelectButtonSize, kEmpSelectButtonSize));
  select->tag = kSelectTag;
  select->userInteractionEnabled = false;
  selectBtnAndSelected(*select, false);
  contentView().addSubview(select);
}

Button& EmpSelectCell::selectButton() { return *static_cast<Button*>(contentView().viewWithTag(kSelectTag)); }

void EmpSelectCell::selectBtnAndSelected(Button& button, bool selected) {
  auto picture = org::pictureOr(selected ? "Selection_01_ok" : "Selection_01",
                                selected ? Color::rgb255(63, 141, 226) : Color::rgb255(224, 224, 224), Size{30, 30});
  // One picture for all three states keeps a highlight from changing the mark.
  for (unsigned state : {kStateNormal, kStateHighlighted, kStateSelected}) button.setImage(picture, state);
  button.accessibilityLabel = selected ? "Selection_01_ok" : "Selection_01";
}

void EmpSelectCell::fillLogo(const Emp& emp) {
  auto* logo = static_cast<ImageView*>(contentView().viewWithTag(kLogoTag));
  UserDisplayUtil::setOnlineUserLogoViewAndEmp(*logo, emp);
  static_cast<Label*>(logo->viewWithTag(kIdTag))->text = std::to_string(emp.emp_id());
}

void EmpSelectCell::configureCell(const Emp& emp) {
  fillLogo(emp);
  auto* logo = contentView().viewWithTag(kLogoTag);
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  // The cell may last have shown a search result, whose department label would otherwise stay
  // visible under the name.
  contentView().viewWithTag(kDeptTag)->hidden = true;
  UserDisplayUtil::setNameColorAndEmpStatus(*name, emp.emp_status());
  name->text = emp.emp_name();
  const double indent = emp.emp_level * indentationWidth;
  // The 60 is the 10 left of the logo, the 10 between logo and name and the 40 of the button. In a
  // 320 row without indent the name ends at 280 and the button at 320; an indent of 20 ends them
  // at 260 and 300, and the shift in layoutSubviews takes the button back to 320.
  const double width = frame().width() - indent - logo->frame().width() - 60;
  name->setFrame(Rect(name->frame().minX(), 0, width, kEmpSelectRowHeight));
  Button& select = selectButton();
  // A hidden button is neither placed nor marked, so the caller has to set hidden before filling
  // the row.
  if (!select.hidden) {
    const Rect sf = select.frame();
    select.setFrame(Rect(name->frame().maxX(), (kEmpSelectRowHeight - kEmpSelectButtonSize) / 2, sf.width(), sf.height()));
    selectBtnAndSelected(select, emp.isSelected);
  }
}

void EmpSelectCell::configureWithDeptCell(const Emp& emp) {
  fillLogo(emp);
  auto* logo = contentView().viewWithTag(kLogoTag);
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  auto* dept = static_cast<Label*>(contentView().viewWithTag(kDeptTag));
  UserDisplayUtil::setNameColorAndEmpStatus(*name, emp.emp_status());
  name->text = emp.emp_name();
  const double indent = emp.emp_level * indentationWidth;
  const double width = frame().width() - indent - logo->frame().width() - 60;
  name->setFrame(Rect(name->frame().minX(), logo->frame().minY(), width, logo->frame().height() / 2));
  // Set anew on each fill, because sizeToFit below shrinks the frame to the text of the moment.
  dept->setFrame(Rect(name->frame().minX(), name->frame().maxY(), width, 25));
  dept->hidden = false;
  dept->text = emp.parent_dept_list();
  dept->sizeToFit();
  Button& select = selectButton();
  if (!select.hidden) {
    const Rect sf = select.frame();
    select.setFrame(Rect(name->frame().maxX(), 7.5, sf.width(), sf.height()));
    selectBtnAndSelected(select, emp.isSelected);
  }
}

// The indent comes from indentationLevel here but from emp_level in the fill methods; the two must
// agree, or the button misses the row's right end.
void EmpSelectCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double indent = indentationLevel * indentationWidth;
  const Rect f = contentView().frame();
  contentView().setFrame(Rect(indent, f.minY(), f.width() - indent, f.height()));
}
