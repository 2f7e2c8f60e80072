// The task form's row of one role (责任人, 关注人 or 审批人): its title and
// the grid of the chosen people. In an editable form the grid ends with an
// add button, which opens the member picker, and each person has a delete
// badge; the approver's grid holds one person, so its add button hides
// while someone is chosen. A read-only form shows the people only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "office/tasks/new_task_info.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class SelectedPersonCell;
class MyGridView;

class SelectedPersonCellDelegate {
 public:
  virtual ~SelectedPersonCellDelegate() = default;
  // The delete badge of the person at index in the cell's grid.
  virtual void gridViewDidOperatorGridViewDelegateIndex(SelectedPersonCell&, MyGridView&, size_t /*index*/) {}
  // The add button of the cell's grid (the member picker opens).
  virtual void gridViewDidAdd(SelectedPersonCell&) {}
};

// The grid of one role: the chosen people as tiles of 80 by 80 points,
// four to a row, each with its name and a delete badge, and an add button
// after the last person. It lays its few tiles out itself: a role never holds
// more people than fit the form's row, so it needs none of the member
// grid's paging.
class MyGridView : public platform::ui::View {
 public:
  static constexpr double kItemPoints = 80;
  static constexpr int kColumns = 4;
  explicit MyGridView(platform::ui::Rect frame);
  void setGridType(unsigned role);
  unsigned gridType = 0;
  void setGridItems(const std::vector<std::string>& names, bool editable);
  const std::vector<std::string>& names() const { return names_; }
  std::shared_ptr<platform::ui::Button> addButton;
  std::function<void()> addAction;
  // The delete badge of a tile.
  std::function<void(size_t index)> onDelete;
  std::vector<std::shared_ptr<platform::ui::Button>> deleteBadges;

 private:
  void setNames(const std::vector<std::string>& names);
  std::vector<std::string> names_;
  std::vector<std::shared_ptr<platform::ui::View>> tiles_;
};

class SelectedPersonCell : public platform::ui::TableViewCell {
 public:
  SelectedPersonCell(const std::string& title, unsigned role, bool isDetailTaskCell);
  void setData(const std::vector<office::TaskPerson>& persons);
  // The row's height for a role's list: 120 for none, and one grid row of
  // 80 more per four people (per five in a read-only form).
  static double cellHeightFormDataIsDetail(size_t count, bool isDetail);

  std::vector<office::TaskPerson> data;
  std::shared_ptr<platform::ui::Label> titleLabel;
  unsigned type = 0;
  bool isDetailTaskCell = false;
  SelectedPersonCellDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<MyGridView> grid;
};
