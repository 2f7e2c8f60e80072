#include "shell/office_oa_aprove_list_cell.h"

#include <algorithm>
#include <cmath>

#include "Utils/controls/view_helpers.h"
#include "Utils/date_helpers.h"
#include "platform/ui/image.h"

namespace {
constexpr double kApproveTitleLeft = 40;
constexpr double kApproveTitleInset = 80;  // the title's width is the cell's less this
constexpr const char* kNotOnPhoneText = "请到PC端处理";

platform::ui::Color hexColor(const char* text) {
  return utils::colorWithString(text).value_or(platform::ui::Color::black());
}

std::shared_ptr<platform::ui::ImageView> ruleLine() {
  auto line = std::make_shared<platform::ui::ImageView>();
  line->backgroundColor = platform::ui::Color::rgb255(222, 222, 222);
  return line;
}

std::string textOf(const networks::ManagedObject& row, const char* key) {
  const nlohmann::json v = row.valueForKey(key);
  return v.is_string() ? v.get<std::string>() : "";
}
}  // namespace

OfficeOAAproveListCell::OfficeOAAproveListCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->font = platform::ui::Font::systemFont(15);
  titleLabel->numberOfLines = 2;
  titleLabel->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  dateLabel = std::make_shared<platform::ui::Label>();
  dateLabel->font = platform::ui::Font::systemFont(12);
  dateLabel->textColor = hexColor("#77808f");
  initiatorLabel = std::make_shared<platform::ui::Label>();
  initiatorLabel->font = platform::ui::Font::systemFont(12);
  initiatorLabel->textColor = hexColor("#77808f");
  initiatorLabel->hidden = true;
  notMobileLabel = std::make_shared<platform::ui::Label>();
  notMobileLabel->font = platform::ui::Font::systemFont(11);
  notMobileLabel->textColor = hexColor("#f25a5a");
  notMobileLabel->text = kNotOnPhoneText;
  notMobileLabel->hidden = true;
  isReadImageView = std::make_shared<platform::ui::ImageView>();
  topLineImageView = ruleLine();
  bottomLineImageView = ruleLine();
  separatorImageView = ruleLine();
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           isReadImageView, titleLabel, dateLabel, initiatorLabel, notMobileLabel, topLineImageView,
           bottomLineImageView, separatorImageView}) {
    contentView().addSubview(v);
  }
  setCellVerticalType(kMiddle);
  setIsRead(0);
}

void OfficeOAAproveListCell::showCommon(const networks::ObjectPtr& entity) {
  entity_ = entity;
  if (!entity) return;
  titleLabel->text = textOf(*entity, "title");
  const nlohmann::json when = entity->valueForKey("datetime");
  dateLabel->text = when.is_number() && when.get<double>() > 0
                        ? utils::timeStringWithIntervalFormate(when.get<double>(), "yyyy.MM.dd")
                        : "";
  const nlohmann::json read = entity->valueForKey("isread");
  setIsRead(read.is_number() ? static_cast<int32_t>(read.get<double>()) : 0);
  setNeedsLayout();
}

void OfficeOAAproveListCell::setOaApproveEntity(const networks::ObjectPtr& entity) {
  showCommon(entity);
  if (!entity) return;
  initiatorLabel->text = textOf(*entity, "initiator");
  initiatorLabel->hidden = initiatorLabel->text.empty();
  notMobileLabel->hidden = textOf(*entity, "allowmobile") != "0";
}

void OfficeOAAproveListCell::setOaNoticeEntity(const networks::ObjectPtr& entity) {
  showCommon(entity);
  initiatorLabel->hidden = true;
  notMobileLabel->hidden = true;
}

void OfficeOAAproveListCell::setEntityTitleString(const std::string& title) {
  titleLabel->text = title;
  setNeedsLayout();
}

void OfficeOAAproveListCell::setCellVerticalType(int32_t type) {
  verticalType_ = type;
  // The first row opens the card with a top rule, the last closes it with a
  // bottom rule; a row alone has both, a middle row neither.
  topLineImageView->hidden = !(type == kFirst || type == kOnly);
  bottomLineImageView->hidden = !(type == kLast || type == kOnly);
  setNeedsLayout();
}

void OfficeOAAproveListCell::setIsRead(int32_t read) {
  isRead_ = read;
  isReadImageView->image = platform::ui::Image::pictureNamed(read != 0 ? "cell_office_read" : "cell_office_unread",
                                                             {8, 8});
  isReadImageView->accessibilityLabel = read != 0 ? "已读" : "未读";
  titleLabel->textColor = hexColor(read != 0 ? "#76797f" : "#3a404a");
}

void OfficeOAAproveListCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  isReadImageView->setFrame(platform::ui::Rect(20, 16, 8, 8));
  const double line = std::ceil(titleLabel->font.pointSize * 1.2);
  const double titleH = titleHeight > 0 ? titleHeight : line;
  const double textWidth = std::max(0.0, w - kApproveTitleInset);
  titleLabel->setFrame(platform::ui::Rect(kApproveTitleLeft, 10, textWidth, titleH));
  const double below = 10 + titleH + 6;
  dateLabel->setFrame(platform::ui::Rect(kApproveTitleLeft, below, 80, 18));
  initiatorLabel->setFrame(platform::ui::Rect(kApproveTitleLeft + 86, below, 90, 18));
  notMobileLabel->setFrame(platform::ui::Rect(w - 120, below, 100, 18));
  topLineImageView->setFrame(platform::ui::Rect(0, 0, w, 0.5));
  bottomLineImageView->setFrame(platform::ui::Rect(0, h - 0.5, w, 0.5));
  separatorImageView->setFrame(platform::ui::Rect(kApproveTitleLeft, h - 0.5, w - kApproveTitleLeft, 0.5));
}

std::string OfficeOAAproveListCell::consoleDescription() const { return {}; }
