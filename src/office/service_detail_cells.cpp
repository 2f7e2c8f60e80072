/*
 * Measures service messages and draws them in reusable table cells. For a text or a card,
 * initWithEntity works out the frames and the row height first; the cell then stores message and
 * frames, fills its subviews, asks for a layout, and layoutSubviews places them. The two
 * article-list cells take an article instead and lay themselves out from their own bounds.
 * Measuring and layout share contentWidth, so a text is drawn in the width its height was computed
 * for. A cell may be reused for another message, so the setters replace the former content,
 * pictures included.
 */
#include "office/service_detail_cells.h"

#include <algorithm>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "Utils/date_helpers.h"
#include "platform/ui/web_image_view.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/text_measurer.h"
#include "shell/link_policy.h"
#include "shell/module_button.h"
#include "platform/checked_numbers.h"

namespace {
using platform::ui::Font;
using platform::ui::LineBreakMode;
using platform::ui::Rect;
using platform::ui::Size;

constexpr double kCardX = 26;
constexpr double kCardPictureHeight = 168;
constexpr double kCardPictureOldWidth = 245;
constexpr double kCardFootHeight = 50;
constexpr double kCardDateHeight = 27;
// Counted twice in a text message's frameHeight, above and below the text; layoutSubviews uses it
// once more as the label's y.
constexpr double kTextPadding = 8;

// Switches three things for systems before 7: a narrower contentWidth, a fixed picture width on
// cards, and plain measuring of text messages without line spacing.
bool oldSystem() { return platform::ui::Device::current().systemVersionBefore(7); }

// Only the width limits the text, the height being passed as 0; callers that allow two lines cap
// the answer themselves.
double heightOf(const std::string& text, const Font& font, double width, LineBreakMode mode) {
  return platform::ui::TextMeasurer::current()->boundingSize(text, font, Size{width, 0}, mode).height;
}

// A null message reads as empty text, so the setters can clear a cell without testing for it.
std::string messageText(const networks::ObjectPtr& m, const std::string& key) {
  return m ? shell::textValue(*m, key) : std::string();
}

// A picture of the bundle, or none while the bundle has no artwork for it
// (the cell's own white card shows instead of a grey stand-in).
platform::ui::ImagePtr artwork(const std::string& name) {
  auto image = platform::ui::Image::pictureNamed(name);
  return image && !image->isPlaceholder ? image : nullptr;
}

// The outer 20 points on each side keep their size and only the middle stretches, so the rounded
// edge is not distorted when a card grows with its text.
platform::ui::ImagePtr bubble() {
  auto image = artwork("cell_bg_rectangle");
  return image ? image->resizableImageWithCapInsets({20, 20, 20, 20}) : nullptr;
}

// Gives the view a look of its own for the case that its artwork is null. Clipping is needed for
// an image to follow the rounded corners too.
void cardLook(platform::ui::ImageView& v) {
  v.backgroundColor = platform::ui::Color::white();
  v.cornerRadius = 6;
  v.clipsToBounds = true;
}
}  // namespace

// A screen 320 points wide gives 270, or 250 on an old system. The cells' backgrounds add 20 to
// this width and start at x 15, so a change here moves card, text and picture together.
double ServiceDetailContentFrameInfo::contentWidth() {
  return platform::ui::Screen::width() - (oldSystem() ? 70 : 50);
}

