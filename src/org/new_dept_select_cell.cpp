/*
 * Builds the member picker's department row around the name label the contacts tab's row also
 * uses, and refills that label for the department shown.
 */
#include "org/new_dept_select_cell.h"

#include "org/new_dept_cell.h"
#include "org/org_tunables.h"
#include "platform/ui/label.h"
#include "store/records/dept.h"

using namespace platform::ui;

NewDeptSelectCell::NewDeptSelectCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setFrame(Rect(0, 0, 320, org::kDeptRowHeightPoints));
  selectionStyle = TableViewCellSelectionStyle::Gray;
  accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
  NewDeptCell::addCommonView(*this);
}

void NewDeptSelectCell::configCell(const Dept& dept, bool /*search*/) {
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  if (!name) return;
  name->text = dept.dept_name();
  // Only the label's vertical origin survives a refill. In a row 320 wide the name gets 240
  // points, starting at 40.
  name->setFrame(Rect(40, name->frame().minY(), frame().width() - 80, org::kDeptRowHeightPoints));
}
