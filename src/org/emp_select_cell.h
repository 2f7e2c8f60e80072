// A person row of the older member picker: the avatar (tag 100, without
// presence marks, the id in its label 105), the name (101), the department
// path in search results (103) and the select mark at the right end (102,
// takes no touches; hidden for an existing member).
#pragma once

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/table_view_cell.h"

class Emp;

class EmpSelectCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLogoTag = 100;
  static constexpr int kNameTag = 101;
  static constexpr int kSelectTag = 102;
  static constexpr int kDeptTag = 103;
  static constexpr int kIdTag = 105;

  explicit EmpSelectCell(const std::string& reuseIdentifier);
  void configureCell(const Emp& emp);
  void configureWithDeptCell(const Emp& emp);
  // "Selection_01_ok" when chosen, else "Selection_01", for every state.
  static void selectBtnAndSelected(platform::ui::Button& button, bool selected);
  platform::ui::Button& selectButton();
  void layoutSubviews() override;

 private:
  void fillLogo(const Emp& emp);
};