// The answer is never null: a null message, or a type that is missing, no number or neither 1 nor
// 2, leaves the height at 0 and the frames untouched. The page uses frameHeight as the row height
// and the cells copy the frames.
std::shared_ptr<ServiceDetailContentFrameInfo> ServiceDetailContentFrameInfo::initWithEntity(
    const networks::ObjectPtr& message) {
  auto info = std::make_shared<ServiceDetailContentFrameInfo>();
  if (!message) return info;
  const nlohmann::json type = message->valueForKey("type");
  info->contentType = type.is_number() ? platform::jsonInteger<int32_t>(type, 0) : 0;
  const double w = contentWidth();
  if (info->contentType == 2) {
    const Font title = Font::systemFont(17);
    // The height of a short sample stands for one line, and the title may take two: with lines of
    // 20 points, a title measuring 60 is cut to 40. This has to agree with numberOfLines = 2 in
    // the card cell, and the font with the one set there.
    const double line = heightOf("行高", title, w, LineBreakMode::CharWrap);
    const double t = std::min(heightOf(messageText(message, "title"), title, w, LineBreakMode::CharWrap), 2 * line);
    // The parts are stacked with gaps of 5, each starting from the bottom of the one before. With
    // a title 20 high: title 12 to 32, date 37 to 64, picture 69 to 237, text from 242. Without a
    // text the foot runs from 247 to 297, and 297 is the row height. The order of these lines
    // matters, since each reads the frame set before it.
    info->titleLabelFrame = Rect(kCardX, 12, w, t);
    info->datetimeLabelFrame = Rect(kCardX, bottomForFrame(info->titleLabelFrame) + 5, w, kCardDateHeight);
    info->headImageViewFrame = Rect(kCardX, bottomForFrame(info->datetimeLabelFrame) + 5,
                                    oldSystem() ? kCardPictureOldWidth : w, kCardPictureHeight);
    const std::string text = messageText(message, "content");
    // An empty text takes no room: the foot follows the picture.
    const double c = text.empty() ? 0 : heightOf(text, Font::systemFont(15), w, LineBreakMode::CharWrap);
    info->briefIntroLabelFrame = Rect(kCardX, bottomForFrame(info->headImageViewFrame) + 5, w, c);
    info->tailViewFrame = Rect(kCardX, bottomForFrame(info->briefIntroLabelFrame) + 5, w, kCardFootHeight);
    info->frameHeight = bottomForFrame(info->tailViewFrame);
  } else if (info->contentType == 1) {
    const std::string text = messageText(message, "content");
    double h = 0;
    // An empty text is not measured, which leaves a row of just the padding, 16 points.
    if (text.empty()) {
      h = 0;
    } else if (oldSystem()) {
      h = heightOf(text, Font::systemFont(17), w, LineBreakMode::CharWrap);
    } else {
      // The text as the system sets it in paragraphs: the font over its
      // whole length and a line spacing of 1 between lines.
      platform::ui::TextAttributes font;
      font.font = Font::systemFont(17);
      platform::ui::AttributedString attributed(text, font);
      attributed.defaultFont = Font::systemFont(17);
      attributed.paragraph.lineSpacing = 1;
      h = platform::ui::TextLayout(attributed, Size{w, 0}).size().height;
    }
    // A text 40 points high gives a row of 56. Only the height is set for this kind; the text cell
    // derives its frames from it.
    info->frameHeight = h + 2 * kTextPadding;
  }
  return info;
}

// The identifier is the key for reuse: the page dequeues by the same string, so the two must be
// changed together. The empty background view and clear colour let the page show around the card.
ServiceDetailContentCell::ServiceDetailContentCell(const std::string& reuseIdentifier)
    : platform::ui::TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier) {
  backgroundView = std::make_shared<platform::ui::View>();
  backgroundColor = platform::ui::Color::clear();
}

// Only stores the pair. The overrides compare the new pair with the stored one before they call
// this; called first, it would make that comparison always equal and the cell would never be
// filled.
void ServiceDetailContentCell::setContentEntityWithFrameInfo(
    const networks::ObjectPtr& entity, const std::shared_ptr<ServiceDetailContentFrameInfo>& info) {
  contentEntity = entity;
  frameInfo = info;
}

ServiceDetailTextCell::ServiceDetailTextCell() : ServiceDetailContentCell("CELLTEXTID") {
  backgroundImageView = std::make_shared<platform::ui::ImageView>();
  backgroundImageView->image = bubble();
  cardLook(*backgroundImageView);
  rtLabel = std::make_shared<QZRTLabel>();
  rtLabel->font = Font::systemFont(17);
  // A tapped link comes back to rtLabelDidSelectLinkWithURL, which hands it to the cell's own
  // delegate.
  rtLabel->delegate = this;
  rtLabel->linkAttributes = QZRTLabel::Attributes{{"color", "#1111F8"}};
  // The background is added first so that it lies beneath the text.
  contentView().addSubview(backgroundImageView);
  contentView().addSubview(rtLabel);
}

