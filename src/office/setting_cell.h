// The settings row: a title and an arrow, with a red dot for news.
#pragma once

#include <memory>

#include "Utils/group_table_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class SettingCell : public GroupTableViewCell {
 public:
  SettingCell();
  static std::shared_ptr<SettingCell> loadFromXib() { return std::make_shared<SettingCell>(); }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::ImageView> accessory;
  std::shared_ptr<platform::ui::View> redDot;
};
