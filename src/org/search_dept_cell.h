// A department among the older organisation screen's search results: the
// name (tag 1), the caption "部门电话:" (2), the number or "暂无号码" (3)
// and the call button (4, carrying the number as its title; hidden without
// a number). The opener wires the button.
#pragma once

#include <string>

#include "platform/ui/table_view_cell.h"

class Dept;

class SearchDeptCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kNameTag = 1;
  static constexpr int kCaptionTag = 2;
  static constexpr int kNumberTag = 3;
  static constexpr int kCallTag = 4;

  explicit SearchDeptCell(const std::string& reuseIdentifier);
  void configureCell(const Dept& dept);
};
