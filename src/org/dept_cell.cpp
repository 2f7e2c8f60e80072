/*
 * Builds a row from two tagged subviews and refills them for each department, finding them again
 * by tag. The name narrows by the same step per level by which layout moves the content right, so
 * deep rows keep their right edge when both levels agree.
 */
#include "org/dept_cell.h"

#include "org/org_arrows.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/dept.h"

using namespace platform::ui;

namespace {
constexpr double kDeptRowHeight = 45;
constexpr double kDeptNameWidth = 280;
}  // namespace

DeptCell::DeptCell(const std::string& reuseIdentifier) : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::None;
  addCommonView(*this);
}

void DeptCell::addCommonView(TableViewCell& cell) {
  // The open arrow's picture sets the frame for both states. Without a picture the size is zero
  // and the name starts at 20.
  auto picture = org::arrowPicture(true);
  const Size s = picture ? picture->size() : Size{};
  auto arrow = std::make_shared<ImageView>(Rect(10, (kDeptRowHeight - s.height) / 2, s.width, s.height));
  arrow->tag = kArrowTag;
  arrow->image = picture;
  cell.contentView().addSubview(arrow);
  auto name = std::make_shared<Label>(Rect(arrow->frame().maxX() + 10, 0, kDeptNameWidth, kDeptRowHeight));
  name->tag = kNameTag;
  name->font = Font::systemFont(17);
  name->numberOfLines = 2;
  name->lineBreakMode = LineBreakMode::TruncateTail;
  name->backgroundColor = Color::clear();
  cell.contentView().addSubview(name);
}

void DeptCell::configCell(const Dept& dept) {
  static_cast<ImageView*>(contentView().viewWithTag(kArrowTag))->image = org::arrowPicture(dept.isExtended);
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  name->text = dept.dept_name();
  const Rect nf = name->frame();
  name->setFrame(Rect(nf.minX(), nf.minY(), kDeptNameWidth - dept.dept_level * indentationWidth, nf.height()));
}

void DeptCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The base layout runs first, and the indent is cut from the frame it leaves: level 2 at width
  // 10 turns 320 points into 300, starting at 20.
  const double indent = indentationLevel * indentationWidth;
  const Rect f = contentView().frame();
  contentView().setFrame(Rect(indent, f.minY(), f.width() - indent, f.height()));
}