void ServiceDetailTextCell::setContentEntityWithFrameInfo(
    const networks::ObjectPtr& entity, const std::shared_ptr<ServiceDetailContentFrameInfo>& info) {
  // Pointers are compared, not contents, and both must match to skip the work. The page builds new
  // frame info for each call, so a message object changed in place is still drawn anew.
  if (entity == contentEntity && info == frameInfo) return;
  ServiceDetailContentCell::setContentEntityWithFrameInfo(entity, info);
  rtLabel->setText(messageText(entity, "content"));
  setNeedsLayout();
}

void ServiceDetailTextCell::layoutSubviews() {
  ServiceDetailContentCell::layoutSubviews();
  // A layout pass may come before the cell has content; there are no frames to apply then.
  if (!contentEntity || !frameInfo) return;
  const double w = ServiceDetailContentFrameInfo::contentWidth();
  // For a row of 56 the label starts at y 8 and is 48 high, down to the row's end. The background
  // reaches 10 points beyond the label on either side: 15 to w + 35 around 25 to w + 25.
  rtLabel->setFrame(Rect(25, kTextPadding, w, frameInfo->frameHeight - kTextPadding));
  backgroundImageView->setFrame(Rect(15, 0, w + 20, frameInfo->frameHeight + 5));
}

void ServiceDetailTextCell::rtLabelDidSelectLinkWithURL(QZRTLabel&, const std::string& url) {
  // Without a delegate the tap is dropped. The cell itself opens nothing; the page decides what
  // may open.
  if (delegate) delegate->serviceDetailTextCellDidSelectLinkWithURL(*this, url);
}

std::string ServiceDetailTextCell::consoleDescription() const { return rtLabel->plainText(); }

ServiceDetailRichTextCell::ServiceDetailRichTextCell() : ServiceDetailContentCell("CELLRTID") {
  backgroundImageView = std::make_shared<platform::ui::ImageView>();
  backgroundImageView->image = bubble();
  cardLook(*backgroundImageView);
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->font = Font::systemFont(17);
  titleLabel->numberOfLines = 2;
  titleLabel->lineBreakMode = LineBreakMode::CharWrap;
  datetimeLabel = std::make_shared<platform::ui::Label>();
  datetimeLabel->font = Font::systemFont(13);
  datetimeLabel->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  headImageView = std::make_shared<platform::ui::ImageView>();
  headImageView->accessibilityLabel = "封面";
  headImageView->backgroundColor = platform::ui::Color::rgb255(0x8f, 0xa6, 0xc7);
  briefIntroLabel = std::make_shared<platform::ui::Label>();
  briefIntroLabel->font = Font::systemFont(15);
  briefIntroLabel->numberOfLines = 0;
  briefIntroLabel->lineBreakMode = LineBreakMode::CharWrap;
  briefIntroLabel->textColor = platform::ui::Color::rgb255(0x55, 0x5a, 0x63);
  tailView = std::make_shared<platform::ui::View>();
  // Placed relative to tailView, so it moves with the foot when a longer text pushes that down.
  readMoreLabel = std::make_shared<platform::ui::Label>(Rect(0, 15, 200, 20));
  readMoreLabel->font = Font::systemFont(15);
  readMoreLabel->text = "阅读全文";
  tailView->addSubview(readMoreLabel);
  // The list is in drawing order: the background has to stay first or it would cover the others.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::ui::View>>{
           backgroundImageView, titleLabel, datetimeLabel, headImageView, briefIntroLabel, tailView}) {
    contentView().addSubview(v);
  }
}

