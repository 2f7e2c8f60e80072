// A message cell holding the views of every kind at once, with the looks of
// the oldest chat layout (the failure mark is a button, the name sits under
// the head picture). No chat screen makes its cells this way; the kinds'
// classes of msg_cells.h carry the same tags.
#include "Conv/render/bg_image_util.h"
#include "Conv/render/body_views.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/msg_cells.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"

namespace conv {

using namespace platform::ui;

namespace {

// The clear background lets the bubble or box picture behind the text show through.
std::shared_ptr<Label> allKindsLabel(int tag, double fontSize, Color color, TextAlignment alignment) {
  auto l = std::make_shared<Label>();
  l->tag = tag;
  l->font = Font::systemFont(fontSize);
  l->textColor = color;
  l->textAlignment = alignment;
  l->backgroundColor = Color::clear();
  return l;
}

// A null image is accepted: the head, the file icon and the speaker are made without a picture.
std::shared_ptr<ImageView> imageView(int tag, ImagePtr image) {
  auto v = std::make_shared<ImageView>();
  v->tag = tag;
  v->image = std::move(image);
  return v;
}

// The label is a child of the box picture, so it moves and hides with it. A line count of 0 means
// as many lines as the text needs, hence the word wrap; a count of 1 keeps the label's default
// line breaking.
std::shared_ptr<ImageView> box(int tag, int labelTag, double fontSize, int lines) {
  auto b = imageView(tag, BgImageUtil::stretchable("date_bg.png", BgImageUtil::kDateCapInsets));
  auto l = allKindsLabel(labelTag, fontSize, Color::white(), TextAlignment::Center);
  l->numberOfLines = lines;
  if (lines == 0) l->lineBreakMode = LineBreakMode::WordWrap;
  b->addSubview(l);
  return b;
}

}  // namespace

// Builds the empty cell; no message is involved. The local pointers end with this call and the
// superviews keep the views alive, so code that fills the cell finds them by their tags. Only the
// head, the name and the new-message dot get frames here; whoever fills the cell must lay out the
// rest. The order of adding is also the stacking order, later views lying over earlier ones.
std::shared_ptr<TableViewCell> talkSessionUtil::tableViewCellWithReuseIdentifier(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<ParentMsgCell>(reuseIdentifier);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  cell->opaque = true;
  View& content = cell->contentView();

  content.addSubview(box(tags::kDateBubble, tags::kDateLabel, 12, 1));

  auto head = imageView(tags::kHead, nullptr);
  head->setFrame(Rect(0, 0, 40, 40));
  head->userInteractionEnabled = true;
  auto name = allKindsLabel(tags::kName, 12, Color::black(), TextAlignment::Center);
  name->font = Font::boldSystemFont(12);
  // The label starts at 40, just where the head's own height ends, so it lies outside its parent's
  // bounds and shows only while the head does not clip its children. As a child it still moves
  // with the head.
  name->setFrame(Rect(0, 40, 40, 20));
  name->hidden = true;
  head->addSubview(name);
  content.addSubview(head);

  // One parent holds the failure mark, the spinner and the dot, so they are placed together. The
  // mark and the dot start hidden; the spinner is neither hidden nor started here.
  auto status = std::make_shared<View>();
  status->tag = tags::kStatus;
  auto fail = std::make_shared<Button>(ButtonType::Custom);
  fail->tag = tags::kFailMark;
  fail->setImage(Image::pictureNamed("send_msg_fail.gif"), kStateNormal);
  // Selected and highlighted are separate button states, so the pressed picture is set for both.
  fail->setImage(Image::pictureNamed("send_msg_fail_down.gif"), kStateSelected);
  fail->setImage(Image::pictureNamed("send_msg_fail_down.gif"), kStateHighlighted);
  fail->hidden = true;
  status->addSubview(fail);
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->tag = tags::kSpinner;
  status->addSubview(spinner);
  auto dot = imageView(tags::kNewDot, Image::pictureNamed("new_msg_icon.png"));
  // Given in the status view's coordinates: the dot covers 10 to 18 across and 16 to 24 down.
  dot->setFrame(Rect(10, 16, 8, 8));
  dot->hidden = true;
  status->addSubview(dot);
  content.addSubview(status);

  // Every cell gets both bubbles, alike but for tag and pictures, and neither starts hidden; the
  // filling code has to choose between them. The two tuples must have identical types, or the
  // braced list does not compile.
  for (const auto& [tag, normal, pressed] :
       {std::tuple{tags::kOwnBubble, BgImageUtil::getSndBubbleImage(), BgImageUtil::getSndHighlightBubbleImage()},
        std::tuple{tags::kRcvBubble, BgImageUtil::getRcvBubbleImage(), BgImageUtil::getRcvHighlightBubbleImage()}}) {
    auto bubble = imageView(tag, normal);
    bubble->highlightedImage = pressed;
    bubble->userInteractionEnabled = true;
    content.addSubview(bubble);
  }

  // Added after the bubbles, so that the body is drawn over them. It holds the file card, picture,
  // voice button and three kinds of text view side by side as siblings, none of them hidden here.
  auto container = std::make_shared<View>();
  container->tag = tags::kBodyContainer;
  container->userInteractionEnabled = true;
  auto card = std::make_shared<View>();
  card->tag = tags::kFileCard;
  auto icon = imageView(tags::kFileIcon, nullptr);
  icon->contentMode = ContentMode::ScaleAspectFit;
  icon->addSubview(allKindsLabel(tags::kFileOldTitle, 16, Color::black(), TextAlignment::Center));
  card->addSubview(icon);
  auto band = allKindsLabel(tags::kFileName, 12, Color::white(), TextAlignment::Center);
  // Cutting in the middle keeps the beginning of a long file name and its extension readable.
  band->lineBreakMode = LineBreakMode::TruncateMiddle;
  // Replaces the helper's clear background with half-transparent black, against which the white
  // name stands out.
  band->backgroundColor = Color::black(0.5);
  card->addSubview(band);
  container->addSubview(card);
  auto picture = body_views::makePictureView();
  picture->tag = tags::kPicture;
  auto progress = std::make_shared<ProgressView>();
  progress->tag = tags::kPicProgress;
  picture->addSubview(progress);
  container->addSubview(picture);
  auto voice = std::make_shared<Button>(ButtonType::Custom);
  voice->tag = tags::kVoiceButton;
  // The speaker and the length are children of the button, so they follow its position and
  // visibility.
  voice->addSubview(imageView(tags::kSpeaker, nullptr));
  voice->addSubview(allKindsLabel(tags::kVoiceLength, 16, Color::black(), TextAlignment::Left));
  container->addSubview(voice);
  auto text = allKindsLabel(tags::kText, 16, Color::black(), TextAlignment::Left);
  text->numberOfLines = 0;
  container->addSubview(text);
  // This view is made for a fixed greatest width, while the plain label above takes its width from
  // a later layout.
  auto faces = body_views::makeFaceTextView(kTextMaxWidth);
  faces->tag = tags::kFaceText;
  container->addSubview(faces);
  auto links = body_views::makeLinkTextView();
  links->tag = tags::kLinkText;
  container->addSubview(links);
  content.addSubview(container);

  // The group notice may run over several lines; the receipt keeps to one.
  content.addSubview(box(tags::kGroupBox, tags::kGroupLabel, 14, 0));
  content.addSubview(box(tags::kReceiptBox, tags::kReceiptLabel, 12, 1));
  return cell;
}

}  // namespace conv
