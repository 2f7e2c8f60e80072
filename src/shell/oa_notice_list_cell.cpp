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

OaNoticeListCell::OaNoticeListCell() : OfficeRowCell("CellId") {}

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

void OaNoticeListCell::layoutSubviews() {
  OfficeRowCell::layoutSubviews();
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