void ServiceDetailRichTextCell::setContentEntityWithFrameInfo(
    const networks::ObjectPtr& entity, const std::shared_ptr<ServiceDetailContentFrameInfo>& info) {
  if (entity == contentEntity && info == frameInfo) return;
  ServiceDetailContentCell::setContentEntityWithFrameInfo(entity, info);
  titleLabel->text = messageText(entity, "title");
  // The message holds seconds and the formatter takes milliseconds: 1500000000 becomes
  // 1500000000000. A missing time, one that is no number or one that does not convert leaves the
  // label empty.
  const nlohmann::json time = entity ? entity->valueForKey("datetime") : nlohmann::json();
  const std::optional<int64_t> millis =
      time.is_number() ? platform::checkedInteger<int64_t>(time.get<double>() * 1000) : std::nullopt;
  datetimeLabel->text = millis ? utils::stringWithExcludeThisYear(*millis) : "";
  // Cleared before loading, or a reused cell would keep the former message's picture until the new
  // one arrives, and for good if there is no address.
  headImageView->image = nullptr;
  office::loadPicture(*headImageView, messageText(entity, "picurl"), "");
  briefIntroLabel->text = messageText(entity, "content");
  setNeedsLayout();
}

void ServiceDetailRichTextCell::layoutSubviews() {
  ServiceDetailContentCell::layoutSubviews();
  if (!contentEntity || !frameInfo) return;
  titleLabel->setFrame(frameInfo->titleLabelFrame);
  datetimeLabel->setFrame(frameInfo->datetimeLabelFrame);
  headImageView->setFrame(frameInfo->headImageViewFrame);
  briefIntroLabel->setFrame(frameInfo->briefIntroLabelFrame);
  tailView->setFrame(frameInfo->tailViewFrame);
  backgroundImageView->setFrame(Rect(15, 0, ServiceDetailContentFrameInfo::contentWidth() + 20, frameInfo->frameHeight));
}

ServiceDetailListHeaderCell::ServiceDetailListHeaderCell() : ServiceDetailContentCell("CELLHEADID") {
  backgroundImageView = std::make_shared<platform::ui::ImageView>();
  backgroundImageView->image = artwork("cell_bg_list_head");
  cardLook(*backgroundImageView);
  headImageView = std::make_shared<platform::ui::ImageView>();
  headImageView->accessibilityLabel = "封面";
  headImageView->backgroundColor = platform::ui::Color::rgb255(0x8f, 0xa6, 0xc7);
  titleBackView = std::make_shared<platform::ui::View>();
  titleBackView->backgroundColor = platform::ui::Color::rgb255(0, 0, 0).withAlpha(0.5);
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->font = Font::systemFont(16);
  titleLabel->textColor = platform::ui::Color::white();
  titleLabel->numberOfLines = 2;
  titleLabel->lineBreakMode = LineBreakMode::WordWrap;
  titleLabel->clipsToBounds = true;
  // Drawing order: the half-transparent band lies over the picture and the title over the band, so
  // the white text stays readable on a bright cover.
  contentView().addSubview(backgroundImageView);
  contentView().addSubview(headImageView);
  contentView().addSubview(titleBackView);
  contentView().addSubview(titleLabel);
}

// The frame info is ignored, and the page passes null for it. A null article clears the title and
// the picture.
void ServiceDetailListHeaderCell::setContentInfoWithFrameInfo(const std::shared_ptr<ServiceContentListInfo>& info,
                                                              const std::shared_ptr<ServiceDetailContentFrameInfo>&) {
  if (info == contentInfo) return;
  contentInfo = info;
  titleLabel->text = info ? info->title.value_or("") : "";
  headImageView->image = nullptr;
  office::loadPicture(*headImageView, info ? info->picurl.value_or("") : "", "");
  setNeedsLayout();
}

