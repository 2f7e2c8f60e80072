/*
 * Fills and lays out two list rows from portal objects. A setter keeps the object and copies its
 * fields into the labels; the layout pass then places the views from the cell's bounds. In the
 * report row the title's height depends on its text, so its setter asks for a new layout, and the
 * layout keeps the base row's frames until a report is set. Pictures arrive later through the
 * image downloader, after the setter has returned.
 */
#include "shell/news_cells.h"

#include <algorithm>
#include <cmath>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "Utils/controls/view_helpers.h"
#include "Utils/date_helpers.h"
#include "Utils/qz_utils.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image_view.h"
#include "shell/link_policy.h"
#include "shell/module_button.h"
#include "platform/checked_numbers.h"

namespace {

using platform::ui::Rect;

constexpr double kTitleLeft = 32;

// A missing row, a missing key and a value that is not a JSON number come out as 0, so the text
// "12" also gives 0.
double rowNumber(const networks::ObjectPtr& row, const char* key) {
  const nlohmann::json v = row ? row->valueForKey(key) : nlohmann::json();
  return v.is_number() ? v.get<double>() : 0;
}

platform::ui::Color grey() { return utils::colorWithString("#77808f").value_or(platform::ui::Color::gray()); }

}  // namespace

NewsListCell::NewsListCell() : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "NewsListCell") {
  newsImageView = std::make_shared<platform::ui::ImageView>();
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->font = platform::ui::Font::systemFont(15);
  detailLabel = std::make_shared<platform::ui::Label>();
  detailLabel->font = platform::ui::Font::systemFont(13);
  detailLabel->textColor = grey();
  newsFromLabel = std::make_shared<platform::ui::Label>();
  newsFromLabel->font = platform::ui::Font::systemFont(11);
  newsFromLabel->textColor = grey();
  dateLabel = std::make_shared<platform::ui::Label>();
  dateLabel->font = platform::ui::Font::systemFont(11);
  dateLabel->textColor = grey();
  dateLabel->textAlignment = platform::ui::TextAlignment::Right;
  for (const platform::ui::ViewPtr& v : std::initializer_list<platform::ui::ViewPtr>{
           newsImageView, titleLabel, detailLabel, newsFromLabel, dateLabel}) {
    contentView().addSubview(v);
  }
}

void NewsListCell::setNewsEntity(const networks::ObjectPtr& news) {
  newsEntity = news;
  if (!news) {
    // Without an item, a picture still on its way must not land in this cell.
    platform::ui::cancelCurrentImageLoad(*newsImageView);
    return;
  }
  titleLabel->text = shell::textValue(*news, "title");
  detailLabel->text = shell::textValue(*news, "briefintro");
  newsFromLabel->text = "来源：" + shell::textValue(*news, "source");
  // A date out of any clock's range (1e300) shows no date.
  const std::optional<int64_t> seconds = platform::checkedInteger<int64_t>(rowNumber(news, "datetime"));
  dateLabel->text = seconds ? QZUtils::timeStringWithTime(*seconds) : std::string();
  // Through the image downloader: the placeholder shows until the picture
  // arrives, and stays without one; a reused cell never shows the picture of
  // the item it showed before.
  platform::ui::setImageWithURL(*newsImageView, shell::textValue(*news, "picurl"),
                                platform::ui::Image::pictureNamed("placeholder_news", {70, 55}));
}

// With a width of 320 the text column starts at 90 and is 220 wide. The source takes 90 to 200 and
// the date 200 to 310, which leaves the same margin of 10 on the right as the picture has on the
// left.
void NewsListCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  newsImageView->setFrame(Rect(10, 10, 70, 55));
  titleLabel->setFrame(Rect(90, 8, w - 100, 20));
  detailLabel->setFrame(Rect(90, 30, w - 100, 18));
  newsFromLabel->setFrame(Rect(90, 52, (w - 100) / 2, 14));
  dateLabel->setFrame(Rect(90 + (w - 100) / 2, 52, (w - 100) / 2, 14));
}

OfficeReportCell::OfficeReportCell() : OfficeRowCell("OfficeReportCell") {
  dateLabel->textColor = grey();
  sourceFromLabel = std::make_shared<platform::ui::Label>();
  sourceFromLabel->font = platform::ui::Font::systemFont(12);
  sourceFromLabel->textColor = grey();
  contentView().addSubview(sourceFromLabel);
}

void OfficeReportCell::setReportEntity(const networks::ObjectPtr& report) {
  reportEntity = report;
  if (!report) return;
  titleLabel->text = shell::textValue(*report, "title");
  const double when = rowNumber(report, "time");
  // A missing or non-numeric time reads as 0 and shows an empty date instead of the first day of
  // the epoch.
  dateLabel->text = when > 0 ? utils::timeStringWithIntervalFormate(when, "yyyy.MM.dd") : "";
  // A number that does not fit 32 bits counts as 0, like a missing one.
  setIsRead(platform::checkedInteger<int32_t>(rowNumber(report, "isread"), 0));
  setNeedsLayout();
}

void OfficeReportCell::layoutSubviews() {
  // The base row is laid out first because the frames set below replace its own.
  OfficeRowCell::layoutSubviews();
  if (!reportEntity) return;
  // The title in at most two lines measured at a fixed width; a report
  // without a title keeps the title's one-line height.
  const double line = std::ceil(titleLabel->font.pointSize * 1.2);
  const double fitted =
      titleLabel->text.empty() ? line : titleLabel->sizeThatFits(platform::ui::Size{kTitleWidthPoints, 1000}).height;
  // At a font size of 15 a line is 18 high, so the title gets 18 to 36 points. The date line then
  // starts at 32 under a one-line title and at 50 under a two-line one.
  const double titleHeight = std::min(std::max(fitted, line), 2 * line);
  titleLabel->setFrame(Rect(kTitleLeft, 8, kTitleWidthPoints, titleHeight));
  dateLabel->setFrame(Rect(kTitleLeft, 8 + titleHeight + 6, 120, 18));
  // Starts 10 points after the date's end at 152 and ends at 285, level with the title's right
  // edge.
  sourceFromLabel->setFrame(Rect(kTitleLeft + 130, 8 + titleHeight + 6, kTitleWidthPoints - 130, 18));
}

