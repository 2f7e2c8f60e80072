#include "Conv/render/varn_attributed_label_ex.h"

#include <limits>

#include "Conv/render/link_taps.h"
#include "Conv/render/markup_parser.h"
#include "Conv/render/message_markup.h"
#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/ui/animated_image_view.h"
#include "platform/ui/image.h"
#include "platform/ui/text_measurer.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"

namespace conv {

using platform::ui::AttributedString;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;

namespace {

// The parser's output as the label's attributed text: each text piece in
// its colour and size with its outline (the parser's thin dark-gray one
// unless the markup set another), each placeholder an inline box of the picture's size
// standing on the baseline, and the trailing space with nothing set.
AttributedString toAttributedString(const MarkupString& parsed) {
  AttributedString out;
  for (const auto& run : parsed.runs) {
    const std::u16string_view piece =
        std::u16string_view(parsed.text).substr(run.location, run.length);
    if (run.placeholder) {
      out.appendBox(platform::ui::InlineBox::ofSize(*run.placeholder));
      continue;
    }
    platform::ui::TextAttributes attributes;
    if (run.style) {
      attributes.color = run.style->color;
      attributes.font = Font::systemFont(run.style->fontSize);
      attributes.strokeWidth = run.style->strokeWidth;
      attributes.strokeColor = run.style->strokeColor;
    }
    out.append(platform::ui::toUtf8(piece), attributes);
  }
  return out;
}

// A picture view for a face file of the resource bundle: animated when the
// file is a GIF with frames, else still; nothing when the file is missing,
// too short to be a picture or broken (which the trace names).
std::shared_ptr<platform::ui::ImageView> faceView(const std::string& fileName) {
  if (!util::isSafeFileComponent(fileName)) return nullptr;
  const std::string path = StringUtil::getImageByResName(fileName);
  if (path.empty()) return nullptr;
  const auto bytes = platform::readWholeFile(path);
  if (!bytes) return nullptr;
  std::string error;
  auto view = platform::ui::AnimatedImageView::fromBytes(*bytes, &error);
  if (!error.empty()) platform::debugLog("face picture %s: %s", fileName.c_str(), error.c_str());
  if (!view) return nullptr;
  view->accessibilityLabel = fileName;
  view->userInteractionEnabled = false;
  return view;
}

}  // namespace

VarnAttributedLabelEx::VarnAttributedLabelEx() : label(std::make_shared<VarnAttributedLabel>(Rect())) {
  label->delegate = this;
  label->setAutomaticallyAddLinksForType(0);  // the wrapper finds the links itself
  label->setUnderlineLinks(false);
  label->backgroundColor = Color::clear();
  label->opaque = false;
}

VarnAttributedLabelEx::~VarnAttributedLabelEx() {
  // The label may outlive the wrapper in a view tree.
  if (label->delegate == this) label->delegate = nullptr;
}

void VarnAttributedLabelEx::setFrameOrigin(Point origin) {
  frame_origin_ = origin;
  label->setFrame(Rect(origin, label->frame().size));
}

void VarnAttributedLabelEx::setTextColor(const Color& color) { label->setTextColor(color); }
void VarnAttributedLabelEx::setLinkColor(const Color& color) { label->setLinkColor(color); }
void VarnAttributedLabelEx::setFont(const Font& f) { label->setFont(f); }
Font VarnAttributedLabelEx::font() const { return label->font; }

double VarnAttributedLabelEx::faceSizeForFont(const Font& f) {
  return platform::ui::TextMeasurer::current().sizeOfLine("gH", f).height;
}

std::string VarnAttributedLabelEx::help2TransformEmojiToHtmlFormatWithStringEmojiHeight(
    const std::string& value, double emojiHeight) {
  return messageMarkup(value, emojiHeight);
}

AttributedString VarnAttributedLabelEx::help2GetAttributedStringWithTextFontForLabel(
    const std::string& value, const Font& f, VarnAttributedLabel* target) {
  MarkupParser parser;
  const MarkupString parsed = parser.attrStringFromMarkup(
      help2TransformEmojiToHtmlFormatWithStringEmojiHeight(value, faceSizeForFont(f)));
  AttributedString s = toAttributedString(parsed);
  conv::setFont(s, f);
  if (target) {
    conv::setTextColor(s, target->textColor);
    target->setAttStringWithImages(s, parser.images());
  }
  return s;
}

std::optional<std::string> VarnAttributedLabelEx::imageResourceNameOfEmoji(const std::string& token) {
  std::string name = facePictureOfToken(token);
  if (name.empty()) return std::nullopt;
  return name;
}

std::vector<std::string> VarnAttributedLabelEx::componentsMatchedEmojiWithString(const std::string& value) {
  std::vector<std::string> out;
  for (const auto& m : matchFaceTokens(value)) out.push_back(value.substr(m.offset, m.length));
  return out;
}

std::vector<std::string> VarnAttributedLabelEx::componentsMatchedLinkWithString(const std::string& value) {
  std::vector<std::string> out;
  for (const auto& m : messageLinkDetector().matches(value)) out.push_back(m.text);
  return out;
}

Size VarnAttributedLabelEx::heightWithTextFontMaxWidth(const std::string& value, const Font& f,
                                                      double width) {
  const AttributedString s = help2GetAttributedStringWithTextFontForLabel(value, f, nullptr);
  return sizeConstrainedToSize(s, Size{width, std::numeric_limits<float>::max()});
}

void VarnAttributedLabelEx::decodeText(const std::string& value) {
  const AttributedString s = help2GetAttributedStringWithTextFontForLabel(value, label->font, label.get());
  // The links are found in the parsed text (one placeholder per face), so
  // their ranges are the label's; each link keeps its text as its address.
  for (const auto& match : messageLinkDetector().matches(s.units())) {
    label->addCustomLinkInRange(match.text, match.range, match.kind);
  }
}

void VarnAttributedLabelEx::updateUI() {
  decodeText(text);
  label->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
  const Size size = label->sizeThatFits(Size{maxWidth, std::numeric_limits<float>::max()});
  label->setFrame(Rect(frame_origin_, size));
  while (!label->subviews().empty()) {
    const auto last = label->subviews().back();
    last->removeFromSuperview();
  }
  label->imageInfoArr.clear();
  label->setNeedsDisplay();
  label->drawing();  // lays the text out now, which places the pictures
  for (const auto& placement : label->imageInfoArr) {
    auto picture = faceView(placement.fileName);
    if (!picture) continue;
    picture->setFrame(placement.viewRect);
    label->addSubview(picture);
    label->bringSubviewToFront(picture.get());
  }
}

bool VarnAttributedLabelEx::attributedLabelShouldFollowLink(VarnAttributedLabel&, const LinkResult& link) {
  if (delegate) delegate->attributedLabelExDidClickLinkWithURL(*this, link);
  return false;
}

}  // namespace conv
