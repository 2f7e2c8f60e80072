// The task form's row of one role (责任人, 关注人 or 审批人): its title and
// the member grid of the chosen people. In an editable form the grid ends
// with an add tile, which opens the member picker, and each person has a
// delete badge; the approver's grid holds one person, so its add tile hides
// while someone is chosen. A read-only form shows the people only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "office/tasks/bj_grid_view.h"
#include "office/tasks/new_task_info.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class SelectedPersonCell;
class MyGridView;

class SelectedPersonCellDelegate {
 public:
  virtual ~SelectedPersonCellDelegate() = default;
  // The delete badge of the person at index in the cell's grid; the grid
  // has already dropped that tile.
  virtual void gridViewDidOperatorGridViewDelegateIndex(SelectedPersonCell&, MyGridView&, size_t /*index*/) {}
  // The add tile of the cell's grid (the member picker opens).
  virtual void gridViewDidAdd(SelectedPersonCell&) {}
};

// The member grid of one role: it knows its role, and its add tile asks for
// the member picker.
class MyGridView : public BJGridView {
 public:
  using BJGridView::BJGridView;
  // Keeps the role and makes the add tile call addAction.
  void setGridType(unsigned role);
  unsigned gridType = 0;
  // The grid's layout, and for the approver the add tile hidden while the
  // grid holds anyone.
  void layoutSubviews() override;
  void addAction() override;
  // What addAction does: the cell opens the member picker through its
  // delegate (the form).
  std::function<void()> onAdd;
};

class SelectedPersonCell : public platform::ui::TableViewCell,
                           public BJGridViewDataSource,
                           public BJGridViewDelegate {
 public:
  SelectedPersonCell(const std::string& title, unsigned role, bool isDetailTaskCell);
  ~SelectedPersonCell() override;
  // Keeps the list, builds the grid on the first call and shows the people.
  void setData(const std::vector<office::TaskPerson>& persons);
  // The row's height for a role's list: 120 for none, and one grid row of
  // 80 more per four people (per five in a read-only form).
  static double cellHeightFormDataIsDetail(size_t count, bool isDetail);

  // The grid's data source: a tile per person, four to a row of 80 points.
  std::optional<int> numberOfItemsInTAGridView(BJGridView&) override;
  std::shared_ptr<BJGridItem> gridViewViewAtIndex(BJGridView&, int index) override;
  std::optional<platform::ui::Point> gridPoint(BJGridView&) override { return platform::ui::Point{3, 3}; }
  std::optional<int> gridItemWidth(BJGridView&) override { return 80; }
  std::optional<int> gridItemHeight(BJGridView&) override { return 80; }
  std::optional<int> columnsInTAGridView(BJGridView&) override { return 4; }
  std::optional<int> rowsInTAGridView(BJGridView&) override;
  // The grid's delegate: a deletion goes to the form, which drops the
  // person; a tap on a person does nothing.
  void gridViewDidDeletedAtIndex(BJGridView&, int index) override;

  std::vector<office::TaskPerson> data;
  std::shared_ptr<platform::ui::Label> titleLabel;
  unsigned type = 0;
  bool isDetailTaskCell = false;
  SelectedPersonCellDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<MyGridView> grid;
};
