// The department row of the contacts tab: the name (tag 102) on a white
// sliding surface. Also the row of the groups section's pseudo-departments.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

class Dept;

class NewDeptCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kNameTag = 102;

  explicit NewDeptCell(const std::string& reuseIdentifier);

  // Adds the department-row name label to a row's content view.
  static void addCommonView(platform::ui::TableViewCell& cell);
  void configCell(const Dept& dept);

  platform::ui::View& cellView() { return *cell_view_; }

 private:
  std::shared_ptr<platform::ui::View> cell_view_;
};
