// The department row of the member picker: a real department or a
// pseudo-department of the groups section, with its name (tag 102, the
// directory's common department-row label) and a disclosure indicator.
// It carries no select control: the people of a department are chosen
// through the picker's select-all button while it is on show.
#pragma once

#include <string>

#include "platform/ui/table_view_cell.h"

class Dept;

class NewDeptSelectCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kNameTag = 102;

  explicit NewDeptSelectCell(const std::string& reuseIdentifier);
  // `search` is the row's search flag; the picker's rows pass false, and
  // both lay the name out alike.
  void configCell(const Dept& dept, bool search);
};
