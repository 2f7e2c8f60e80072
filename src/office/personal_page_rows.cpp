// The shared parts of the personal pages' rows.
#include "office/personal_page_rows.h"

namespace office {
namespace {
using platform::ui::Color;
using platform::ui::Rect;
const Color kTitleColor = Color::rgb255(0x3a, 0x40, 0x4a);
// The tag of a row's drawn bottom line.
constexpr int kSeparatorTag = 0x5e9;
}  // namespace

// A thin line along the bottom of a row, drawn (the grouped cell's line
// pictures are artwork the bundle does not have).
void addSeparator(platform::ui::TableViewCell& cell) {
  auto line = std::make_shared<platform::ui::View>();
  line->backgroundColor = Color::rgb255(0xdd, 0xe0, 0xe5);
  line->tag = kSeparatorTag;
  cell.addSubview(line);
}

std::shared_ptr<platform::ui::Label> rowTitle() {
  auto l = std::make_shared<platform::ui::Label>();
  l->font = platform::ui::Font::systemFont(16);
  l->textColor = kTitleColor;
  return l;
}

void layoutSeparator(GroupTableViewCell& cell) {
  if (auto* line = cell.viewWithTag(kSeparatorTag)) {
    const double h = cell.bounds().height();
    line->setFrame(Rect(cell.cellPositionType() == GroupTableViewCell::kFirst ||
                                cell.cellPositionType() == GroupTableViewCell::kMiddle
                            ? 15
                            : 0,
                        h - 0.5, cell.bounds().width(), 0.5));
    line->hidden = cell.cellPositionType() == GroupTableViewCell::kNoLines;
  }
}

void makeSpacer(GroupTableViewCell& cell) {
  cell.contentView().backgroundColor = Color::clear();
  cell.backgroundColor = Color::clear();
  cell.selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell.setCellPositionType(GroupTableViewCell::kNoLines);
}

}  // namespace office
