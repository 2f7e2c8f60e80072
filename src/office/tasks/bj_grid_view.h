// The member grid: the chosen people as tiles of 80 by 80 points, four to a
// row, each with its name and a delete badge.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class BJGridView : public platform::ui::View {
 public:
  static constexpr double kItemPoints = 80;
  static constexpr int kColumns = 4;
  explicit BJGridView(platform::ui::Rect frame);
  // One tile per name, in order.
  void setNames(const std::vector<std::string>& names);
  const std::vector<std::string>& names() const { return names_; }
  // The height the tiles take: one row of 80 points per four names.
  double contentHeight() const;
  // The delete badge of a tile.
  std::function<void(size_t index)> onDelete;
  std::vector<std::shared_ptr<platform::ui::Button>> deleteBadges;

 private:
  std::vector<std::string> names_;
  std::vector<std::shared_ptr<platform::ui::View>> tiles_;
};
