// The department row of the older organisation screen: the expand arrow
// (tag 101, "arrow_down" open, "arrow_right" closed) and the name (102),
// indented by the row's indentation level.
#pragma once

#include <string>

#include "platform/ui/table_view_cell.h"

class Dept;

class DeptCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kArrowTag = 101;
  static constexpr int kNameTag = 102;

  explicit DeptCell(const std::string& reuseIdentifier);
  // The arrow and the name on any row (the older picker's department rows).
  static void addCommonView(platform::ui::TableViewCell& cell);
  void configCell(const Dept& dept);
  void layoutSubviews() override;
};
