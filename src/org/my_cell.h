// The head row of the profile cards (another employee's and the user's
// own): the portrait on the left, the name in bold beside it and the
// employee code below the name.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/table_view_cell.h"
#include "util/ui/VerticallyAlignedLabel.h"

class myCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kNameTag = 103;

  explicit myCell(const std::string& reuseIdentifier = "myCell");

  std::shared_ptr<platform::ui::ImageView> iconView;
  std::shared_ptr<VerticallyAlignedLabel> nameLable;
  std::shared_ptr<VerticallyAlignedLabel> deptLable;
};
