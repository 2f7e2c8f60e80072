// The profile row of the person information page.
#pragma once

#include <memory>
#include <string>

#include "Utils/group_table_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// A profile row: the field's name on the left, its value to the right of
// it, wrapping over as many lines as it takes.
class OfficeMeInfoCell : public GroupTableViewCell {
 public:
  OfficeMeInfoCell();
  static std::shared_ptr<OfficeMeInfoCell> loadFromXib() { return std::make_shared<OfficeMeInfoCell>(); }
  void layoutSubviews() override;
  // The widths a row with this title gives its title and its value, for
  // the page that measures the row's height.
  static double titleWidth(const std::string& title);
  static double valueWidth(const std::string& title);

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> subTitleLabel;
  std::shared_ptr<platform::ui::ImageView> accessory;
  std::shared_ptr<platform::ui::ImageView> lineImageView;
};
