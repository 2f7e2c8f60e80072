/*
 * Builds and fills card rows whose height is worked out before the row exists. The static
 * cellHeight methods measure a record through talkSessionUtil and turn its msgSize into a row
 * height. configureCell then takes three steps in a fixed order: beginConfigure sets the counter
 * and sizes the body from msgSize, a step for the message type fills the content, and
 * setBodyViewFrame places the body using that size. beginConfigure does not measure, so the record
 * needs its size beforehand. GroupInfoCell stands apart, with no header, counter or shared body.
 */
#include "Conv/list/mass_cells.h"

#include <cmath>
#include <memory>

#include "Conv/render/body_views.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "store/records/conv_record.h"

using namespace platform::ui;
namespace tags = conv::tags;
using conv::talkSessionUtil;

namespace {

// The insets keep the picture's edges at their own size while the middle stretches. A picture that
// isn't found is passed on as null.
ImagePtr stretchable(const std::string& name, EdgeInsets insets) {
  auto image = Image::pictureNamed(name);
  return image ? image->resizableImageWithCapInsets(insets) : image;
}

// Null for a cell that never went through addCommonView. The constructors below use the result
// unchecked because the constructor they delegate to has just added the body.
View* body(TableViewCell& cell) { return cell.contentView().viewWithTag(MassTextCell::kBodyTag); }

std::shared_ptr<Label> makeTextLabel() {
  auto label = std::make_shared<Label>(Rect(0, 0, 0, 0));
  label->tag = tags::kText;
  label->font = Font::systemFont(16);
  label->numberOfLines = 0;
  label->backgroundColor = Color::clear();
  label->textColor = Color::black();
  return label;
}

}  // namespace

// A text row carries three alternative views for its body, each under its own tag, so one reused
// row can serve plain, face and link text.
MassTextCell::MassTextCell(const std::string& reuseIdentifier) : MassTextCell(reuseIdentifier, true) {
  View* b = body(*this);
  b->addSubview(makeTextLabel());
  auto faces = conv::body_views::makeFaceTextView(280);
  faces->tag = tags::kFaceText;
  b->addSubview(faces);
  auto link = conv::body_views::makeLinkTextView();
  link->tag = tags::kLinkText;
  b->addSubview(link);
}

// Subclasses delegate here with addBody true, so the shared parts exist before their own
// constructor bodies add content to them.
MassTextCell::MassTextCell(const std::string& reuseIdentifier, bool addBody) : MassParentCell(reuseIdentifier) {
  if (addBody) addCommonView(*this);
}

// The counter is added after the header button and so lies on top of it. Views are found later by
// tag alone, so tags have to stay distinct within a row.
void MassTextCell::addCommonView(TableViewCell& cell) {
  cell.selectionStyle = TableViewCellSelectionStyle::None;
  View& content = cell.contentView();
  auto header = Button::buttonWithType(ButtonType::Custom);
  header->setFrame(Rect(0, 1, 300, 60));
  header->tag = kHeaderButtonTag;
  header->setBackgroundImage(stretchable("section_top_bg", EdgeInsets{28, 12, 28, 37}));
  header->setBackgroundImage(stretchable("section_top_bg_hl", EdgeInsets{28, 12, 28, 37}), kStateSelected);
  header->setBackgroundImage(stretchable("section_top_bg_hl", EdgeInsets{28, 12, 28, 37}), kStateHighlighted);
  content.addSubview(header);
  auto counter = std::make_shared<Label>(Rect(10, 0, 280, header->frame().height()));
  counter->tag = kCounterTag;
  counter->font = Font::systemFont(14);
  counter->textColor = Color::gray();
  counter->backgroundColor = Color::clear();
  content.addSubview(counter);
  // The body starts at 1 + 60 + 10 = 71, the same top that setBodyViewFrame gives a tall body. Its
  // size stays zero until beginConfigure runs.
  auto b = std::make_shared<View>(Rect(10, header->frame().maxY() + 10, 0, 0));
  b->tag = kBodyTag;
  b->userInteractionEnabled = true;
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->tag = kSpinnerTag;
  // The spinner is a child of the body, so its frame is in the body's coordinates.
  b->addSubview(spinner);
  content.addSubview(b);
}

