/*
 * Builds the subviews of a department row once and refills them for each department shown. The
 * constructor gives each subview a tag, and configureCell() looks them up by it without a null
 * check, so all four must be added with the types it casts to.
 */
#include "org/search_dept_cell.h"

#include "org/directory_tree.h"
#include "org/org_arrows.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "store/records/dept.h"

using namespace platform::ui;

namespace {

std::shared_ptr<Label> smallLabel(Rect frame, int tag) {
  auto label = std::make_shared<Label>(frame);
  label->tag = tag;
  label->font = Font::systemFont(12);
  label->backgroundColor = Color::clear();
  return label;
}

}  // namespace

SearchDeptCell::SearchDeptCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::None;
  contentView().addSubview(smallLabel(Rect(20, 5, 180, 30), kNameTag));
  auto caption = smallLabel(Rect(20, 25, 200, 30), kCaptionTag);
  caption->textColor = Color::gray();
  caption->text = "部门电话:";
  contentView().addSubview(caption);
  auto number = smallLabel(Rect(75, 25, 190, 30), kNumberTag);
  number->textColor = Color::gray();
  number->textAlignment = TextAlignment::Right;
  contentView().addSubview(number);
  auto call = std::make_shared<Button>(ButtonType::Custom, Rect(270, 25, 27, 27));
  call->tag = kCallTag;
  call->setImage(org::pictureOr("tel_ico.png", Color::rgb255(80, 170, 80), Size{27, 27}));
  auto pressed = org::pictureOr("tel_click_ico.png", Color::rgb255(60, 130, 60), Size{27, 27});
  call->setImage(pressed, kStateHighlighted);
  call->setImage(pressed, kStateSelected);
  // The title only carries the number for the call; it is not drawn.
  call->setTitleColor(Color::clear());
  call->accessibilityLabel = "tel_ico";
  // The button stays hidden until configureCell() meets a department with a number.
  call->hidden = true;
  contentView().addSubview(call);
}

void SearchDeptCell::configureCell(const Dept& dept) {
  // Only the name and caption move with the level: at level 2 with an indentationWidth of 10 they
  // start at 40 instead of 20, while the number and button keep their places.
  const double indent = dept.dept_level * indentationWidth;
  auto* name = static_cast<Label*>(contentView().viewWithTag(kNameTag));
  name->text = dept.dept_name();
  name->setFrame(Rect(indent + 20, 5, 180, 30));
  contentView().viewWithTag(kCaptionTag)->setFrame(Rect(indent + 20, 25, 200, 30));
  imageView().image = org::arrowPicture(dept.isExtended);
  auto* number = static_cast<Label*>(contentView().viewWithTag(kNumberTag));
  auto* call = static_cast<Button*>(contentView().viewWithTag(kCallTag));
  // Both branches set the title, visibility and number text, so a reused row can't keep the
  // previous department's number.
  if (!dept.dept_tel.empty()) {
    call->setTitle(dept.dept_tel);
    call->hidden = false;
    number->text = dept.dept_tel;
  } else {
    call->setTitle("");
    call->hidden = true;
    number->text = "暂无号码";
  }
}
