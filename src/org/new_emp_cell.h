// The employee row of the contacts tab: the avatar with its presence badge
// (tag 100, with the employee id in the zero-size label 105), the name
// (101) and a second line (102): the signature in the tree, the department
// path in search results.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

class Emp;

class NewEmpCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLogoTag = 100;
  static constexpr int kNameTag = 101;
  static constexpr int kSecondLineTag = 102;
  static constexpr int kIdTag = 105;

  explicit NewEmpCell(const std::string& reuseIdentifier);

  void configureCell(const Emp& emp) { configureCellAndDisplayStatus(emp, true); }
  void configureCellAndDisplayStatus(const Emp& emp, bool displayStatus);
  // As a search result: the department path below the name.
  void configureWithDeptCell(const Emp& emp);
};
