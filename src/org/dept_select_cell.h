// A department row of the older member picker: the open/closed arrow
// (tag 101), the name (102) and the select button at the right end (201,
// takes touches; the picker wires it).
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view_cell.h"

class Dept;

class DeptSelectCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kArrowTag = 101;
  static constexpr int kNameTag = 102;
  static constexpr int kSelectTag = 201;

  explicit DeptSelectCell(const std::string& reuseIdentifier);
  void configCellSearch(const Dept& dept, bool search);
  // Sets "arrow_down" (open) or "arrow_right"; the picture's size.
  static platform::ui::Size setImageViewAndIsExtend(platform::ui::ImageView& view, bool open);
  platform::ui::Button& selectButton();
  // The row the cell shows, which its button's action reads.
  size_t row = 0;
  void layoutSubviews() override;
};
