/*
 * Builds a group row with a select button and fills it from a RecentGroup. The logo and title come
 * from GroupCell and the button's picture from EmpSelectCell, so a change in either shows here
 * too. As in the person row, the fill takes the indent off the width and layoutSubviews shifts the
 * content view.
 */
#include "org/group_select_cell.h"

#include "org/emp_select_cell.h"
#include "org/group_cell.h"
#include "platform/ui/label.h"
#include "store/records/dept.h"

using namespace platform::ui;

namespace {
constexpr double kGroupSelectRowHeight = 45;
constexpr double kGroupSelectButtonSize = 40;
}  // namespace

GroupSelectCell::GroupSelectCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setFrame(Rect(0, 0, 320, kGroupSelectRowHeight));
  selectionStyle = TableViewCellSelectionStyle::None;
  GroupCell::addCommonObject(*this, kGroupSelectRowHeight);
  auto select = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, kGroupSelectButtonSize, kGroupSelectButtonSize));
  // Tags 101 and 102 are already taken in this cell by GroupCell's logo and title.
  select->tag = kSelectTag;
  select->userInteractionEnabled = false;
  select->setTitleColor(Color::clear());
  EmpSelectCell::selectBtnAndSelected(*select, false);
  contentView().addSubview(select);
}

Button& GroupSelectCell::getSelectButton() { return *static_cast<Button*>(contentView().viewWithTag(kSelectTag)); }

void GroupSelectCell::configCell(const RecentGroup& group) {
  auto* name = static_cast<Label*>(contentView().viewWithTag(GroupCell::kTitleTag));
  name->text = group.type_name;
  name->lineBreakMode = LineBreakMode::TruncateTail;
  const double indent = group.type_level * indentationWidth;
  const Rect nf = name->frame();
  // The 108 is the title's left edge, 68, and the button's 40: a 320 row without indent gives a
  // title of 212, ending at 280 where the button starts.
  name->setFrame(Rect(nf.minX(), nf.minY(), frame().width() - indent - 108, nf.height()));
  Button& select = getSelectButton();
  if (!select.hidden) {
    const Rect sf = select.frame();
    select.setFrame(Rect(name->frame().maxX(), (frame().height() - kGroupSelectButtonSize) / 2, sf.width(), sf.height()));
    // Touches are turned on only here, so a button that is hidden or not yet filled takes none.
    select.userInteractionEnabled = true;
    EmpSelectCell::selectBtnAndSelected(select, group.isChecked);
  }
}

void GroupSelectCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double indent = indentationLevel * indentationWidth;
  const Rect f = contentView().frame();
  contentView().setFrame(Rect(indent, f.minY(), f.width() - indent, f.height()));
}
