/*
 * Builds the row's three subviews once, at fixed positions, and leaves picture and texts empty for
 * whoever shows the row to set through the public members.
 */
#include "org/my_cell.h"

using namespace platform::ui;

myCell::myCell(const std::string& reuseIdentifier) : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::Gray;
  accessoryType = TableViewCellAccessoryType::DisclosureIndicator;

  iconView = std::make_shared<ImageView>(Rect(10, 7, 54, 72));
  iconView->cornerRadius = 3;
  iconView->clipsToBounds = true;
  contentView().addSubview(iconView);

  nameLable = VerticallyAlignedLabel::initWithFrame(Rect(77, 18, 200, 40));
  nameLable->backgroundColor = Color::clear();
  nameLable->textColor = Color::black();
  nameLable->font = Font::boldSystemFont(18);
  nameLable->textAlignment = TextAlignment::Left;
  nameLable->tag = kNameTag;
  contentView().addSubview(nameLable);

  // The name's frame spans y 18 to 58 and this one starts at 51, so they overlap by 7 points; the
  // clear backgrounds keep either label from covering the other.
  deptLable = VerticallyAlignedLabel::initWithFrame(Rect(77, 51, 200, 30));
  deptLable->backgroundColor = Color::clear();
  deptLable->textColor = Color::gray();
  deptLable->font = Font::systemFont(16);
  deptLable->textAlignment = TextAlignment::Left;
  deptLable->numberOfLines = 0;
  deptLable->setVerticalAlignment(VerticallyAlignedLabel::kTop);
  contentView().addSubview(deptLable);
}
