/*
 * Builds a single pressable label as the controller's content and refills it from the run list of
 * a message. viewDidLoad sets the label up and registers for its notices; showPicOrText then turns
 * the runs into pieces, measures a plain copy of the same text beside them, and gives the label a
 * frame, the pieces and a style for each face. Both steps end by giving the view the label's
 * frame. A press comes back through the delegate call and goes on to the link tap handler.
 */
#include "Conv/render/pic_text_view_controller.h"

#include "Conv/render/face_tokens.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/text_measurer.h"

namespace conv {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Rect;
using platform::ui::Size;

namespace {

const Color kLinkColor{0, 0.4, 0.6, 1};
const Color kActiveLinkColor{0, 2.0 / 3, 1, 1};

Size measure(const std::string& text, double fontSize) {
  return platform::ui::TextMeasurer::current().boundingSize(
      text, Font::systemFont(fontSize),
      Size{picTextViewController::kMeasureWidthPoints, picTextViewController::kMeasureHeightPoints});
}

}  // namespace

// label() hands out shared ownership, so the label can outlive this controller. Its delegate
// pointer does not own, and is cleared here unless it has since been pointed at another object.
picTextViewController::~picTextViewController() {
  if (label_ && label_->delegate == this) label_->delegate = nullptr;
}

void picTextViewController::viewDidLoad() {
  auto root = ViewController::view();
  root->backgroundColor = Color::clear();
  label_ = std::make_shared<NMCustomLabel>(Rect(0, 0, root->frame().width(), root->frame().height()));
  label_->setLabelBackgroundColor(Color::clear());
  label_->tag = 1;
  label_->setText("welcome to here");
  const Size welcome = platform::ui::TextMeasurer::current().boundingSize(
      "welcome to here", Font::systemFont(16), Size{root->frame().width(), kMeasureHeightPoints});
  label_->setFrame(Rect(0, 0, welcome.width, welcome.height + 36));
  label_->shouldBoldAtNames = false;
  label_->setShouldLinkTypes(NMCustomLabel::kLinkAddresses);
  label_->delegate = this;
  label_->setLinkColor(kLinkColor);
  label_->setActiveLinkColor(kActiveLinkColor);
  label_->font = Font::systemFont(16);
  label_->kern = 0;
  label_->lineHeight = kLineHeightPoints;
  label_->numberOfLines = 100;
  // Copies the label's font and text colour into the style, so it has to come after the font is
  // set above.
  label_->setDefaultStyle(NMCustomLabelStyle::styleWithFontColor(label_->font, label_->textColor));
  root->addSubview(label_);
  root->setFrame(label_->frame());
}

void picTextViewController::showPicOrText(const std::vector<std::string>& runs) {
  // label_ is made in viewDidLoad, so the view must be loaded before the loop uses it.
  ViewController::view();
  std::vector<NMCustomLabel::Piece> pieces;
  std::string copy;  // the text as measured, two em dashes per face
  // pieces and copy grow together, and each run hands the label everything so far. The frame that
  // stays is the one set by the last run.
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string& run = runs[i];
    if (isFaceRun(run)) {
      const std::string_view code = faceCodeOfRun(run);
      // The key names a style, one per face position, so the same face twice
      // shows twice. The code and the position are kept apart, so that "lh2"
      // at run 1 and "lh" at run 21 do not share a key.
      const std::string key = std::string(code) + "#" + std::to_string(i);
      pieces.push_back({kFacePlaceholder, key});
      copy += kFacePlaceholder;
      const Size size = measure(copy, 16);
      label_->setFrame(Rect(0, 0, size.width, size.height + kLineHeightPoints));
      label_->setPieces(pieces);
      const std::string picture = facePictureName(code);
      // A face with no picture name, or no bundled picture, leaves image null; its key is still
      // given a style.
      auto image = picture.empty() ? nullptr : renderServices().bundleImage(picture);
      if (image) image = image->scaledTo(Size{kFacePoints, kFacePoints}, image->scale());
      label_->setStyleForKey(NMCustomLabelStyle::styleWithImageVerticalOffset(image, kFaceVerticalOffset),
                             key);
    } else {
      pieces.push_back({run, ""});
      copy += run;
      const Size size = measure(copy, 20);
      label_->setFrame(Rect(0, 0, size.width, size.height + kLineHeightPoints));
      label_->setPieces(pieces);
      label_->setLinkColor(kLinkColor);
      label_->setActiveLinkColor(kActiveLinkColor);
    }
  }
  ViewController::view()->setFrame(label_->frame());
}

void picTextViewController::customLabelDidSelectTextType(NMCustomLabel&, const std::string& text, int type) {
  if (type != NMCustomLabel::kTypeLink) return;
  taps_.didSelectLinkText(text);
}

}  // namespace conv
