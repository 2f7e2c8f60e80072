// The me page's row: an icon and a title.
#pragma once

#include <memory>
#include <string>

#include "Utils/group_table_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class DefaultCell : public GroupTableViewCell {
 public:
  DefaultCell();
  static std::shared_ptr<DefaultCell> loadFromXib() { return std::make_shared<DefaultCell>(); }
  // An empty name, or one the bundle has only a placeholder for, clears the icon, so a reused cell
  // does not keep the picture of its earlier row.
  void setImageName(const std::string& name);
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> cellImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
};
