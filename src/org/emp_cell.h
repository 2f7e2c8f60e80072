// The employee row of the older organisation screen: the avatar (tag 100,
// the employee id in its zero-size label 105), the name (101) and a second
// line (102), the signature in the tree or the department path in search
// results; the content is indented by the row's indentation level.
#pragma once

#include <string>

#include "platform/ui/table_view_cell.h"

class Emp;

class EmpCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLogoTag = 100;
  static constexpr int kNameTag = 101;
  static constexpr int kSecondLineTag = 102;
  static constexpr int kIdTag = 105;

  explicit EmpCell(const std::string& reuseIdentifier);

  void configureCell(const Emp& emp) { configureCellAndDisplayStatus(emp, false); }
  void configureCellAndDisplayStatus(const Emp& emp, bool displayStatus);
  void configureWithDeptCell(const Emp& emp);
  void layoutSubviews() override;
};
