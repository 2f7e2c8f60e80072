#include "org/new_dept_cell.h"

#include "org/org_tunables.h"
#include "platform/ui/label.h"
#include "store/records/dept.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> makeName(Rect row) {
  auto name = std::make_shared<Label>(Rect(row.minX() + 40, 0, row.width() - 70, row.height()));
  name->tag = NewDeptCell::kNameTag;
  name->numberOfLines = 2;
  name->lineBreakMode = LineBreakMode::CharWrap;
  name->font = Font::systemFont(16);
  return name;
}

}  // namespace

NewDeptCell::NewDeptCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  const Rect row(0, 0, 320, org::kDeptRowHeightPoints);
  setFrame(row);
  cell_view_ = std::make_shared<View>(row);
  cell_view_->backgroundColor = Color::white();
  cell_view_->autoresizingMask = kFlexibleWidth;
  cell_view_->addSubview(makeName(row));
  contentView().addSubview(cell_view_);
}

void NewDeptCell::addCommonView(TableViewCell& cell) {
  const Rect row(0, 0, cell.frame().width(), org::kDeptRowHeightPoints);
  cell.contentView().addSubview(makeName(row));
}

void NewDeptCell::configCell(const Dept& dept) {
  static_cast<Label*>(cell_view_->viewWithTag(kNameTag))->text = dept.dept_name();
}
