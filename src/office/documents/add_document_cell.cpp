/*
 * Builds a row with a fixed file icon on the left and two lines of text beside it, the lower one
 * smaller and grey. The constructor fills only the icon; both texts are left for the cell's user
 * to set.
 */
#include "office/documents/add_document_cell.h"

#include "platform/ui/image.h"

AddDocumentCell::AddDocumentCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "AddDocumentCell") {
  iconImageView = std::make_shared<platform::ui::ImageView>();
  iconImageView->image = platform::ui::Image::pictureNamed("oa_file_icon");
  iconImageView->accessibilityLabel = "oa_file_icon";
  nameLabel = std::make_shared<platform::ui::Label>();
  nameLabel->font = platform::ui::Font::systemFont(15);
  sizeLabel = std::make_shared<platform::ui::Label>();
  sizeLabel->font = platform::ui::Font::systemFont(12);
  sizeLabel->textColor = platform::ui::Color::rgb255(160, 165, 174);
  for (auto v : std::initializer_list<std::shared_ptr<platform::ui::View>>{iconImageView, nameLabel, sizeLabel}) {
    contentView().addSubview(v);
  }
}

void AddDocumentCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  iconImageView->setFrame(platform::ui::Rect(12, 12, 36, 36));
  // Text starts 10 points past the icon's right edge (12 + 36 = 48) and ends 12 before the cell's.
  nameLabel->setFrame(platform::ui::Rect(58, 10, w - 70, 22));
  sizeLabel->setFrame(platform::ui::Rect(58, 34, w - 70, 18));
}
