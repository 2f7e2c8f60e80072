#include "shell/oa_notice_list_cell.h"

#include <cmath>

#include "Utils/date_helpers.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/checked_numbers.h"

namespace {
constexpr double kNoticeTitleLeft = 32;
// What the title's measure leaves of the screen's width.
constexpr double kNoticeTitleMarginsPoints = 67;
}

OaNoticeListCell::OaNoticeListCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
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
  backgroundView = bgImageView;
  contentView().addSubview(isReadImageView);
  contentView().addSubview(titleLabel);
  contentView().addSubview(dateLabel);
}

void OaNoticeListCell::setOaNoticeEntity(const networks::ObjectPtr& entity) {
  entity_ = entity;
  if (!entity) return;
  const nlohmann::json title = entity->valueForKey("title");
  titleLabel->text = title.is_string() ? title.get<std::string>() : "";
  const nlohmann::json when = entity->valueForKey("datetime");
  dateLabel->text = when.is_number() && when.get<double>() > 0
                        ? utils::timeStringWithIntervalFormate(when.get<double>(), "yyyy.MM.dd")
                        : "";
  const nlohmann::json read = entity->valueForKey("isread");
  setIsRead(read.is_number() ? platform::jsonInteger<int32_t>(read, 0) : 0);
  setNeedsLayout();
}

void OaNoticeListCell::setIsRead(int32_t read) {
  isRead_ = read;
  titleLabel->textColor = platform::ui::Color::rgb255(0x3a, 0x40, 0x4a);
  isReadImageView->hidden = read != 0;
}

void OaNoticeListCell::setHighlighted(bool highlighted, bool animated) {
  platform::ui::TableViewCell::setHighlighted(highlighted, animated);
  bgImageView->image = platform::ui::Image::pictureNamed(highlighted ? "cell_office_highlight" : "celloffice_background");
}

void OaNoticeListCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  isReadImageView->setFrame(platform::ui::Rect(16, 16, 8, 8));
  if (!entity_) return;
  // The title measured at the screen's width less the margins, in at most
  // two lines; a notice without a title gives it no room. The date under it.
  const double width = platform::ui::Screen::width() - kNoticeTitleMarginsPoints;
  const double line = std::ceil(titleLabel->font.pointSize * 1.2);
  const double fitted = titleLabel->sizeThatFits(platform::ui::Size{width, 1000}).height;
  const double titleHeight = titleLabel->text.empty() ? 0 : std::min(std::max(fitted, line), 2 * line);
  titleLabel->setFrame(platform::ui::Rect(kNoticeTitleLeft, 8, width, titleHeight));
  dateLabel->setFrame(platform::ui::Rect(kNoticeTitleLeft, 8 + titleHeight + 6, width, 18));
}

std::string OaNoticeListCell::consoleDescription() const { return isRead_ == 0 ? "(未读)" : ""; }
