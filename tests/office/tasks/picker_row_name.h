// The name a row of the member picker shows, for tests that choose people
// by name: a person's row names its person, a unit's row carries its name
// as the row's text.
#pragma once

#include <memory>
#include <string>

#include "office/tasks/select_member_view_controller.h"
#include "office/tasks/select_user_info_cell.h"

inline std::string pickerRowName(SelectMemberViewController& picker, int row) {
  auto cell = picker.tableView->cellForRowAtIndexPath({0, row});
  if (!cell) return {};
  if (auto person = std::dynamic_pointer_cast<SelectUserInfoCell>(cell)) return person->userName();
  return cell->textLabel().text;
}