// A total of 12 with 5 replies reads "12位接收者，5位已回复".
void MassTextCell::configureCommonViewAndConvRecord(TableViewCell& cell, const ConvRecord& record) {
  if (auto* counter = dynamic_cast<Label*>(cell.contentView().viewWithTag(kCounterTag))) {
    counter->text = std::to_string(record.mass_total_emp_count.get()) + "位接收者，" +
                    std::to_string(record.mass_reply_emp_count.get()) + "位已回复";
  }
}

// Only the size changes here and the origin is kept. setBodyViewFrame depends on this height, so
// it has to come later.
void MassTextCell::beginConfigure(TableViewCell& cell, const ConvRecord& record) {
  configureCommonViewAndConvRecord(cell, record);
  if (View* b = body(cell)) {
    const Size s = record.msgSize.get();
    b->setFrame(Rect(b->frame().origin, Size{s.width, s.height}));
  }
}

// Call this once the body has its final height. A body 40 high gets its top at 60 + (60 - 40) / 2
// = 70, while one of 60 or more gets 71.
void MassTextCell::setBodyViewFrame(TableViewCell& cell) {
  View* b = body(cell);
  if (!b) return;
  Rect f = b->frame();
  // A short body is centred in a band under the header; a tall one starts
  // 10 below the header button, also in a reused row.
  f.origin.y = f.height() < kBodyBandPoints ? kCommonHeightPoints + (kBodyBandPoints - f.height()) / 2 : 71;
  b->setFrame(f);
  if (View* spinner = b->viewWithTag(kSpinnerTag)) {
    const Size s = spinner->frame().size;
    // The spinner is centred across the content view, not the body, hence the subtraction of the
    // body's left edge. With a content width of 300, a spinner of 20 and a body at 10, x is 130.
    // Rounding down keeps it on whole points.
    const double x = std::floor((cell.contentView().frame().width() - s.width) / 2 - f.minX());
    const double y = std::floor((f.height() - s.height) / 2);
    spinner->setFrame(Rect(x, y, s.width, s.height));
  }
}

// A body of 30 gives 60 + 60 = 120 and one of 100 gives 60 + 100 + 20 = 180. Both branches meet at
// a body of 40, which also gives 120, so the height doesn't jump there.
double MassTextCell::getHeightByBodyHeight(double h) {
  return h + 20 < kBodyBandPoints ? getCommonHeight() + kBodyBandPoints : getCommonHeight() + h + 20;
}

void MassTextCell::configureCell(ConvRecord& record) {
  beginConfigure(*this, record);
  // All three views are hidden first, so the one used by the row's previous record can't stay
  // visible beside the new text.
  for (int tag : {tags::kText, tags::kFaceText, tags::kLinkText}) {
    if (View* v = contentView().viewWithTag(tag)) v->hidden = true;
  }
  talkSessionUtil::configureTextMsgConvRecord(*this, record);
  setBodyViewFrame(*this);
}

// Being static, this is hidden and not overridden in the subclasses: the caller has to name the
// class that matches the record's type. Measuring must come before msgSize is read.
double MassTextCell::cellHeight(ConvRecord& record) {
  talkSessionUtil::getTextMsgSize(record);
  return getHeightByBodyHeight(record.msgSize.get().height);
}

