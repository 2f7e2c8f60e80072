#include "Conv/list/ps_msg_util.h"

#include <filesystem>

#include "Conv/list/mass_parent_cell.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/text_measurer.h"
#include "store/side/side_records.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace {

constexpr double kContentWidthPoints = 280;
constexpr double kPictureHeightPoints = 160;

// An absent text measures nothing.
Size psMsgLineSize(const std::string& text, const Font& font) {
  if (text.empty()) return Size{0, 0};
  return TextMeasurer::current().sizeOfLine(text, font);
}

Size titleSize(const std::string& text) {
  if (text.empty()) return Size{0, 0};
  Size s = TextMeasurer::current().boundingSize(text, Font::boldSystemFont(17), Size{kContentWidthPoints, 0},
                                                LineBreakMode::TruncateTail, 1);
  return s;
}

Size summarySize(const std::string& text) {
  if (text.empty()) return Size{0, 0};
  return TextMeasurer::current().boundingSize(text, Font::systemFont(14), Size{kContentWidthPoints, 1000},
                                              LineBreakMode::WordWrap);
}

ImagePtr psMsgStretchable(const std::string& name, EdgeInsets insets) {
  auto image = Image::pictureNamed(name);
  return image ? image->resizableImageWithCapInsets(insets) : image;
}

std::shared_ptr<ImageView> placeholder() {
  auto v = std::make_shared<ImageView>(psMsgStretchable("date_bg", EdgeInsets{7, 5, 7, 5}));
  v->setFrame(Rect(0, 0, 0, 0));
  v->tag = PSMsgUtil::kPlaceholderTag;
  return v;
}

template <typename T>
T* tagged(TableViewCell& cell, int tag) {
  return dynamic_cast<T*>(cell.contentView().viewWithTag(tag));
}

// The picture of the article, or the placeholder in its place.
void showPicture(ImageView& picture, ImageView& holder, ServiceMessageDetail& dtl, bool aspectFit) {
  const std::string path = PSMsgUtil::getDtlImgPath(dtl);
  std::error_code ec;
  ImagePtr image = std::filesystem::is_regular_file(path, ec) ? Image::fromFile(path) : nullptr;
  if (!image) {
    holder.setFrame(picture.frame());
    dtl.isPicExists = false;
    picture.image = nullptr;
    return;
  }
  holder.setFrame(Rect(0, 0, 0, 0));
  if (aspectFit) picture.contentMode = ContentMode::ScaleAspectFit;
  picture.image = image;
  dtl.isPicExists = true;
}

}  // namespace

TableViewCellPtr PSMsgUtil::singlePsMsgTableViewCellWithReuseIdentifier(const std::string& identifier) {
  auto cell = std::make_shared<MassParentCell>(identifier);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  View& content = cell->contentView();
  auto title = std::make_shared<Label>(Rect(0, 0, 0, 0));
  title->tag = kTitleTag;
  title->font = Font::boldSystemFont(17);
  title->backgroundColor = Color::clear();
  title->lineBreakMode = LineBreakMode::TruncateTail;
  content.addSubview(title);
  auto date = std::make_shared<Label>(Rect(0, 0, 0, 0));
  date->tag = kDateTag;
  date->backgroundColor = Color::clear();
  date->textColor = Color::gray();
  date->font = Font::systemFont(12);
  content.addSubview(date);
  content.addSubview(placeholder());
  auto picture = std::make_shared<ImageView>(nullptr);
  picture->tag = kPictureTag;
  content.addSubview(picture);
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->tag = kSpinnerTag;
  content.addSubview(spinner);
  auto summary = std::make_shared<Label>(Rect(0, 0, 0, 0));
  summary->tag = kSummaryTag;
  summary->backgroundColor = Color::clear();
  summary->numberOfLines = 0;
  summary->font = Font::systemFont(14);
  summary->textColor = Color::gray();
  content.addSubview(summary);
  auto footer = std::make_shared<View>(Rect(0, 0, 280, 30));
  footer->tag = kFooterTag;
  auto line = std::make_shared<ImageView>(psMsgStretchable("single_ps_msg_line", EdgeInsets{1, 1, 1, 1}));
  line->setFrame(Rect(0, 0, 280, 1));
  footer->addSubview(line);
  auto more = std::make_shared<Label>(Rect(0, 8, 200, 22));
  more->backgroundColor = Color::clear();
  more->font = Font::systemFont(14);
  more->text = "阅读全文";
  footer->addSubview(more);
  auto arrow = std::make_shared<ImageView>(Image::pictureNamed("single_ps_msg_arrow", {11, 11}));
  arrow->setFrame(Rect(269, 13, 11, 11));
  footer->addSubview(arrow);
  content.addSubview(footer);
  return cell;
}

TableViewCellPtr PSMsgUtil::multiPsMsgTableViewCellWithReuseIdentifier(const std::string& identifier) {
  auto cell = std::make_shared<MassParentCell>(identifier);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  View& content = cell->contentView();
  content.addSubview(placeholder());
  auto picture = std::make_shared<ImageView>(nullptr);
  picture->tag = kPictureTag;
  content.addSubview(picture);
  auto title = std::make_shared<Label>(Rect(0, 0, 0, 0));
  title->tag = kTitleTag;
  content.addSubview(title);
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->tag = kSpinnerTag;
  content.addSubview(spinner);
  return cell;
}

double PSMsgUtil::getSinglePsMsgHeight(const ServiceMessage& msg) {
  const std::string lead = msg.detail.empty() || !msg.detail[0] ? "" : msg.detail[0]->msgBody;
  const double t = titleSize(lead).height;
  const double d = psMsgLineSize(msg.singlePsMsgDate, Font::systemFont(12)).height;
  const double b = summarySize(msg.msgBody).height;
  return 10 + t + 10 + d + 10 + kPictureHeightPoints + 10 + b + 10 + 30 + 10;
}

