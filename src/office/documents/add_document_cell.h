// A row of a document to add: its icon, its name and its file size. No
// screen shows it.
#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class AddDocumentCell : public platform::ui::TableViewCell {
 public:
  AddDocumentCell();
  static std::shared_ptr<AddDocumentCell> loadFromXib() { return std::make_shared<AddDocumentCell>(); }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> iconImageView;
  std::shared_ptr<platform::ui::Label> nameLabel;
  std::shared_ptr<platform::ui::Label> sizeLabel;
};
