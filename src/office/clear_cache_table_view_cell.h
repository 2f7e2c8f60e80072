// The cache row: what the cache holds, its size and its clear button.
#pragma once

#include <memory>

#include "Utils/group_table_view_cell.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

class ClearCacheTableViewCell : public GroupTableViewCell {
 public:
  ClearCacheTableViewCell();
  static std::shared_ptr<ClearCacheTableViewCell> loadFromXib() {
    return std::make_shared<ClearCacheTableViewCell>();
  }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> cacheLabel;
  std::shared_ptr<platform::ui::Button> clearButton;
};
