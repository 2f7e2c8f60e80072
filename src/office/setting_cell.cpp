// The settings row: a title and an arrow, with a red dot for news.
#include "office/setting_cell.h"

#include "office/personal_page_rows.h"
#include "platform/ui/image.h"

using platform::ui::Color;
using platform::ui::Rect;

SettingCell::SettingCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  office::addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  titleLabel = office::rowTitle();
  accessory = std::make_shared<platform::ui::ImageView>();
  // The arrow is drawn when the bundle has no artwork for it.
  if (auto arrow = platform::ui::Image::pictureNamed("cell_arrow"); arrow && !arrow->isPlaceholder) {
    accessory->image = arrow;
    accessory->accessibilityLabel = "›";  // a mark, not a name to read out
  } else {
    auto mark = std::make_shared<platform::ui::Label>(Rect(0, 0, 8, 13));
    mark->text = "›";
    mark->textColor = Color::rgb255(0xb3, 0xb3, 0xb3);
    accessory->addSubview(mark);
  }
  redDot = std::make_shared<platform::ui::View>(Rect(12, 19, 6, 6));
  redDot->backgroundColor = Color::rgb255(0xfe, 0x3b, 0x31);
  redDot->cornerRadius = 3;
  redDot->hidden = true;
  redDot->accessibilityLabel = "新";
  textLabel().font = platform::ui::Font::systemFont(16);
  separatorInset = {0, 0, 0, 0};
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
  contentView().addSubview(accessory);
  contentView().addSubview(redDot);
}

void SettingCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  const double w = bounds().width(), h = bounds().height();
  titleLabel->setFrame(Rect(24, 0, w - 110, h));
  accessory->setFrame(Rect(w - 25, (h - 13) / 2, 8, 13));
}
