// The delegate of a list row's swipe-left menu (the conversation row, the
// department row): told of every step of the menu, it decides whether a
// closed row may open and acts on the menu's buttons.
#pragma once

namespace platform::ui {
class TableViewCell;
}

class menuCellDelegate {
 public:
  virtual ~menuCellDelegate() = default;
  virtual void contextMenuCellDidSelectMoreOption(platform::ui::TableViewCell& /*cell*/) {}
  virtual void contextMenuDidHideInCell(platform::ui::TableViewCell& cell) = 0;
  virtual void contextMenuDidShowInCell(platform::ui::TableViewCell& cell) = 0;
  virtual void contextMenuWillHideInCell(platform::ui::TableViewCell& cell) = 0;
  virtual void contextMenuWillShowInCell(platform::ui::TableViewCell& cell) = 0;
  virtual bool shouldShowMenuOptionsViewInCell(platform::ui::TableViewCell& cell) = 0;
  virtual void contextMenuCellDidSelectDeleteOption(platform::ui::TableViewCell& /*cell*/) {}
};
