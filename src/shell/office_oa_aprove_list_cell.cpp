#include "shell/office_oa_aprove_list_cell.h"

#include "Utils/date_helpers.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "shell/module_button.h"
#include "platform/checked_numbers.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

int32_t readOf(const networks::ObjectPtr& row) {
  const nlohmann::json v = row ? row->valueForKey("isread") : nlohmann::json();
  if (v.is_number()) return platform::jsonInteger<int32_t>(v, 0);
  if (v.is_string()) return v.get<std::string>() == "0" || v.get<std::string>().empty() ? 0 : 1;
  return 0;
}

std::shared_ptr<platform::ui::ImageView> picture(const char* name, const char* label = "") {
  auto v = std::make_shared<platform::ui::ImageView>();
  v->image = platform::ui::Image::pictureNamed(name);
  v->accessibilityLabel = label;
  return v;
}
}  // namespace

OfficeOAAproveListCell::OfficeOAAproveListCell()
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, "CellId") {
  selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->font = platform::ui::Font::systemFont(15);
  titleLabel->lineBreakMode = platform::ui::LineBreakMode::TruncateTail;
  detailContentView = std::make_shared<platform::ui::View>();
  dateLabel = std::make_shared<platform::ui::Label>();
  dateLabel->font = platform::ui::Font::systemFont(12);
  initorLabel = std::make_shared<platform::ui::Label>();
  initorLabel->font = platform::ui::Font::systemFont(12);
  initorLabel->textColor = Color::rgb255(0x77, 0x80, 0x8f);
  labelAllowMobile = std::make_shared<platform::ui::Label>();
  labelAllowMobile->font = platform::ui::Font::systemFont(12);
  labelAllowMobile->textColor = Color::rgb255(0xfb, 0x02, 0x25);
  labelAllowMobile->text = "请在电脑上处理";
  iconDatetimeImageView = picture("icon_office_time", "时间");
  iconInitorImageView = picture("icon_office_initor", "发起人");
  iconAllowMobile = picture("icon_office_pc", "仅电脑");
  iconAllowMobileImageView = picture("icon_office_approve", "审批");
  isReadApproveImageView = picture("cell_office_unread", "未读");
  lineTopImageView = picture("line_vertical");
  lineBottomImageView = picture("line_vertical");
  separatorImageView = picture("line_horizontal");
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           iconInitorImageView, initorLabel, iconDatetimeImageView, dateLabel, iconAllowMobile, labelAllowMobile}) {
    detailContentView->addSubview(v);
  }
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           lineTopImageView, lineBottomImageView, isReadApproveImageView, iconAllowMobileImageView, titleLabel,
           detailContentView, separatorImageView}) {
    contentView().addSubview(v);
  }
  setCellVerticalType(3);
}

void OfficeOAAproveListCell::fill(const networks::ObjectPtr& entity) {
  titleLabel->text = entity ? shell::textValue(*entity, "title") : "";
  const nlohmann::json when = entity ? entity->valueForKey("datetime") : nlohmann::json();
  dateLabel->text = when.is_number() && when.get<double>() > 0
                        ? utils::timeStringWithIntervalFormate(when.get<double>(), "yyyy.MM.dd")
                        : "";
  setIsRead(readOf(entity));
  setNeedsLayout();
}

void OfficeOAAproveListCell::setOaApproveEntity(const networks::ObjectPtr& entity) {
  oaApproveEntity = entity;
  oaNoticeEntity = nullptr;
  iconInitorImageView->hidden = false;
  initorLabel->hidden = false;
  iconAllowMobileImageView->hidden = false;
  const bool phoneRefused = entity && shell::textValue(*entity, "allowmobile") == "0";
  labelAllowMobile->hidden = !phoneRefused;
  iconAllowMobile->hidden = !phoneRefused;
  initorLabel->text = entity ? shell::textValue(*entity, "initiator") : "";
  fill(entity);
}

