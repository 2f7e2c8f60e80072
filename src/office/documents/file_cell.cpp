/*
 * Builds a table row with one label that fills the cell; setFilename keeps the name, hands it to
 * the label and requests a layout pass, which stretches the label over the current bounds.
 */
#include "office/documents/file_cell.h"

FileCell::FileCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  backgroundColor = platform::ui::Color::clear();
  fileNameLabel = std::make_shared<platform::ui::Label>();
  fileNameLabel->font = platform::ui::Font::systemFont(13);
  fileNameLabel->textColor = platform::ui::Color::rgb255(33, 83, 140);
  contentView().addSubview(fileNameLabel);
}

void FileCell::setFilename(const std::string& name) {
  filename_ = name;
  fileNameLabel->text = name;
  fileNameLabel->accessibilityLabel = name;
  setNeedsLayout();
}

void FileCell::layoutSubviews() {
  // The base class lays out first, so the label's frame set below is the last one applied.
  platform::ui::TableViewCell::layoutSubviews();
  fileNameLabel->setFrame(platform::ui::Rect(0, 0, bounds().size.width, bounds().size.height));
}
