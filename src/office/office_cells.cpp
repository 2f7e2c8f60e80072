/*
 * Table cells for settings and information lists, all built on GroupTableViewCell. Each
 * constructor first adds a separator view without a frame and then its own labels and pictures;
 * each layoutSubviews runs the base layout, lets layoutSeparator place the line according to the
 * cell's position in its group, and then sets its own frames from the current bounds. The
 * separator is known only by its tag, which addSeparator and layoutSeparator have to share.
 */
#include "office/office_cells.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
const Color kTitleColor = Color::rgb255(0x3a, 0x40, 0x4a);

// A thin line along the bottom of a row, drawn (the grouped cell's line
// pictures are artwork the bundle does not have).
void addSeparator(platform::ui::TableViewCell& cell) {
  auto line = std::make_shared<platform::ui::View>();
  line->backgroundColor = Color::rgb255(0xdd, 0xe0, 0xe5);
  // The same tag is looked up in layoutSeparator; change both together.
  line->tag = 0x5e9;
  cell.addSubview(line);
}

std::shared_ptr<platform::ui::Label> rowTitle() {
  auto l = std::make_shared<platform::ui::Label>();
  l->font = platform::ui::Font::systemFont(16);
  l->textColor = kTitleColor;
  return l;
}
}  // namespace

namespace office {
// Rows with another row of their group below them, first and middle, start the line at x 15; the
// others start at 0. The line is half a point high at the very bottom, at y 43.5 in a 44-point
// row. A cell without a tagged line is left alone.
void layoutSeparator(GroupTableViewCell& cell) {
  if (auto* line = cell.viewWithTag(0x5e9)) {
    const double h = cell.bounds().height();
    line->setFrame(Rect(cell.cellPositionType() == GroupTableViewCell::kFirst ||
                                cell.cellPositionType() == GroupTableViewCell::kMiddle
                            ? 15
                            : 0,
                        h - 0.5, cell.bounds().width(), 0.5));
    line->hidden = cell.cellPositionType() == GroupTableViewCell::kNoLines;
  }
}

// Turns a cell into an empty gap between groups: see-through, not selectable and without a line.
// The line itself disappears at the next layout, when layoutSeparator reads the position type.
void makeSpacer(GroupTableViewCell& cell) {
  cell.contentView().backgroundColor = Color::clear();
  cell.backgroundColor = Color::clear();
  cell.selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell.setCellPositionType(GroupTableViewCell::kNoLines);
}
}  // namespace office

DefaultCell::DefaultCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "OfficeDefaultCell") {
  addSeparator(*this);
  cellImageView = std::make_shared<platform::ui::ImageView>();
  titleLabel = rowTitle();
  contentView().addSubview(cellImageView);
  contentView().addSubview(titleLabel);
  contentView().backgroundColor = Color::white();
}

// An empty name clears the icon, so a reused cell does not keep the picture of its former row.
void DefaultCell::setImageName(const std::string& name) {
  auto image = name.empty() ? nullptr : platform::ui::Image::pictureNamed(name);
  // A picture the bundle has no artwork for leaves the icon empty.
  cellImageView->image = image && !image->isPlaceholder ? image : nullptr;
}

void DefaultCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  const double h = bounds().height();
  // The icon is centred in height: a 44-point row puts it at y 10. It ends at x 39, which leaves
  // 11 points before the title.
  cellImageView->setFrame(Rect(15, (h - 24) / 2, 24, 24));
  titleLabel->setFrame(Rect(50, 0, bounds().width() - 80, h));
}

SettingCell::SettingCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  titleLabel = rowTitle();
  accessory = std::make_shared<platform::ui::ImageView>();
  // The arrow is drawn when the bundle has no artwork for it.
  if (auto arrow = platform::ui::Image::pictureNamed("cell_arrow"); arrow && !arrow->isPlaceholder) {
    accessory->image = arrow;
    accessory->accessibilityLabel = "›";  // a mark, not a name to read out
  } else {
    // The drawn mark sits inside the accessory view and has the same 8 x 13 size that
    // layoutSubviews gives it, so both variants take the same place.
    auto mark = std::make_shared<platform::ui::Label>(Rect(0, 0, 8, 13));
    mark->text = "›";
    mark->textColor = Color::rgb255(0xb3, 0xb3, 0xb3);
    accessory->addSubview(mark);
  }
  // A radius of half its side makes the dot round. It lies from x 12 to 18, left of the title at
  // 24, and its fixed centre at y 22 is the middle of a 44-point row; layoutSubviews does not move
  // it. It stays hidden until the cell's owner shows it.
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