// The speaker and the length label sit inside the button, so they move with it. They start without
// picture, text or size; the row is filled in configureCell.
MassRecordCell::MassRecordCell(const std::string& reuseIdentifier) : MassTextCell(reuseIdentifier, true) {
  auto button = Button::buttonWithType(ButtonType::Custom);
  button->tag = tags::kVoiceButton;
  button->setBackgroundImage(stretchable("login_button", EdgeInsets{20, 12, 18, 12}));
  button->setBackgroundImage(stretchable("login_button_click", EdgeInsets{20, 12, 18, 12}), kStateHighlighted);
  button->setBackgroundImage(stretchable("login_button_click", EdgeInsets{20, 12, 18, 12}), kStateSelected);
  button->accessibilityLabel = "voice";
  auto speaker = std::make_shared<ImageView>(nullptr);
  speaker->tag = tags::kSpeaker;
  button->addSubview(speaker);
  auto length = std::make_shared<Label>(Rect(0, 0, 0, 0));
  length->tag = tags::kVoiceLength;
  length->font = Font::systemFont(16);
  length->backgroundColor = Color::rgb255(178, 225, 69, 0);
  button->addSubview(length);
  body(*this)->addSubview(button);
}

void MassRecordCell::configureCell(ConvRecord& record) {
  beginConfigure(*this, record);
  talkSessionUtil::configureAudioMsgConvRecord(*this, record);
  setBodyViewFrame(*this);
}

double MassRecordCell::cellHeight(ConvRecord& record) {
  talkSessionUtil::getAudioMsgSize(record);
  return getHeightByBodyHeight(record.msgSize.get().height);
}

MassPicCell::MassPicCell(const std::string& reuseIdentifier) : MassTextCell(reuseIdentifier, true) {
  auto picture = std::make_shared<ImageView>(nullptr);
  picture->tag = kPictureTag;
  picture->contentMode = ContentMode::ScaleAspectFit;
  body(*this)->addSubview(picture);
}

void MassPicCell::configureCell(ConvRecord& record) {
  beginConfigure(*this, record);
  if (auto* picture = dynamic_cast<ImageView*>(contentView().viewWithTag(kPictureTag))) {
    const Size s = record.msgSize.get();
    // The picture is assigned even when it is null, so a reused row doesn't keep showing the
    // previous record's picture.
    picture->image = record.imageDisplay.get();
    picture->setFrame(Rect(5, 0, s.width, s.height));
    picture->hidden = false;
  }
  setBodyViewFrame(*this);
}

double MassPicCell::cellHeight(ConvRecord& record) {
  talkSessionUtil::getPicMsgSize(record);
  return getHeightByBodyHeight(record.msgSize.get().height);
}

LongMsgCell::LongMsgCell(const std::string& reuseIdentifier) : MassTextCell(reuseIdentifier, true) {
  // This label has the same tag as the plain label of a text row, but here it is the only text
  // view in the body.
  body(*this)->addSubview(makeTextLabel());
}

void LongMsgCell::configureCell(ConvRecord& record) {
  beginConfigure(*this, record);
  talkSessionUtil::configureLongMsgConvRecord(*this, record);
  setBodyViewFrame(*this);
}

double LongMsgCell::cellHeight(ConvRecord& record) {
  talkSessionUtil::getLongMsgSize(record);
  return getHeightByBodyHeight(record.msgSize.get().height);
}

// The label is a child of the box, so its frame is relative to the box. Both have no useful size
// until configureCell runs.
GroupInfoCell::GroupInfoCell(const std::string& reuseIdentifier) : MassParentCell(reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::None;
  auto box = std::make_shared<ImageView>(stretchable("date_bg", EdgeInsets{7, 5, 7, 5}));
  box->tag = tags::kGroupBox;
  auto label = std::make_shared<Label>(Rect(0, 0, 0, 0));
  label->tag = tags::kGroupLabel;
  label->numberOfLines = 0;
  label->lineBreakMode = LineBreakMode::CharWrap;
  label->backgroundColor = Color::rgb255(204, 204, 204, 0);
  label->font = Font::systemFont(14);
  label->textColor = Color::white();
  label->textAlignment = TextAlignment::Center;
  box->addSubview(label);
  contentView().addSubview(box);
}

void GroupInfoCell::configureCell(ConvRecord& record) { talkSessionUtil::configureGroupInfoConvRecord(*this, record); }

// There is no header to count, so the height is just the measured box plus 20 points.
double GroupInfoCell::cellHeight(ConvRecord& record) {
  talkSessionUtil::getGroupInfoSize(record);
  return record.msgSize.get().height + 20;
}
