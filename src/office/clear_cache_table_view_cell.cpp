// The cache row: what the cache holds, its size and its clear button.
#include "office/clear_cache_table_view_cell.h"

#include "office/personal_page_rows.h"

using platform::ui::Color;
using platform::ui::Rect;

// The identifier "CellId" has to match the one the page dequeues with, or no cell is reused.
// clearButton stays null here, because the page makes a button to suit each row.
ClearCacheTableViewCell::ClearCacheTableViewCell()
    : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  office::addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  titleLabel = office::rowTitle();
  textLabel().font = platform::ui::Font::systemFont(16);
  textLabel().textColor = Color::darkGray();
  cacheLabel = std::make_shared<platform::ui::Label>();
  cacheLabel->font = platform::ui::Font::systemFont(14);
  cacheLabel->textColor = Color::rgb255(0x77, 0x80, 0x8f);
  cacheLabel->textAlignment = platform::ui::TextAlignment::Right;
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
  contentView().addSubview(cacheLabel);
}

void ClearCacheTableViewCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  const double w = bounds().width(), h = bounds().height();
  // At a width of 375 the title runs from 15 to 210 and the size from 205 to 285. The page puts
  // its button 80 points from the screen's right edge, at 295, clear of the size.
  titleLabel->setFrame(Rect(15, 0, w - 180, h));
  cacheLabel->setFrame(Rect(w - 170, 0, 80, h));
}