OfficeMeInfoCell::OfficeMeInfoCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "OfficeMeInfoCell") {
  addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  titleLabel = rowTitle();
  titleLabel->textColor = Color::rgb255(0x77, 0x80, 0x8f);
  subTitleLabel = rowTitle();
  // Zero lines means no limit, so a long value wraps over as many lines as it needs.
  subTitleLabel->numberOfLines = 0;
  subTitleLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  accessory = std::make_shared<platform::ui::ImageView>();
  accessory->hidden = true;
  lineImageView = std::make_shared<platform::ui::ImageView>();
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
  contentView().addSubview(subTitleLabel);
  contentView().addSubview(accessory);
  contentView().addSubview(lineImageView);
}

// The title takes 50 points; a longer one (English field names) takes its
// own width, and the value moves right by as much, so that neither is cut.
double OfficeMeInfoCell::titleWidth(const std::string& title) {
  // Measured in the font that rowTitle gives the label and rounded up, so that a fraction of a
  // point does not cut the last letter: 72.3 becomes 73, while a short title stays at 50.
  return std::max(50.0, std::ceil(platform::ui::TextMeasurer::current()
                                      ->boundingSize(title, rowTitle()->font, {1000, 0},
                                                     platform::ui::LineBreakMode::Clip)
                                      .width));
}

// The value runs from x 65 across the screen less 100 points, less what a
// longer title takes.
double OfficeMeInfoCell::valueWidth(const std::string& title) {
  // The right edge stays put whatever the title takes. On a 320-point screen a 50-point title
  // gives a value from x 65 with width 220, a 73-point title one from x 88 with width 197; both
  // end at 285.
  return platform::ui::Screen::width() - 100 - (titleWidth(title) - 50);
}

void OfficeMeInfoCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  const double titleW = titleWidth(titleLabel->text);
  titleLabel->setFrame(Rect(15, 13, titleW, 18));
  const double valueX = 15 + titleW;
  // The value fits its text.
  const double width = valueWidth(titleLabel->text);
  // An empty value is not measured but gets 18 points, the height of the title.
  const double height = subTitleLabel->text.empty()
                            ? 18
                            : platform::ui::TextMeasurer::current()
                                  ->boundingSize(subTitleLabel->text, subTitleLabel->font, {width, 0},
                                                 platform::ui::LineBreakMode::CharWrap)
                                  .height;
  // Starts level with the title and grows downwards. The cell's own height is not changed here, so
  // the table has to supply a row tall enough for the wrapped value.
  subTitleLabel->setFrame(Rect(valueX, 13, width, height));
}

ClearCacheTableViewCell::ClearCacheTableViewCell()
    : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  titleLabel = rowTitle();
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
  titleLabel->setFrame(Rect(15, 0, w - 180, h));
  // The size text is right-aligned in an 80-point box and ends 90 points before the cell's right
  // edge, at x 230 in a 320-point cell.
  cacheLabel->setFrame(Rect(w - 170, 0, 80, h));
}

LanguageSelectCell::LanguageSelectCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellID") {
  addSeparator(*this);
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  // A new cell starts with the checkmark on, so the owner has to take it off the rows that are not
  // chosen.
  accessoryType = platform::ui::TableViewCellAccessoryType::Checkmark;
  titleLabel = rowTitle();
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
}

void LanguageSelectCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  office::layoutSeparator(*this);
  // The title ends 45 points before the right edge, which leaves room for the checkmark.
  titleLabel->setFrame(Rect(15, 0, bounds().width() - 60, bounds().height()));
}
