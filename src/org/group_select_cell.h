// A group conversation among the older member picker's types: the group
// icon (tag 101), the title (102) and the select button (103), which takes
// touches once the row is filled.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/table_view_cell.h"

struct RecentGroup;

class GroupSelectCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kSelectTag = 103;

  explicit GroupSelectCell(const std::string& reuseIdentifier);
  void configCell(const RecentGroup& group);
  platform::ui::Button& getSelectButton();
  // The row the cell shows, which its button's action reads.
  size_t row = 0;
  void layoutSubviews() override;
};
