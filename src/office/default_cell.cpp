// The me page's row: an icon and a title.
#include "office/default_cell.h"

#include "office/personal_page_rows.h"
#include "platform/ui/image.h"

using platform::ui::Color;
using platform::ui::Rect;

DefaultCell::DefaultCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "OfficeDefaultCell") {
  office::addSeparator(*this);
  cellImageView = std::make_shared<platform::ui::ImageView>();
  titleLabel = office::rowTitle();
  contentView().addSubview(cellImageView);
  contentView().addSubview(titleLabel);
  contentView().backgroundColor = Color::white();
}

void DefaultCell::setImageName(const std::string& name) {
  auto image = name.empty() ? nullptr : platform::ui::Image::pictureNamed(name);
  // A picture the bundle has no artwork for leaves the icon empty.
  cellImageView->image = image && !image->isPlaceholder ? image : nullptr;
}

void DefaultCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  const double h = bounds().height();
  cellImageView->setFrame(Rect(15, (h - 24) / 2, 24, 24));
  titleLabel->setFrame(Rect(50, 0, bounds().width() - 80, h));
}
