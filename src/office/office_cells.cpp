#include "office/office_cells.h"

#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
const Color kTitleColor = Color::rgb255(0x3a, 0x40, 0x4a);

std::shared_ptr<platform::ui::Label> rowTitle() {
  auto l = std::make_shared<platform::ui::Label>();
  l->font = platform::ui::Font::systemFont(16);
  l->textColor = kTitleColor;
  return l;
}
}  // namespace

namespace office {
void makeSpacer(GroupTableViewCell& cell) {
  cell.contentView().backgroundColor = Color::clear();
  cell.backgroundColor = Color::clear();
  cell.selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  cell.setCellPositionType(GroupTableViewCell::kNoLines);
}
}  // namespace office

DefaultCell::DefaultCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "OfficeDefaultCell") {
  awakeFromNib();
  cellImageView = std::make_shared<platform::ui::ImageView>();
  titleLabel = rowTitle();
  contentView().addSubview(cellImageView);
  contentView().addSubview(titleLabel);
  contentView().backgroundColor = Color::white();
}

void DefaultCell::setImageName(const std::string& name) {
  cellImageView->image = name.empty() ? nullptr : platform::ui::Image::pictureNamed(name);
}

void DefaultCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  const double h = bounds().height();
  cellImageView->setFrame(Rect(15, (h - 24) / 2, 24, 24));
  titleLabel->setFrame(Rect(50, 0, bounds().width() - 80, h));
}

SettingCell::SettingCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  awakeFromNib();
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  titleLabel = rowTitle();
  accessory = std::make_shared<platform::ui::ImageView>();
  accessory->image = platform::ui::Image::pictureNamed("cell_arrow");
  redDot = std::make_shared<platform::ui::View>(Rect(12, 19, 6, 6));
  redDot->backgroundColor = Color::rgb255(0xfe, 0x3b, 0x31);
  redDot->cornerRadius = 3;
  redDot->hidden = true;
  redDot->accessibilityLabel = "新";
  switchView = std::make_shared<platform::ui::Switch>();
  switchView->hidden = true;
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
  contentView().addSubview(accessory);
  contentView().addSubview(redDot);
  contentView().addSubview(switchView);
}

void SettingCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  titleLabel->setFrame(Rect(24, 0, w - 110, h));
  accessory->setFrame(Rect(w - 25, (h - 13) / 2, 8, 13));
  switchView->setFrame(Rect(w - platform::ui::Switch::kWidthPoints - 15, (h - platform::ui::Switch::kHeightPoints) / 2,
                            platform::ui::Switch::kWidthPoints, platform::ui::Switch::kHeightPoints));
}

ClearCacheTableViewCell::ClearCacheTableViewCell()
    : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  awakeFromNib();
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  titleLabel = rowTitle();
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
  const double w = bounds().width(), h = bounds().height();
  titleLabel->setFrame(Rect(15, 0, w - 180, h));
  cacheLabel->setFrame(Rect(w - 170, 0, 80, h));
}

LanguageSelectCell::LanguageSelectCell() : GroupTableViewCell(platform::ui::TableViewCellStyle::Default, "CellID") {
  awakeFromNib();
  selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  accessoryType = platform::ui::TableViewCellAccessoryType::Checkmark;
  titleLabel = rowTitle();
  contentView().backgroundColor = Color::white();
  contentView().addSubview(titleLabel);
}

void LanguageSelectCell::layoutSubviews() {
  GroupTableViewCell::layoutSubviews();
  titleLabel->setFrame(Rect(15, 0, bounds().width() - 60, bounds().height()));
}