// Everything hangs from the row's own height. In a row of height H the picture runs from 10 to H -
// 10, and the title is placed upwards from that lower edge, so one line sits as low as the second
// of two.
void ServiceDetailListHeaderCell::layoutSubviews() {
  ServiceDetailContentCell::layoutSubviews();
  const double w = ServiceDetailContentFrameInfo::contentWidth();
  backgroundImageView->setFrame(Rect(15, 0, w + 20, bounds().size.height));
  headImageView->setFrame(Rect(25, 10, w, bounds().size.height - 20));
  const double labelWidth = w - 16;
  const double line = heightOf("行高", titleLabel->font, labelWidth, LineBreakMode::WordWrap);
  // Capped at two lines like the label: with lines of 19 points, a title measuring 57 gets 38.
  const double t = std::min(heightOf(titleLabel->text, titleLabel->font, labelWidth, LineBreakMode::WordWrap), 2 * line);
  const double pictureBottom = headImageView->frame().origin.y + headImageView->frame().size.height;
  // The band is 8 points higher than the title and ends at the picture's bottom, which leaves 4
  // points above and below the text. With t = 38 the band is 46 high.
  titleLabel->setFrame(Rect(33, pictureBottom - 4 - t, labelWidth, t));
  titleBackView->setFrame(Rect(25, pictureBottom - (t + 8), w, t + 8));
}

// The background starts as plain white; the page sets its image for each row, because only the
// page knows whether the row is the last of its list.
ServiceDetailListBodyCell::ServiceDetailListBodyCell() : ServiceDetailContentCell("CELLBODYID") {
  backgroundImageView = std::make_shared<platform::ui::ImageView>();
  backgroundImageView->backgroundColor = platform::ui::Color::white();
  headImageView = std::make_shared<platform::ui::ImageView>();
  headImageView->accessibilityLabel = "缩略图";
  headImageView->backgroundColor = platform::ui::Color::rgb255(0xd5, 0xdd, 0xe8);
  titleLabel = std::make_shared<platform::ui::Label>();
  titleLabel->font = Font::systemFont(15);
  titleLabel->numberOfLines = 2;
  titleLabel->clipsToBounds = true;
  contentView().addSubview(backgroundImageView);
  contentView().addSubview(titleLabel);
  contentView().addSubview(headImageView);
}

void ServiceDetailListBodyCell::setContentInfoWithFrameInfo(const std::shared_ptr<ServiceContentListInfo>& info,
                                                            const std::shared_ptr<ServiceDetailContentFrameInfo>&) {
  if (info == contentInfo) return;
  contentInfo = info;
  // The title in the label's own font, its lines 3 points apart.
  const std::string title = info ? info->title.value_or("") : "";
  // Font and line break mode are copied from the label here, so a change made to the label later
  // does not reach a title already set.
  platform::ui::TextAttributes font;
  font.font = titleLabel->font;
  platform::ui::AttributedString attributed(title, font);
  attributed.defaultFont = titleLabel->font;
  attributed.paragraph.lineSpacing = 3;
  attributed.paragraph.lineBreakMode = titleLabel->lineBreakMode;
  titleLabel->attributedText = attributed;
  titleLabel->text = title;
  headImageView->image = nullptr;
  office::loadPicture(*headImageView, info ? info->picurl.value_or("") : "", "");
  setNeedsLayout();
}

// With w = 270 the title spans 33 to 228 and the square thumbnail 240 to 295, a gap of 12. The
// thumbnail is centred in the height: a row of 75 puts it at y 10.
void ServiceDetailListBodyCell::layoutSubviews() {
  ServiceDetailContentCell::layoutSubviews();
  const double w = ServiceDetailContentFrameInfo::contentWidth();
  const double h = bounds().size.height;
  backgroundImageView->setFrame(Rect(15, 0, w + 20, h));
  headImageView->setFrame(Rect(w + 25 - 55, (h - 55) / 2, 55, 55));
  titleLabel->setFrame(Rect(33, 10, w - 75, h - 20));
}

namespace office {

// An empty placeholder name becomes a null image instead of a lookup in the bundle; the cells of
// this page pass it empty.
void loadPicture(platform::ui::ImageView& view, const std::string& url, const std::string& placeholder) {
  // Through the image downloader, which never puts an earlier address's
  // picture in a view that was given another one since (a reused cell).
  platform::ui::setImageWithURL(view, url,
                                placeholder.empty() ? nullptr : platform::ui::Image::pictureNamed(placeholder));
}

}  // namespace office
