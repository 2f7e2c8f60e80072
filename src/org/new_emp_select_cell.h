// The employee row of the member picker: the select mark (tag 102, takes no
// touches), the avatar with its presence badge (100), the name (101), in
// search results the department path (103), and at the right end a zone
// (106) whose button opens the employee's profile card.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/table_view_cell.h"

class Emp;

class NewEmpSelectCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLogoTag = 100;
  static constexpr int kNameTag = 101;
  static constexpr int kSelectTag = 102;
  static constexpr int kPathTag = 103;
  static constexpr int kInfoZoneTag = 106;

  explicit NewEmpSelectCell(const std::string& reuseIdentifier);

  void configureCell(const Emp& emp);
  void configureWithDeptCell(const Emp& emp);
  static void selectBtnAndSelected(platform::ui::Button& button, bool selected);

  platform::ui::Button& infoView() { return *info_view_; }
  platform::ui::Button& selectMark();

 private:
  void layOut(const Emp& emp, double logoX, double nameWidthLess, double markX, bool withPath);
  std::shared_ptr<platform::ui::Button> info_view_;
};