void PSMsgUtil::configureSinglePsMsgCellAndPSMsg(TableViewCell& cell, ServiceMessage& msg) {
  auto* title = tagged<Label>(cell, kTitleTag);
  auto* date = tagged<Label>(cell, kDateTag);
  auto* holder = tagged<ImageView>(cell, kPlaceholderTag);
  auto* picture = tagged<ImageView>(cell, kPictureTag);
  auto* spinner = cell.contentView().viewWithTag(kSpinnerTag);
  auto* summary = tagged<Label>(cell, kSummaryTag);
  auto* footer = cell.contentView().viewWithTag(kFooterTag);
  if (!title || !date || !holder || !picture || !spinner || !summary || !footer) return;
  std::shared_ptr<ServiceMessageDetail> lead = msg.detail.empty() ? nullptr : msg.detail[0];

  title->text = lead ? lead->msgBody : "";
  const Size ts = titleSize(title->text);
  title->setFrame(Rect(10, 10, ts.width, ts.height));

  date->text = msg.singlePsMsgDate;
  const Size ds = psMsgLineSize(date->text, Font::systemFont(12));
  date->setFrame(Rect(10, title->frame().maxY() + 10, ds.width + 50, ds.height));

  picture->setFrame(Rect(10, date->frame().maxY() + 10, kContentWidthPoints, kPictureHeightPoints));
  if (lead) {
    showPicture(*picture, *holder, *lead, true);
  } else {
    holder->setFrame(picture->frame());
    picture->image = nullptr;
  }
  const Rect p = picture->frame();
  spinner->setFrame(Rect(p.width() / 2, p.minY() + p.height() / 2 - 10, 20, 20));

  summary->text = msg.msgBody;
  const Size ss = summarySize(summary->text);
  summary->setFrame(Rect(10, p.maxY() + 10, ss.width, ss.height));

  footer->setFrame(Rect(10, summary->frame().maxY() + 10, footer->frame().width(), footer->frame().height()));
}

void PSMsgUtil::configureMultiPsMsgCellAndPSMsgDtl(TableViewCell& cell, ServiceMessageDetail& dtl) {
  auto* title = tagged<Label>(cell, kTitleTag);
  auto* holder = tagged<ImageView>(cell, kPlaceholderTag);
  auto* picture = tagged<ImageView>(cell, kPictureTag);
  auto* spinner = cell.contentView().viewWithTag(kSpinnerTag);
  if (!title || !holder || !picture || !spinner) return;
  if (dtl.row == 0) {
    picture->setFrame(Rect(10, 10, 280, 160));
    const Rect p = picture->frame();
    title->setFrame(Rect(p.minX(), 150, p.width(), 30));
    title->font = Font::boldSystemFont(18);
    title->textColor = Color::white();
    title->backgroundColor = Color::black();
    title->numberOfLines = 1;
    spinner->setFrame(Rect(p.width() / 2, p.height() / 2, 20, 20));
  } else {
    picture->setFrame(Rect(240, 5, 50, 50));
    const Rect p = picture->frame();
    title->setFrame(Rect(10, 10, 270 - p.width(), 40));
    title->font = Font::systemFont(17);
    title->textColor = Color::black();
    title->backgroundColor = Color::clear();
    title->numberOfLines = 2;
    spinner->setFrame(Rect(p.minX() + p.width() / 2 - 10, p.minY() + p.height() / 2 - 10, 20, 20));
  }
  title->text = dtl.msgBody;
  showPicture(*picture, *holder, dtl, false);
}

std::string PSMsgUtil::getDtlImgName(const ServiceMessageDetail& dtl) {
  return std::to_string(dtl.serviceMsgId) + "_" + std::to_string(dtl.msgId) + ".png";
}

std::string PSMsgUtil::getDtlImgPath(const ServiceMessageDetail& dtl) {
  return (std::filesystem::path(StringUtil::getFileDir()) / ("ps_" + std::to_string(dtl.serviceId)) /
          getDtlImgName(dtl))
      .string();
}

TableViewCellPtr PSMsgUtil::headerViewWithReuseIdentifier(const std::string& identifier) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  auto pill = std::make_shared<ImageView>(psMsgStretchable("date_bg", EdgeInsets{7, 5, 7, 5}));
  pill->tag = kPillTag;
  auto time = std::make_shared<Label>(Rect(0, 0, 0, 0));
  time->tag = kTimeTag;
  time->backgroundColor = Color::clear();
  time->font = Font::systemFont(12);
  time->textColor = Color::white();
  pill->addSubview(time);
  cell->contentView().addSubview(pill);
  return cell;
}

void PSMsgUtil::configureHeaderViewAndPSMsg(TableViewCell& header, const ServiceMessage& msg) {
  auto* pill = header.contentView().viewWithTag(kPillTag);
  auto* time = pill ? dynamic_cast<Label*>(pill->viewWithTag(kTimeTag)) : nullptr;
  if (!pill || !time) return;
  const Size s = psMsgLineSize(msg.msgTimeDisplay, Font::systemFont(12));
  pill->setFrame(Rect((320 - (s.width + 14)) / 2, 0, s.width + 14, s.height + 6));
  time->text = msg.msgTimeDisplay;
  time->setFrame(Rect(7, 3, s.width, s.height));
}

void PSMsgUtil::hideView(View& view) {
  for (const auto& sub : view.subviews()) {
    if (dynamic_cast<ActivityIndicatorView*>(sub.get())) continue;
    sub->hidden = true;
    hideView(*sub);
  }
}
