// The drawing half of talkSessionUtil: fills a message cell's tagged views
// from a prepared record (properties set, body size stored).
#include <cmath>
#include <limits>

#include "Conv/render/bg_image_util.h"
#include "Conv/render/body_views.h"
#include "Conv/render/face_tokens.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/msg_cells.h"
#include "Conv/render/talk_session_util.h"
#include "platform/atomic_file.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/number_text.h"
#include "util/ui/ImageUtil.h"
#include "util/utf8.h"

namespace conv {

using namespace platform::ui;

namespace {

View* find(talkSessionUtil::Cell& cell, int tag) { return cell.contentView().viewWithTag(tag); }
// Gives null both when the tag is absent and when the view has another type, so callers need a
// single test.
template <typename V>
V* findAs(talkSessionUtil::Cell& cell, int tag) {
  return dynamic_cast<V*>(find(cell, tag));
}
// A missing view counts as an empty rectangle at the origin, so layout that builds on it goes on
// with zeros instead of failing.
Rect frameOf(talkSessionUtil::Cell& cell, int tag) {
  const View* v = find(cell, tag);
  return v ? v->frame() : Rect();
}
void show(View* v) {
  if (v) v->hidden = false;
}
void place(View* v, Rect frame) {
  if (v) v->setFrame(frame);
}
// One line of text, unbounded.
Size lineSize(const std::string& text, double fontSize) {
  return talkSessionUtil::getSizeOfTextMsgWithFontWithMaxWidth(text, Font::systemFont(fontSize),
                                                               std::numeric_limits<double>::max());
}
bool received(const ConvRecord& record) { return record.msg_flag.get() == 1; }

// The text of a long message lives in its own file. If that cannot be read, or is not valid UTF-8,
// the record's file_name is shown in its place, so the label never receives broken text from the
// file.
std::string longMessageText(const ConvRecord& record) {
  if (auto content = platform::readWholeFile(talkSessionUtil::getLongMsgPath(record))) {
    if (util::isValidUtf8(*content)) return *content;
  }
  return record.file_name.get();
}

// The picture of a sender's presence: online on a computer or a phone,
// away, or offline.
const char* presenceMarkOf(const ConvRecord& record) {
  // Status 0 is online, where login type 3 means a computer and any other type a phone; status 1
  // is away, and every other value counts as offline.
  if (record.empStatus.get() == 0) return record.empLoginType.get() == 3 ? "pc_login" : "cell_phone";
  if (record.empStatus.get() == 1) return "status_leave";
  return "offline_icon";
}

void setStateLabel(talkSessionUtil::Cell& cell, const char* key) {
  if (auto* label = findAs<Label>(cell, tags::kFileState)) label->text = StringUtil::getLocalizableString(key);
}

// The control beside a file's bubble: a picture to tap, or hidden.
void setControl(talkSessionUtil::Cell& cell, const char* picture) {
  auto* control = findAs<ImageView>(cell, tags::kFileControl);
  if (!control) return;
  if (picture == nullptr) {
    control->hidden = true;
    return;
  }
  control->image = Image::pictureNamed(picture);
  control->hidden = false;
}

}  // namespace

// --- whole cell ---

void talkSessionUtil::configureCellAndConvRecord(Cell& cell, const ConvRecord& record) {
  // The order matters. Everything is hidden first, so that a reused cell shows nothing of its
  // previous record, and each step then shows what it needs. The head is placed below the date
  // bubble, the message bubble is placed from the head's frame, and the status marks are placed
  // from the message bubble's frame.
  hideView(cell.contentView());
  configureTimeConvRecord(cell, record);
  configureHeadConvRecord(cell, record);
  configureMsgBodyConvRecord(cell, record);
  configureStatusConvRecord(cell, record);
}

// Hides the whole tree below the view, but not the view itself. Spinners and the speaker picture
// are passed over together with their subviews; the status and audio steps set their visibility.
void talkSessionUtil::hideView(View& view) {
  for (const auto& sub : view.subviews()) {
    if (dynamic_cast<ActivityIndicatorView*>(sub.get()) || sub->tag == tags::kSpeaker) continue;
    // Progress bars are made transparent and keep their hidden flag. showTransferProgress relies
    // on this: it sets alpha back to 1 and does not touch hidden.
    if (sub->tag == tags::kPicProgress || sub->tag == tags::kFileProgress) {
      hideProgressView(*sub);
      continue;
    }
    sub->hidden = true;
    hideView(*sub);
  }
}

void talkSessionUtil::displayProgressView(View& view) { view.alpha = 1; }
void talkSessionUtil::hideProgressView(View& view) { view.alpha = 0; }

void talkSessionUtil::showTransferProgress(Cell& cell, double fraction) {
  // Tries the bars of both kinds, file and picture, so the caller need not know which kind of
  // message the cell shows. A bar that is missing is skipped.
  for (int tag : {tags::kFileProgress, tags::kPicProgress}) {
    if (auto* bar = dynamic_cast<ProgressView*>(cell.contentView().viewWithTag(tag))) {
      displayProgressView(*bar);
      bar->setProgress(fraction);
    }
  }
}

// --- time, head ---

void talkSessionUtil::configureTimeConvRecord(Cell& cell, const ConvRecord& record) {
  // Returning here leaves the date bubble hidden from hideView, and configureHeadConvRecord reads
  // that flag to decide where the head goes.
  if (!record.isTimeDisplay.get()) return;
  const std::string text = record.msgTimeDisplay.get();
  const Size size = lineSize(text, 12);
  // 7 points of margin at the sides and 3 above and below, centred on a width of 320. A text of 60
  // by 14 gives a bubble of 74 by 20 at x = 123.
  const double w = size.width + 14, h = size.height + 6;
  View* bubble = find(cell, tags::kDateBubble);
  place(bubble, Rect((320 - w) / 2, 0, w, h));
  show(bubble);
  if (auto* label = findAs<Label>(cell, tags::kDateLabel)) {
    label->text = text;
    label->setFrame(Rect(0, 0, w, h));
    label->hidden = false;
  }
}

void talkSessionUtil::configureHeadConvRecord(Cell& cell, const ConvRecord& record) {
  // Type 8 is a group notice, which has no sender to show; its head stays hidden.
  if (record.msg_type.get() == 8) return;
  const bool own = !received(record);
  // Own messages have the head on the right, received ones on the left. Records with recordType 1
  // use slightly different columns, 260 and 0, which configureMsgBodyConvRecord matches with its
  // own bubble positions.
  double x = own ? 265 : -5;
  if (record.recordType.get() == 1) x = own ? 260 : 0;
  double y = 10;
  // A visible date bubble pushes the head down by its height: with one 20 points high, y becomes
  // 30.
  if (const View* time = find(cell, tags::kDateBubble); time && !time->hidden) y += time->frame().height();
  View* head = find(cell, tags::kHead);
  if (head) {
    const ImagePtr logo = getEmpLogoAndHeadView(record, head);
    if (auto* picture = dynamic_cast<ImageView*>(head)) picture->image = logo;
    head->setFrame(Rect(x, y, 40, 40));
    head->hidden = false;
    // The picture stands for its person (what the console and a screen
    // reader say).
    head->accessibilityLabel = record.emp_name();
  }
  // A received message's head carries its sender's presence mark in the
  // corner, kept current by the chat screen's presence notices. The mark
  // lies over the head rather than in it, so that the head still names its
  // person.
  View* mark = find(cell, tags::kPresenceMark);
  // The mark is added beside the head, so the head needs a parent view. It is made once per cell
  // and found again by its tag when the cell is reused.
  if (!own && head && head->superview()) {
    auto* picture = dynamic_cast<ImageView*>(mark);
    if (!picture) {
      auto made = std::make_shared<ImageView>(Rect(0, 0, 15, 15));
      made->tag = tags::kPresenceMark;
      head->superview()->addSubview(made);
      picture = made.get();
    }
    const char* presence = presenceMarkOf(record);
    picture->image = Image::pictureNamed(presence);
    picture->accessibilityLabel = presence;
    // 25 + 15 = 40, so the mark ends exactly at the lower right corner of the 40-point head.
    picture->setFrame(Rect(x + 25, y + 25, 15, 15));
    picture->hidden = false;
  } else if (mark) {
    // An own message has no presence mark, but a reused cell may still hold one from a received
    // message.
    mark->hidden = true;
  }
  if (auto* name = findAs<Label>(cell, tags::kName)) {
    name->text = record.emp_name();
    name->hidden = own;
    if (!own) name->textColor = Color::rgb255(115, 115, 115);
  }
}

ImagePtr talkSessionUtil::getEmpLogoAndHeadView(const ConvRecord& record, View* headView) {
  (void)headView;
  AvatarEmp emp;
  emp.emp_id = record.emp_id.get();
  emp.emp_logo = record.emp_logo.get();
  emp.emp_sex = record.emp_sex.get();
  // A logo is asked for when the record names one. With no name, or when getLogo gives nothing,
  // the default picture for the person is used.
  ImagePtr image = emp.emp_logo.empty() ? nullptr : ImageUtil::getLogo(emp);
  return image ? image : ImageUtil::getDefaultLogo(emp);
}

// --- bubble and body ---

void talkSessionUtil::configureMsgBodyConvRecord(Cell& cell, const ConvRecord& record) {
  const int32_t type = record.msg_type.get();
  // A group notice has its own box and uses neither bubble, so it leaves before any bubble is
  // shown or placed.
  if (type == 8) {
    configureGroupInfoConvRecord(cell, record);
    return;
  }
  const bool own = !received(record);
  auto* bubble = findAs<ImageView>(cell, own ? tags::kOwnBubble : tags::kRcvBubble);
  show(bubble);
  // A picture takes the bubble images away; a cell that showed one and now
  // shows another kind gets them back.
  if (bubble && type != 1 && !bubble->image) {
    bubble->image = own ? BgImageUtil::getSndBubbleImage() : BgImageUtil::getRcvBubbleImage();
    bubble->highlightedImage =
        own ? BgImageUtil::getSndHighlightBubbleImage() : BgImageUtil::getRcvHighlightBubbleImage();
  }

  // The type's own step fills the content view and sets its size; contentTag remembers which view
  // that was, so that its size can be read back below and the bubble fitted around it.
  int contentTag = 0;
  switch (type) {
    case 0:
      configureTextMsgConvRecord(cell, record);
      // The same choice, in the same order, as in configureTextMsgConvRecord: link text first,
      // then text with faces, then plain text. If the two differ, the bubble is measured around a
      // view that was not filled.
      contentTag = record.isLinkText.get() ? tags::kLinkText : record.isTextPic.get() ? tags::kFaceText : tags::kText;
      break;
    case 1: configurePicMsgConvRecord(cell, record); contentTag = tags::kPicture; break;
    case 2: configureAudioMsgConvRecord(cell, record); contentTag = tags::kVoiceButton; break;
    case 4: configureFileMsgConvRecord(cell, record); contentTag = tags::kFileCard; break;
    case 7: configureLongMsgConvRecord(cell, record); contentTag = tags::kText; break;
    default: break;
  }
  // Must come after the switch above, which sets this frame. An unknown type has no content and
  // counts as 0 by 0, which ends up as the smallest bubble, 70 by 45.
  View* content = contentTag ? find(cell, contentTag) : nullptr;
  const Size c = content ? content->frame().size : Size{};

  // The side padding adds up to 25 points: own messages have 10 on the left and 15 on the right,
  // received ones the reverse.
  double padX = own ? 10 : 15;
  double padY = type == 1 || type == 4 ? 8 : 10;
  double w = c.width + 25, h = c.height + 20;
  // Short content is centred in the minimum height. For a text 18 points high, h = 38 is raised to
  // 45 and padY becomes 13.5.
  if (h < 45) {
    padY = (45 - c.height) / 2;
    h = 45;
  }
  // A voice bubble is exactly as high as its button, 44 points, whatever the minimum above gave.
  if (type == 2) h = c.height;
  // The missing width is shared between both sides. For content 20 points wide, w = 45 is raised
  // to 70 and padX grows by 12.5.
  if (w < 70) {
    padX += (70 - w) / 2;
    w = 70;
  }
  const Rect head = frameOf(cell, tags::kHead);
  // An own bubble grows to the left from a fixed right edge 4 points inside the head: with the
  // head at 265 and w = 100, it runs from 169 to 269. A received one starts where the 40-point
  // head ends.
  double x = own ? head.origin.x - w + 4 : head.origin.x + 40;
  // With recordType 1 the bubble touches the head without overlap: own bubbles end at 260, where
  // that head begins, and received ones start at 40.
  if (record.recordType.get() == 1) x = own ? 300 - w - 40 : 40;
  const double y = head.origin.y + (own ? 0 : 15.5);
  place(bubble, Rect(x, y, w, h));
  View* container = find(cell, tags::kBodyContainer);
  place(container, Rect(x, y, w, h));
  show(container);

  // Each kind shifts its content from the common padding. The file card is also enlarged, by 9.5
  // and 11 points, beyond the size the bubble was computed from.
  switch (type) {
    case 0:
    case 7: place(content, Rect(padX, padY - 3, c.width, c.height)); break;
    case 4: place(content, Rect(padX - 5.5, padY - 6, c.width + 9.5, c.height + 11)); break;
    // Brings the picture close to the head's side of the bubble. An own picture 100 wide in a
    // bubble of 125 spans 24 to 124; a received one starts at 2. Its top edge lines up with the
    // bubble's when the padding is 8.
    case 1: place(content, Rect(own ? padX + 14 : padX - 13, padY - 8, c.width, c.height)); break;
    case 2: place(content, Rect(padX, padY, c.width, c.height)); break;
    default: break;
  }

  // The tip is filled first because its size depends on its text, and then moved under the bubble.
  // For a picture, h is taken again from the picture's height plus 4; the bubble has been placed
  // by now, so this moves only the tip.
  if (record.isReceiptMsg()) {
    configureReceiptTipsConvRecord(cell, record);
    const Size tip = frameOf(cell, tags::kReceiptBox).size;
    if (type == 1 && content) h = content->frame().height() + 4;
    const double tx = own ? head.origin.x - tip.width : head.origin.x + 45;
    place(find(cell, tags::kReceiptBox), Rect(tx, y + h, tip.width, tip.height));
  }
}

// Shows one of three views, and the other two stay hidden from hideView. Face text and plain text
// take the stored msgSize, so that must have been measured with the same font size. Link text is
// given the maximum width instead.
void talkSessionUtil::configureTextMsgConvRecord(Cell& cell, const ConvRecord& record) {
  const std::string body = record.msg_body.get();
  const double fontSize = renderServices().chatFontSize();
  const Size size = record.msgSize.get();
  if (record.isLinkText.get()) {
    if (View* link = find(cell, tags::kLinkText)) {
      body_views::setLinkText(*link, body, kTextMaxWidth, fontSize);
      link->hidden = false;
    }
  } else if (record.isTextPic.get()) {
    if (View* faces = find(cell, tags::kFaceText)) {
      std::vector<std::string> runs;
      // Splits the body into text runs and face runs, in the order they are drawn.
      MessageView::getMessageView().getImageRange(body, runs);
      body_views::setFaceText(*faces, runs, Rect(Point{0, 0}, size), fontSize);
      faces->hidden = false;
    }
  } else if (auto* label = findAs<Label>(cell, tags::kText)) {
    label->font = Font::systemFont(fontSize);
    label->setFrame(Rect(Point{0, 0}, size));
    label->text = body;
    label->hidden = false;
  }
}

void talkSessionUtil::configureLongMsgConvRecord(Cell& cell, const ConvRecord& record) {
  if (auto* label = findAs<Label>(cell, tags::kText)) {
    label->font = Font::systemFont(renderServices().chatFontSize());
    label->setFrame(Rect(Point{0, 0}, record.msgSize.get()));
    label->text = longMessageText(record);
    label->hidden = false;
  }
}

// Lays the card out in a chain, each part placed from the frame of one before it, so the order
// must stay. With a 40 by 40 icon and a card 200 wide, the name is at x = 47 and 160 wide, the
// size text at (48, 34), and the state starts at x = 108 with the remaining 100 points.
void talkSessionUtil::configureFileMsgConvRecord(Cell& cell, const ConvRecord& record) {
  const Size m = record.msgSize.get();
  const ImagePtr icon = record.imageDisplay.get();
  // Without an icon the size is zero, and the name moves left to x = 7.
  const Size i = icon ? icon->size() : Size{};
  View* card = find(cell, tags::kFileCard);
  // configureMsgBodyConvRecord reads this size to fit the bubble and afterwards gives the card its
  // final place.
  place(card, Rect(5, 0, m.width, m.height));
  show(card);
  if (auto* iconView = findAs<ImageView>(cell, tags::kFileIcon)) {
    iconView->image = icon;
    iconView->setFrame(Rect(4, 4, i.width, i.height));
    iconView->hidden = false;
  }
  auto* name = findAs<Label>(cell, tags::kFileName);
  if (name) {
    name->text = record.file_name.get();
    name->setFrame(Rect(i.width + 7, 2, m.width - i.width, 30));
    name->hidden = false;
  }
  const Rect nameFrame = frameOf(cell, tags::kFileName);
  auto* size = findAs<Label>(cell, tags::kFileSize);
  if (size) {
    size->text = StringUtil::getDisplayFileSize(util::intValue(record.file_size.get()));
    size->setFrame(Rect(i.width + 8, nameFrame.maxY() + 2, 60, 20));
    size->hidden = false;
  }
  const Rect sizeFrame = frameOf(cell, tags::kFileSize);
  View* state = find(cell, tags::kFileState);
  place(state, Rect(sizeFrame.maxX(), sizeFrame.minY(), nameFrame.width() - sizeFrame.width(), sizeFrame.height()));
  show(state);
  const Rect iconFrame = frameOf(cell, tags::kFileIcon);
  // Only the place is set here; the bar stays transparent until showTransferProgress is called.
  place(find(cell, tags::kFileProgress), Rect(iconFrame.minX(), iconFrame.maxY() + 2, m.width, 20));
}

void talkSessionUtil::configurePicMsgConvRecord(Cell& cell, const ConvRecord& record) {
  const Size s = record.msgSize.get();
  const double w = s.width, h = s.height;
  // Both sides are cleared, since the cell may have been used for either direction. The picture
  // brings its own outline with a tail.
  for (const int tag : {tags::kOwnBubble, tags::kRcvBubble}) {
    if (auto* bubble = findAs<ImageView>(cell, tag)) {
      bubble->image = nullptr;
      bubble->highlightedImage = nullptr;
    }
  }
  View* picture = find(cell, tags::kPicture);
  if (!picture) return;
  // The outline with the tail on the sender's side.
  const std::vector<Point> outline =
      received(record)
          ? std::vector<Point>{{7, 0}, {w, 0}, {w, h}, {7, h}, {7, 21}, {0, 18}, {7, 15}}
          : std::vector<Point>{{0, 0}, {w - 7, 0}, {w - 7, 15}, {w, 18}, {w - 7, 21}, {w - 7, h}, {0, h}};
  body_views::setPicture(*picture, record.imageDisplay.get(), Rect(0, 0, w, h), outline);
  picture->hidden = false;
  // The overlay is sized to the picture but stays hidden.
  if (View* overlay = find(cell, tags::kPicLabel)) {
    overlay->hidden = true;
    overlay->setFrame(Rect(0, 0, w, h));
  }
}

// For a voice message, file_size holds the length to display and msgSize the width of the button.
// The speaker sits at the bubble's side nearest the head and the length at the other end. With an
// own button 100 wide, the speaker is at x = 81, rounded down from 81.5.
void talkSessionUtil::configureAudioMsgConvRecord(Cell& cell, const ConvRecord& record) {
  const std::string text = record.file_size.get() + "\"";
  const Size t = lineSize(text, 16);
  const double mw = record.msgSize.get().width;
  const bool rcv = record.msg_flag.get() != 0;
  View* button = find(cell, tags::kVoiceButton);
  place(button, Rect(0, 0, mw, 44));
  show(button);
  if (auto* speaker = findAs<ImageView>(cell, tags::kSpeaker)) {
    speaker->setFrame(Rect(rcv ? 6 : std::floor(mw - 6 - 12.5), 2, 12.5, 18.5));
    speaker->image = Image::pictureNamed(rcv ? "voice_rcv_default.png" : "voice_send_default.png");
    speaker->hidden = false;
  }
  if (auto* length = findAs<Label>(cell, tags::kVoiceLength)) {
    // The length is centred in the top 24 points of the button, level with the speaker picture,
    // not in its full 44.
    length->setFrame(Rect(rcv ? mw - 3 - t.width : 3, (24 - t.height) / 2, t.width, t.height));
    length->text = text;
    // Set both ways: a reused cell may have shown the other direction.
    length->textAlignment = rcv ? TextAlignment::Right : TextAlignment::Left;
    length->hidden = false;
  }
}

// A notice of one line gets a centred box fitted to its text; a longer one gets a box of fixed
// width with the text aligned left. Both branches set frame and alignment, so a reused cell keeps
// neither from before.
void talkSessionUtil::configureGroupInfoConvRecord(Cell& cell, const ConvRecord& record) {
  const Font font = Font::systemFont(renderServices().chatFontSize() - 2);
  const double line = TextMeasurer::current().sizeOfLine("我", font).height;
  const Size m = record.msgSize.get();
  // The stored height is compared with that of one line in the same font: 17 against 17 is a
  // single line, 34 against 17 is two. The first test also prevents a division by zero.
  const bool single = line <= 0 || m.height / line <= 1;
  double y = single ? 10 : 12;
  // Uses the frame that configureTimeConvRecord set for this record, so that step has to run
  // first.
  if (record.isTimeDisplay.get()) y = frameOf(cell, tags::kDateBubble).maxY() + 10;
  View* box = find(cell, tags::kGroupBox);
  auto* label = findAs<Label>(cell, tags::kGroupLabel);
  if (single) {
    const double w = m.width + 20, h = m.height + 10;
    place(box, Rect((300 - w) / 2, y, w, h));
    if (label) {
      label->setFrame(Rect(0, 0, w, h));
      label->textAlignment = TextAlignment::Center;
    }
  } else {
    // The label is inset by 7 points at each side, 242 of 256, and by 3 above and below.
    place(box, Rect(22, y, 256, m.height + 6));
    if (label) {
      label->setFrame(Rect(7, 3, 242, m.height));
      label->textAlignment = TextAlignment::Left;
    }
  }
  show(box);
  if (label) {
    label->font = font;
    label->text = record.msg_body.get();
    label->hidden = false;
  }
}

// --- marks beside and under the bubble ---

void talkSessionUtil::configureStatusConvRecord(Cell& cell, const ConvRecord& record) {
  const bool rcv = received(record);
  Rect b = frameOf(cell, rcv ? tags::kRcvBubble : tags::kOwnBubble);
  // A picture's bubble frame is wider than the picture, so the marks are placed against the
  // picture instead. For an own bubble at 144, 125 wide, with a picture of 100, b starts at 169.
  // The origin is moved before the size is replaced, because the shift needs the old width.
  if (record.msg_type.get() == 1) {
    const Rect picture = frameOf(cell, tags::kPicture);
    if (record.msg_flag.get() == 0) b.origin.x += b.width() - picture.width();
    b.size = Size{picture.width(), picture.height() + 4};
  }
  View* status = find(cell, tags::kStatus);
  // A strip 30 points wide, as high as the bubble, on the side away from the head. The marks below
  // have coordinates that start from 0 again.
  place(status, rcv ? Rect(b.maxX(), b.minY(), 30, b.height()) : Rect(b.minX() - 30, b.minY(), 30, b.height()));
  show(status);
  View* fail = find(cell, tags::kFailMark);
  View* spinner = find(cell, tags::kSpinner);
  const Size spin = spinner ? spinner->sizeThatFits(Size{}) : Size{};
  if (rcv) {
    place(fail, Rect(0, 5, 30, 30));
    place(spinner, Rect(5, 10, spin.width, spin.height));
    if (View* dot = find(cell, tags::kNewDot)) {
      dot->setFrame(Rect(10, 16, 8, 8));
      // The dot for a new message is placed here but left hidden.
      dot->hidden = true;
    }
  } else {
    // Beside an own long message the marks stand 48 points above the bubble's lower edge; beside
    // other kinds they are centred. A bubble 45 high puts the failure mark at y = 9, and a long
    // one of 300 puts it at 252.
    const bool isLong = record.msg_type.get() == 7;
    place(fail, Rect(0, std::floor(isLong ? b.height() - 48 : (b.height() - 26) / 2), 26, 26));
    place(spinner, Rect(0, std::floor(isLong ? b.height() - 48 : (b.height() - spin.height) / 2), spin.width,
                        spin.height));
  }
  // The spinner shows only while it turns; the screens start and stop it.
  if (auto* turning = dynamic_cast<ActivityIndicatorView*>(spinner)) {
    turning->hidden = !turning->isAnimating();
  } else {
    show(spinner);
  }
}

void talkSessionUtil::configureReceiptTipsConvRecord(Cell& cell, const ConvRecord& record) {
  const std::string tips = record.receiptTips.get();
  const Size s = lineSize(tips, 12);
  View* box = find(cell, tags::kReceiptBox);
  // Only the size is final. configureMsgBodyConvRecord reads it and then moves the box under the
  // bubble.
  place(box, Rect(0, 0, s.width + 14, s.height + 6));
  show(box);
  if (auto* label = findAs<Label>(cell, tags::kReceiptLabel)) {
    label->text = tips;
    label->setFrame(Rect(0, 3, s.width + 14, s.height));
    label->hidden = false;
    // The inactive colour is for a received message whose read notice flag is set. An own message
    // keeps the active colour whatever that flag says.
    const bool noticed = received(record) && record.readNoticeFlag.get() == 1;
    label->textColor = noticed ? getReceiptTipsColorOfInActive() : getReceiptTipsColorOfActive();
  }
}

// --- file transfer state ---

void talkSessionUtil::configureFileDownOrUpLoadSateLabelCellConvRecord(Cell& cell, const ConvRecord& record) {
  configureFileResumeDownOrUpLoadSateLabelCellConvRecord(cell, record);
}

// Sets the state text and the control beside the bubble from the record's transfer flag. The
// control is placed from the bubble's frame, so configureMsgBodyConvRecord must have run before.
void talkSessionUtil::configureFileResumeDownOrUpLoadSateLabelCellConvRecord(Cell& cell, const ConvRecord& record) {
  const bool rcv = record.msg_flag.get() != 0;
  const Rect b = frameOf(cell, rcv ? tags::kRcvBubble : tags::kOwnBubble);
  place(find(cell, tags::kFileControl),
        Rect(rcv ? b.maxX() : b.minX() - 22, b.maxY() - 26, 20, 20));
  if (rcv) {
    switch (record.download_flag.get()) {
      case 1: setStateLabel(cell, "downloaded"); setControl(cell, nullptr); break;
      case 3: setStateLabel(cell, "downloading"); setControl(cell, "file_stop_btn.png"); break;
      case 4: setStateLabel(cell, "download_failure"); setControl(cell, "send_fail.png"); break;
      case 5: setStateLabel(cell, "sent_stop"); setControl(cell, "re_download_btn.png"); break;
      case 6: setStateLabel(cell, "file_has_expired"); setControl(cell, nullptr); break;
      // 0, and states no download sets (2, others): not on the device yet,
      // a tap downloads it. Every state sets text and control, so a reused
      // cell never keeps those of its previous record.
      default: setStateLabel(cell, "click_to_download"); setControl(cell, nullptr); break;
    }
    return;
  }
  // States 0 and 2 show the same text, but 2 also offers the stop control. Values outside 0 to 5
  // count as waiting for upload.
  switch (record.send_flag.get()) {
    case 0: setStateLabel(cell, "sending"); setControl(cell, nullptr); break;
    case 1: setStateLabel(cell, "sent"); setControl(cell, nullptr); break;
    case 2: setStateLabel(cell, "sending"); setControl(cell, "file_stop_btn.png"); break;
    case 3: setStateLabel(cell, "send_failure"); setControl(cell, "send_fail.png"); break;
    case 4: setStateLabel(cell, "sent_stop"); setControl(cell, "re_upload_btn.png"); break;
    case 5: setStateLabel(cell, "file_has_expired"); setControl(cell, nullptr); break;
    default: setStateLabel(cell, "file_upload_waiting"); setControl(cell, nullptr); break;
  }
}

// Sets the state text alone and leaves the control as it is, which after hideView means hidden.
void talkSessionUtil::configureFileUnResumeDownOrUpLoadSateLabelCellConvRecord(Cell& cell,
                                                                              const ConvRecord& record) {
  if (record.msg_flag.get() != 0) {
    // A file on the device counts as downloaded even if the record is also marked as downloading.
    setStateLabel(cell, record.isFileExists.get()    ? "downloaded"
                        : record.isDownLoading.get() ? "downloading"
                                                     : "click_to_download");
    return;
  }
  switch (record.send_flag.get()) {
    case 0:
    case 2: setStateLabel(cell, "sending"); break;
    case 1: setStateLabel(cell, "sent"); break;
    case 3: setStateLabel(cell, "send_failure"); break;
    case 4: setStateLabel(cell, "sent_stop"); break;
    case 5: setStateLabel(cell, "file_has_expired"); break;
    default: setStateLabel(cell, "file_upload_waiting"); break;
  }
}

}  // namespace conv
