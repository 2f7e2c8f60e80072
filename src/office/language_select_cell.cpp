// The language row: a title and the checkmark of the chosen language.
#include "office/language_select_cell.h"

#include "office/personal_page_rows.h"

using platform::ui::Color;
using platform::ui::Rect;

// The reuse identifier must match the one the language screen dequeues with, or no cell is ever
// reused.
LanguageSelectCell::LanguageSelectCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellID") {
  office::addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  accessoryType = platform::ui::TableViewCellAccessoryType::Checkmark;
  titleLabel = office::rowTitle();
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
}

void LanguageSelectCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  // Starts 15 points in and stops 45 short of the right edge, leaving room for the checkmark: 260
  // wide in a 320 point row.
  titleLabel->setFrame(Rect(15, 0, bounds().width() - 60, bounds().height()));
}
