// The base row of the card-like rows (mass messages, public-service
// messages): from the later layout on, its content view is inset by 10
// points on each side.
#pragma once

#include <string>

#include "platform/ui/table_view_cell.h"

class MassParentCell : public platform::ui::TableViewCell {
 public:
  explicit MassParentCell(const std::string& reuseIdentifier)
      : TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier) {}
  void layoutSubviews() override;
};