void OfficeOAAproveListCell::setOaNoticeEntity(const networks::ObjectPtr& entity) {
  oaNoticeEntity = entity;
  oaApproveEntity = nullptr;
  iconInitorImageView->hidden = true;
  initorLabel->hidden = true;
  iconAllowMobileImageView->hidden = true;
  labelAllowMobile->hidden = true;
  iconAllowMobile->hidden = true;
  fill(entity);
}

void OfficeOAAproveListCell::setIsRead(int32_t read) {
  isRead_ = read;
  const bool r = read != 0;
  isReadApproveImageView->image = platform::ui::Image::pictureNamed(r ? "cell_office_read" : "cell_office_unread");
  isReadApproveImageView->accessibilityLabel = r ? "已读" : "未读";
  titleLabel->textColor = r ? Color::rgb255(0x76, 0x79, 0x7f) : Color::rgb255(0x3a, 0x40, 0x4a);
}

void OfficeOAAproveListCell::setCellVerticalType(int32_t type) {
  if (type < 0 || type > 3) return;
  cellVerticalType = type;
  lineTopImageView->hidden = !(type == 0 || type == 2);
  lineBottomImageView->hidden = !(type == 1 || type == 2);
}

void OfficeOAAproveListCell::setHighlighted(bool highlighted, bool animated) {
  platform::ui::TableViewCell::setHighlighted(highlighted, animated);
  contentView().backgroundColor = highlighted ? Color{0.925, 0.925, 0.925, 1} : Color::white();
}

void OfficeOAAproveListCell::layoutSubviews() {
  platform::ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width, h = bounds().size.height;
  const bool readApproval = oaApproveEntity && readOf(oaApproveEntity) != 0;
  const bool readNotice = oaNoticeEntity && readOf(oaNoticeEntity) != 0;
  dateLabel->textColor = readApproval && !readNotice ? Color::rgb255(0x76, 0x79, 0x7f) : Color::rgb255(0x77, 0x80, 0x8f);
  lineTopImageView->setFrame(Rect(22, 0, 0.5, h / 2));
  lineBottomImageView->setFrame(Rect(22, h / 2, 0.5, h / 2));
  isReadApproveImageView->setFrame(Rect(16, 18, 12, 12));
  iconAllowMobileImageView->setFrame(Rect(w - 30, 18, 16, 16));
  const auto measurer = platform::ui::TextMeasurer::current();
  const double titleWidth = platform::ui::Screen::width() - 80;
  const double line = measurer->boundingSize("标题", titleLabel->font, {titleWidth, 0}).height;
  double titleHeight = line;
  const networks::ObjectPtr& shown = oaApproveEntity ? oaApproveEntity : oaNoticeEntity;
  if (shown && !shell::textValue(*shown, "title").empty() && entityTitleString) {
    const double measured = measurer->boundingSize(*entityTitleString, titleLabel->font, {titleWidth, 0},
                                                   platform::ui::LineBreakMode::TruncateTail).height;
    titleHeight = measured >= 2 * line ? 2 * line : line;
  }
  titleLabel->numberOfLines = titleHeight > line ? 2 : 1;
  titleLabel->setFrame(Rect(44, 14, titleWidth, titleHeight));
  detailContentView->setFrame(Rect(44, titleHeight + 14 + 6, w - 54, 20));
  iconInitorImageView->setFrame(Rect(0, 4, 12, 12));
  initorLabel->setFrame(Rect(16, 0, 70, 20));
  const double dateX = initorLabel->hidden ? 0 : 90;
  iconDatetimeImageView->setFrame(Rect(dateX, 4, 12, 12));
  dateLabel->setFrame(Rect(dateX + 16, 0, 80, 20));
  iconAllowMobile->setFrame(Rect(dateX + 100, 4, 12, 12));
  labelAllowMobile->setFrame(Rect(dateX + 116, 0, 110, 20));
  separatorImageView->setFrame(Rect(44, h - 0.5, w - 44, 0.5));
}

std::string OfficeOAAproveListCell::consoleDescription() const { return isRead_ ? "" : "(未读)"; }
