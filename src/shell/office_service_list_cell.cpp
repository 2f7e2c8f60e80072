/*
 * Shows one service in a list: its icon, texts, time, badge and pin state. The constructor makes
 * every view once; setEntityPlaceImageName then fills in the texts and icon, while the list page
 * sets the badge and calls setIsSettingUp itself. A cell is reused for other rows, so each filling
 * has to overwrite what the last one left. Positions depend only on the cell's size and are worked
 * out in layoutSubviews.
 */
#include "shell/office_service_list_cell.h"

#include "Utils/date_helpers.h"
#include "Utils/language_tools.h"
#include "platform/ui/web_image_view.h"
#include "platform/ui/image.h"
#include "shell/module_button.h"

// The identifier "CellId" must stay the same as the one the list page dequeues with, or no cell
// would be found for reuse.
OfficeServiceListCell::OfficeServiceListCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  iconImageView = std::make_shared<platform::ui::ImageView>();
  iconImageView->cornerRadius = 8;
  iconImageView->clipsToBounds = true;
  nameLabel = std::make_shared<platform::ui::Label>();
  nameLabel->font = platform::ui::Font::systemFont(16);
  nameLabel->textColor = platform::ui::Color::rgb255(0x3a, 0x40, 0x4a);
  // A long name wraps by character within the row, clipped at its edge.
  nameLabel->numberOfLines = 0;
  nameLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  nameLabel->clipsToBounds = true;
  detailLabel = std::make_shared<platform::ui::Label>();
  detailLabel->font = platform::ui::Font::systemFont(13);
  detailLabel->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  dateTimeLabel = std::make_shared<platform::ui::Label>();
  dateTimeLabel->font = platform::ui::Font::systemFont(12);
  dateTimeLabel->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  dateTimeLabel->textAlignment = platform::ui::TextAlignment::Right;
  upMarkView = std::make_shared<platform::ui::ImageView>();
  upMarkView->image = platform::ui::Image::pictureNamed("icon_service_up");
  upMarkView->accessibilityLabel = "置顶";
  upMarkView->hidden = true;
  badegView = std::make_shared<UIBadgeViewItem>();
  separateLineImageView = std::make_shared<platform::ui::ImageView>();
  separateLineImageView->backgroundColor = platform::ui::Color::rgb255(0xdd, 0xe1, 0xe6);
  contentView().addSubview(iconImageView);
  contentView().addSubview(nameLabel);
  contentView().addSubview(detailLabel);
  contentView().addSubview(dateTimeLabel);
  contentView().addSubview(upMarkView);
  contentView().addSubview(badegView);
  contentView().addSubview(separateLineImageView);
}

void OfficeServiceListCell::setEntityPlaceImageName(const networks::ObjectPtr& row, const std::string& place) {
  entity = row;
  // The icon through the image downloader, the named picture meanwhile
  // (none for an empty name).
  platform::ui::setImageWithURL(*iconImageView, row ? shell::textValue(*row, "iconurl") : std::string(),
                                place.empty() ? nullptr : platform::ui::Image::pictureNamed(place));
  // A null row empties the texts instead of leaving those of the previous row.
  nameLabel->text = row ? shell::moduleTitle(*row) : "";
  // The icon is called by its service, as a person knows it.
  iconImageView->accessibilityLabel = nameLabel->text;
  // With no language set the comparison is false, and the "briefIntro" text is used.
  const bool english = YCLanguageTools::shareInstance().currentLanguage() == std::optional<std::string>("en");
  detailLabel->text = row ? shell::textValue(*row, english ? "enBriefIntro" : "briefIntro") : "";
  const nlohmann::json time = row ? row->valueForKey("lastMsgTime") : nlohmann::json();
  // A time that is missing or not a number blanks the label, so a reused cell does not show an old
  // time.
  dateTimeLabel->text = time.is_number() ? utils::twelveHoursSystemTimeStringWithInterval(time.get<double>()) : "";
  setNeedsLayout();
}

void OfficeServiceListCell::setIsSettingUp(bool up) {
  settingUp_ = up;
  // Both the mark and the background are set in either direction, since a reused cell may come
  // from a pinned row.
  upMarkView->hidden = !up;
  contentView().backgroundColor = up ? platform::ui::Color::rgb255(0xe4, 0xe9, 0xec) : platform::ui::Color::white();
}

void OfficeServiceListCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  // In a row 375 wide and 74 high, the icon takes x 12 to 58 and y 14 to 60, and the texts start
  // at 70. The badge runs from 303 to 363, and the name, 225 wide, ends at 295, 8 points before
  // it. The time ends at 365 and the separator starts at y 73.5.
  const double w = bounds().size.width, h = bounds().size.height;
  iconImageView->setFrame(platform::ui::Rect(12, (h - 46) / 2, 46, 46));
  // The badge item is laid out for 60 points: its pill ends at the right.
  badegView->setFrame(platform::ui::Rect(w - 72, (h - 20) / 2, 60, 20));
  nameLabel->setFrame(platform::ui::Rect(70, 14, w - 150, 22));
  dateTimeLabel->setFrame(platform::ui::Rect(w - 90, 6, 80, 16));
  detailLabel->setFrame(platform::ui::Rect(70, 38, w - 100, 18));
  upMarkView->setFrame(platform::ui::Rect(0, 0, 14, 14));
  separateLineImageView->setFrame(platform::ui::Rect(0, h - kSeparatorHeightPoints, w, kSeparatorHeightPoints));
}

std::string OfficeServiceListCell::consoleDescription() const { return settingUp_ ? "(置顶)" : ""; }
