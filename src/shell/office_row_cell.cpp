/*
 * Builds the row's views once in the constructor and afterwards changes only their state:
 * setIsRead shows or hides the marker, and setHighlighted swaps the background picture.
 */
#include "shell/office_row_cell.h"

#include "platform/ui/image.h"

OfficeRowCell::OfficeRowCell(const std::string& reuseIdentifier)
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  bgImageView = std::make_shared<platform::ui::ImageView>();
  bgImageView->image = platform::ui::Image::pictureNamed("celloffice_background");
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->font = platform::ui::Font::systemFont(15);
  titleLabel->numberOfLines = 2;
  titleLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  dateLabel = std::make_shared<platform::ui::Label>();
  dateLabel->font = platform::ui::Font::systemFont(12);
  dateLabel->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  isReadImageView = std::make_shared<platform::ui::ImageView>();
  isReadImageView->image = platform::ui::Image::pictureNamed("unreadmark");
  isReadImageView->accessibilityLabel = "未读";
  // The same image view serves as the cell's background, so setHighlighted only has to change its
  // picture.
  backgroundView = bgImageView;
  contentView().addSubview(isReadImageView);
  contentView().addSubview(titleLabel);
  contentView().addSubview(dateLabel);
}

void OfficeRowCell::setIsRead(int32_t read) {
  isRead_ = read;
  // The title has one colour for both states, and it is first set here, not in the constructor.
  titleLabel->textColor = platform::ui::Color::rgb255(0x3a, 0x40, 0x4a);
  // Any value other than 0 counts as read and hides the marker.
  isReadImageView->hidden = read != 0;
}

void OfficeRowCell::setHighlighted(bool highlighted, bool animated) {
  platform::ui::TableViewCell::setHighlighted(highlighted, animated);
  bgImageView->image = platform::ui::Image::pictureNamed(highlighted ? "cell_office_highlight" : "celloffice_background");
}

void OfficeRowCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  // The marker takes x 16 to 24, so labels beside it have to start further right.
  isReadImageView->setFrame(platform::ui::Rect(16, 16, 8, 8));
}
