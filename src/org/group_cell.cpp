/*
 * Builds the logo and title of a group row and fills in the title. The building part is static and
 * takes any cell and row height, so that GroupSelectCell gets the same two views under the same
 * tags.
 */
#include "org/group_cell.h"

#include "org/org_tunables.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"

using namespace platform::ui;

GroupCell::GroupCell(const std::string& reuseIdentifier) : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setFrame(Rect(0, 0, 320, org::kEmpRowHeightPoints));
  addCommonObject(*this, org::kEmpRowHeightPoints);
}

void GroupCell::addCommonObject(TableViewCell& cell, double rowHeight) {
  auto logo = std::make_shared<ImageView>(Image::pictureNamed("Group_ios"));
  logo->setFrame(Rect(10, (rowHeight - 48) / 2, 48, 48));
  logo->tag = kLogoTag;
  logo->accessibilityLabel = "Group_ios";
  cell.contentView().addSubview(logo);
  // The left edge is the logo's 10 and 48 plus a gap of 10. The width stays zero until configCell
  // sets it.
  auto title = std::make_shared<Label>(Rect(68, 0, 0, rowHeight));
  title->tag = kTitleTag;
  title->lineBreakMode = LineBreakMode::TruncateTail;
  title->backgroundColor = Color::clear();
  cell.contentView().addSubview(title);
}

void GroupCell::configCell(const Conversation& conv) {
  auto* title = static_cast<Label*>(contentView().viewWithTag(kTitleTag));
  title->text = conv.conv_title.get();
  Rect f = title->frame();
  // In a 320 row the width is 252, which from 68 reaches exactly 320.
  title->setFrame(Rect(f.minX(), f.minY(), frame().width() - 48 - 20, f.height()));
}
