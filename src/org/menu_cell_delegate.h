// What a row with a swipe-left menu tells the screen that shows it: the
// menu starting to open or close, having opened or closed, whether a closed
// row may open, and a tap on one of its buttons.
#pragma once

namespace platform::ui {
class TableViewCell;
}

class menuCellDelegate {
 public:
  virtual ~menuCellDelegate() = default;
  virtual void contextMenuCellDidSelectMoreOption(platform::ui::TableViewCell&) {}
  virtual void contextMenuDidHideInCell(platform::ui::TableViewCell&) = 0;
  virtual void contextMenuDidShowInCell(platform::ui::TableViewCell&) = 0;
  virtual void contextMenuWillHideInCell(platform::ui::TableViewCell&) = 0;
  virtual void contextMenuWillShowInCell(platform::ui::TableViewCell&) = 0;
  virtual bool shouldShowMenuOptionsViewInCell(platform::ui::TableViewCell&) = 0;
  // Optional.
  virtual void contextMenuCellDidSelectDeleteOption(platform::ui::TableViewCell&) {}
};
