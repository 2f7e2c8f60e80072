// A group row of the directory's group lists: the group logo (tag 101) and
// the group's title (102).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

class Conversation;

class GroupCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kLogoTag = 101;
  static constexpr int kTitleTag = 102;

  explicit GroupCell(const std::string& reuseIdentifier);
  static void addCommonObject(platform::ui::TableViewCell& cell, double rowHeight);
  // The group's title, from beside the logo to the row's end.
  void configCell(const Conversation& conv);
};
