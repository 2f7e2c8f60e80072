/*
 * Builds the view trees of the chat rows, leaving texts, most frames and record pictures to later
 * configuration, which finds the views by tag. A bubble cell's constructor first calls
 * addCommonView, then looks up the body container and hangs its own body there; the order matters
 * because the container does not exist before the common tree. The date and group-notice rows skip
 * that tree and put their views straight into the content view.
 */
#include "Conv/render/msg_cells.h"

#include "Conv/render/bg_image_util.h"
#include "Conv/render/body_views.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"

namespace conv {

using namespace platform::ui;

namespace {

template <typename V>
std::shared_ptr<V> makeTagged(int tag) {
  auto v = std::make_shared<V>();
  v->tag = tag;
  return v;
}

// The background is clear so that the bubble or box behind shows through; callers that need a band
// or another font override it afterwards.
std::shared_ptr<Label> label(int tag, double fontSize, Color color, TextAlignment alignment) {
  auto l = makeTagged<Label>(tag);
  l->font = Font::systemFont(fontSize);
  l->textColor = color;
  l->textAlignment = alignment;
  l->backgroundColor = Color::clear();
  return l;
}

// A null image is accepted here and leaves a tagged view with nothing to show until configuration
// sets a picture.
std::shared_ptr<ImageView> makeImageView(int tag, ImagePtr image) {
  auto v = makeTagged<ImageView>(tag);
  v->image = std::move(image);
  return v;
}

// The pressed picture is stored as the highlighted image, so switching the highlight state swaps
// pictures without rebuilding the view. Interaction is switched on so that the bubble can take
// touches.
std::shared_ptr<ImageView> bubble(int tag, ImagePtr image, ImagePtr pressed) {
  auto v = makeImageView(tag, std::move(image));
  v->highlightedImage = std::move(pressed);
  v->userInteractionEnabled = true;
  return v;
}

// The sender's head picture (40 x 40) with the name label beside it.
std::shared_ptr<ImageView> headView(Rect nameFrame, TextAlignment nameAlignment) {
  auto head = makeTagged<ImageView>(tags::kHead);
  head->setFrame(Rect(0, 0, 40, 40));
  head->userInteractionEnabled = true;
  head->cornerRadius = 4;
  // Clipping must stay off: the name is a subview of the 40-point head but starts at x = 51, so
  // clipping would cut it away.
  head->clipsToBounds = false;
  auto name = label(tags::kName, 12, Color::black(), nameAlignment);
  // Replaces the regular 12-point font that label() has just set.
  name->font = Font::boldSystemFont(12.5);
  name->setFrame(nameFrame);
  name->hidden = true;
  head->addSubview(name);
  return head;
}

// The caller supplies the fail mark, and its tag is overwritten here, which is why addCommonView
// can make it with tag 0. The fail mark and the dot start hidden; the spinner's hidden state is
// left as constructed.
std::shared_ptr<View> statusView(std::shared_ptr<View> failMark) {
  auto status = makeTagged<View>(tags::kStatus);
  status->backgroundColor = Color::clear();
  failMark->tag = tags::kFailMark;
  failMark->hidden = true;
  status->addSubview(std::move(failMark));
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->tag = tags::kSpinner;
  status->addSubview(spinner);
  auto dot = makeImageView(tags::kNewDot, Image::pictureNamed("new_msg_icon.png"));
  dot->setFrame(Rect(10, 16, 8, 8));
  dot->hidden = true;
  status->addSubview(dot);
  return status;
}

// The box starts without a picture, and neither it nor its label has a frame yet.
std::shared_ptr<View> receiptBox() {
  auto box = makeImageView(tags::kReceiptBox, nullptr);
  box->addSubview(label(tags::kReceiptLabel, 14, Color::white(), TextAlignment::Center));
  return box;
}

// Only valid after addCommonView has run on the cell, because the result of the lookup is
// dereferenced at once.
View& bodyContainer(TableViewCell& cell) { return *cell.contentView().viewWithTag(tags::kBodyContainer); }

}  // namespace

// The label is a child of the box, so moving or hiding the box takes the text with it.
std::shared_ptr<View> cell_parts::dateBubble(ImagePtr box) {
  auto bubbleView = makeImageView(tags::kDateBubble, std::move(box));
  bubbleView->addSubview(label(tags::kDateLabel, 12, Color::white(), TextAlignment::Center));
  return bubbleView;
}

// --- the common cell ---

ParentMsgCell::ParentMsgCell(std::string reuseIdentifier, TableViewCellStyle style)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Builds into the cell passed in, not into the object it is called on; the constructors pass
// themselves. Call it once per cell, since a second call would add another tree with the same
// tags. Views added later lie above earlier ones, so the container follows both bubbles to keep
// the body in front of them.
void ParentMsgCell::addCommonView(ParentMsgCell& cell) {
  cell.selectionStyle = TableViewCellSelectionStyle::None;
  cell.opaque = true;
  View& content = cell.contentView();
  content.addSubview(cell_parts::dateBubble(BgImageUtil::getDateBgImage()));
  content.addSubview(headView(Rect(51, -3, 200, 20), TextAlignment::Left));
  content.addSubview(
      bubble(tags::kOwnBubble, BgImageUtil::getSndBubbleImage(), BgImageUtil::getSndHighlightBubbleImage()));
  content.addSubview(
      bubble(tags::kRcvBubble, BgImageUtil::getRcvBubbleImage(), BgImageUtil::getRcvHighlightBubbleImage()));
  auto container = makeTagged<View>(tags::kBodyContainer);
  container->userInteractionEnabled = true;
  container->backgroundColor = Color::clear();
  content.addSubview(container);
  content.addSubview(receiptBox());
  content.addSubview(statusView(makeImageView(0, Image::pictureNamed("send_fail.png"))));
}

void ParentMsgCell::layoutSubviews() {
  // The base layout goes first, so that the frame set below is the one that stays.
  TableViewCell::layoutSubviews();
  // The content view keeps its height and top and is inset by 10 points
  // on both sides, as on every system the IM supports.
  const Rect f = contentView().frame();
  // The width comes from the cell's frame, not from the content view's, so repeated passes do not
  // shrink it: a cell 320 wide gives 300 each time.
  contentView().setFrame(Rect(10, f.origin.y, frame().width() - 20, f.height()));
}

// --- the kinds ---

NormalTextMsgCell::NormalTextMsgCell(std::string reuseIdentifier) : ParentMsgCell(std::move(reuseIdentifier)) {
  addCommonView(*this);
  auto text = label(tags::kText, 16, Color::black(), TextAlignment::Left);
  // Zero means no limit on lines, so the text wraps to whatever height its frame is given.
  text->numberOfLines = 0;
  text->lineBreakMode = LineBreakMode::WordWrap;
  bodyContainer(*this).addSubview(text);
}

FaceTextMsgCell::FaceTextMsgCell(std::string reuseIdentifier) : ParentMsgCell(std::move(reuseIdentifier)) {
  addCommonView(*this);
  // The maximum text width is fixed when the view is made, so it is the same for every record the
  // cell shows.
  auto view = body_views::makeFaceTextView(talkSessionUtil::kTextMaxWidth);
  view->tag = tags::kFaceText;
  bodyContainer(*this).addSubview(view);
}

LinkTextMsgCell::LinkTextMsgCell(std::string reuseIdentifier) : ParentMsgCell(std::move(reuseIdentifier)) {
  addCommonView(*this);
  auto view = body_views::makeLinkTextView();
  view->tag = tags::kLinkText;
  bodyContainer(*this).addSubview(view);
}

// The progress bar and the overlay label are children of the picture and so follow its frame. The
// overlay is added last to lie above the bar, and stays hidden until it is needed.
PicMsgCell::PicMsgCell(std::string reuseIdentifier) : ParentMsgCell(std::move(reuseIdentifier)) {
  addCommonView(*this);
  auto picture = body_views::makePictureView();
  picture->tag = tags::kPicture;
  picture->contentMode = ContentMode::ScaleAspectFit;
  auto progress = std::make_shared<ProgressView>();
  progress->tag = tags::kPicProgress;
  progress->setProgress(0);
  picture->addSubview(progress);
  auto overlay = label(tags::kPicLabel, 14, Color::white(), TextAlignment::Center);
  overlay->backgroundColor = Color::black();
  overlay->alpha = 0.6;
  overlay->hidden = true;
  picture->addSubview(overlay);
  bodyContainer(*this).addSubview(picture);
}

// The speaker and the length label sit inside the button, so one control covers the whole voice
// body.
AudioMsgCell::AudioMsgCell(std::string reuseIdentifier) : ParentMsgCell(std::move(reuseIdentifier)) {
  addCommonView(*this);
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->tag = tags::kVoiceButton;
  button->addSubview(makeImageView(tags::kSpeaker, nullptr));
  button->addSubview(label(tags::kVoiceLength, 16, Color::black(), TextAlignment::Left));
  bodyContainer(*this).addSubview(button);
}

NewFileMsgCell::NewFileMsgCell(std::string reuseIdentifier) : ParentMsgCell(std::move(reuseIdentifier)) {
  addCommonView(*this);
  // Icon, name, size, state and progress are laid out relative to this card, while the control
  // below is positioned relative to the content view.
  auto card = makeTagged<View>(tags::kFileCard);
  card->cornerRadius = 4;
  card->backgroundColor = Color::white();
  auto icon = makeImageView(tags::kFileIcon, nullptr);
  icon->contentMode = ContentMode::ScaleAspectFit;
  card->addSubview(icon);
  auto name = label(tags::kFileName, 12, Color::rgb255(88, 88, 88), TextAlignment::Left);
  // A long name fills two lines and then loses its end, while the size and state labels are cut in
  // the middle.
  name->numberOfLines = 2;
  name->lineBreakMode = LineBreakMode::TruncateTail;
  card->addSubview(name);
  auto size = label(tags::kFileSize, 12, Color::rgb255(135, 136, 131), TextAlignment::Left);
  size->lineBreakMode = LineBreakMode::TruncateMiddle;
  card->addSubview(size);
  auto state = label(tags::kFileState, 12, Color::rgb255(135, 136, 131), TextAlignment::Center);
  state->lineBreakMode = LineBreakMode::TruncateMiddle;
  card->addSubview(state);
  auto progress = std::make_shared<ProgressView>(ProgressViewStyle::Default);
  progress->tag = tags::kFileProgress;
  progress->setProgress(0);
  progress->progressTintColor = Color::rgb255(26, 199, 6);
  progress->trackTintColor = Color::rgb255(193, 193, 193);
  card->addSubview(progress);
  bodyContainer(*this).addSubview(card);
  // The control sits beside the bubble, so it goes into the content view.
  auto control = makeImageView(tags::kFileControl, Image::pictureNamed("file_stop.png"));
  control->userInteractionEnabled = true;
  // A search by tag that starts at the card or the body container will not find this view; start
  // from the content view.
  contentView().addSubview(control);
}

// Shares the card, icon and name tags with the newer file cell but has a title of its own. It
// makes no size, state, progress or control view, so looking up those tags in this cell finds
// nothing.
FileMsgCell::FileMsgCell(std::string reuseIdentifier) : ParentMsgCell(std::move(reuseIdentifier)) {
  addCommonView(*this);
  auto card = makeTagged<View>(tags::kFileCard);
  auto icon = makeImageView(tags::kFileIcon, nullptr);
  icon->contentMode = ContentMode::ScaleAspectFit;
  card->addSubview(icon);
  card->addSubview(label(tags::kFileOldTitle, 16, Color::black(), TextAlignment::Center));
  auto band = label(tags::kFileName, 12, Color::white(), TextAlignment::Center);
  band->lineBreakMode = LineBreakMode::TruncateMiddle;
  // The half transparency is in the background colour alone, so the white name on the band stays
  // fully opaque.
  band->backgroundColor = Color::black(0.5);
  card->addSubview(band);
  bodyContainer(*this).addSubview(card);
}

// --- the rows outside the bubble layout ---

DateCell::DateCell(std::string reuseIdentifier) : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  selectionStyle = TableViewCellSelectionStyle::None;
  // Uses the date picture stretched by its own cap insets, where the other cells take theirs from
  // getDateBgImage.
  contentView().addSubview(cell_parts::dateBubble(BgImageUtil::stretchable("date_bg.png", BgImageUtil::kDateCapInsets)));
}

// Relies on the date bubble built in the constructor and only passes the record on.
void DateCell::configureCell(const ConvRecord& record) { talkSessionUtil::configureTimeConvRecord(*this, record); }

GroupInfoMsgCell::GroupInfoMsgCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  selectionStyle = TableViewCellSelectionStyle::None;
  opaque = true;
  contentView().addSubview(cell_parts::dateBubble(BgImageUtil::getDateBgImage()));
  // The notice box shares the date bubble's picture but has its own tags, so the time and the
  // notice can be filled and hidden separately.
  auto box = makeImageView(tags::kGroupBox, BgImageUtil::getDateBgImage());
  auto line = label(tags::kGroupLabel, 14, Color::white(), TextAlignment::Center);
  line->numberOfLines = 0;
  // Lines may break between any two characters, so a long name or a text without blanks still fits
  // the box.
  line->lineBreakMode = LineBreakMode::CharWrap;
  box->addSubview(line);
  contentView().addSubview(box);
}

// Repeats the inset of ParentMsgCell because this class derives directly from TableViewCell and
// would not inherit it.
void GroupInfoMsgCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const Rect f = contentView().frame();
  contentView().setFrame(Rect(10, f.origin.y, frame().width() - 20, f.height()));
}

}  // namespace conv
