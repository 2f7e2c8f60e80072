/*
 * Reuses the arrow and name of DeptCell and adds a select button whose checked look follows the
 * department. configCellSearch sets the texts, pictures and frames, while layoutSubviews shifts
 * the whole content by the indentation, so the two have to use matching levels.
 */
#include "org/dept_select_cell.h"

#include "org/dept_cell.h"
#include "org/emp_select_cell.h"
#include "org/org_arrows.h"
#include "platform/ui/label.h"
#include "store/records/dept.h"

using namespace platform::ui;

namespace {
constexpr double kDeptSelectRowHeight = 45;
constexpr double kDeptSelectButtonSize = 40;
}  // namespace

DeptSelectCell::DeptSelectCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::None;
  DeptCell::addCommonView(*this);
  // Placed from the cell's initial frame: 320 by 44 gives x 270 and y 2. configCellSearch later
  // moves x but keeps this y.
  const Rect f = frame();
  auto select = std::make_shared<Button>(
      ButtonType::Custom, Rect(f.width() - kDeptSelectButtonSize - 10, (f.height() - kDeptSelectButtonSize) / 2, kDeptSelectButtonSize, kDeptSelectButtonSize));
  select->tag = kSelectTag;
  select->setTitleColor(Color::clear());
  EmpSelectCell::selectBtnAndSelected(*select, false);
  contentView().addSubview(select);
}

Button& DeptSelectCell::selectButton() { return *static_cast<Button*>(contentView().viewWithTag(kSelectTag)); }

Size DeptSelectCell::setImageViewAndIsExtend(ImageView& view, bool open) {
  view.image = org::arrowPicture(open);
  return view.image ? view.image->size() : Size{};
}

void DeptSelectCell::configCellSearch(const Dept& dept, bool /*search*/) {
  auto* arrow = static_cast<ImageView*>(contentView().viewWithTag(kArrowTag));
  const Size s = setImageViewAndIsExtend(*arrow, dept.isExtended);
  const Rect af = arrow->frame();
  // The frame follows the current picture, so arrows of different sizes stay centred: a height of
  // 20 gives y 12.5.
  arrow->setFrame(Rect(af.minX(), (kDeptSelectRowHeight - s.height) / 2, s.width, s.height));
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  name->text = dept.dept_name();
  const double indent = dept.dept_level * indentationWidth;
  const Rect nf = name->frame();
  // At 320 points and an indent of 20 the name is 230 wide. The button starts at its right edge,
  // so it moves left by the indent, and the content's shift to the right puts it back in one
  // column for all levels.
  name->setFrame(Rect(nf.minX(), nf.minY(), frame().width() - 70 - indent, kDeptSelectRowHeight));
  Button& select = selectButton();
  // A hidden button keeps its old frame and checked look.
  if (!select.hidden) {
    const Rect sf = select.frame();
    select.setFrame(Rect(name->frame().maxX(), sf.minY(), sf.width(), sf.height()));
    EmpSelectCell::selectBtnAndSelected(select, dept.isChecked);
  }
}

void DeptSelectCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double indent = indentationLevel * indentationWidth;
  const Rect f = contentView().frame();
  contentView().setFrame(Rect(indent, f.minY(), f.width() - indent, f.height()));
}
