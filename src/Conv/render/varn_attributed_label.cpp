/*
 * Draws attributed text and turns taps on its links into opened addresses. The setters change the
 * stored text or a style and end in setNeedsDisplay, which drops the cached layout; textFrame
 * builds it again when drawing or hit testing next needs it, from a copy of the text with the
 * links styled in. Building it also fixes the drawing area and appends the picture placements, so
 * code that reads the drawing area must ask for the layout first. A touch stores the link it began
 * on, drawing highlights it, and lifting the finger may follow it before a delayed call clears it.
 */
#include "Conv/render/varn_attributed_label.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "Conv/render/link_taps.h"
#include "platform/console_log.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/touch.h"
#include "platform/ui/utf16.h"

namespace conv {

using platform::ui::AttributedString;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::GraphicsContext;
using platform::ui::LineBreakMode;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::TextAlignment;
using platform::ui::TextAttributes;
using platform::ui::TextLayout;
using platform::ui::TextRange;

namespace {

// Heights at or beyond this are "unlimited" (callers pass the largest float).
constexpr double kUnlimited = 1e7;

void warn(const std::string& what) {
  platform::Console::log("[VarnAttributedLabel] Warning: " + what);
}

// The range is half open: {3, 2} holds 3 and 4 but not 5, and an empty range holds nothing.
bool inRange(size_t index, TextRange r) { return index >= r.location && index < r.location + r.length; }

}  // namespace

// --- attributed-string operations ---

AttributedString attributedStringWithString(const std::string& text) { return AttributedString(text); }

// Bounds of kUnlimited or more are handed to the layout as 0. The result is always larger than the
// measured size, so 20.0 and 20.3 both give 21; text without lines gives a zero size, but fitRange
// is written even then.
Size sizeConstrainedToSize(const AttributedString& text, Size size, TextRange* fitRange) {
  const double height = size.height >= kUnlimited ? 0 : size.height;
  const double width = size.width >= kUnlimited ? 0 : size.width;
  TextLayout layout(text, Size{width, height});
  if (fitRange) *fitRange = layout.visibleRange();
  if (layout.lines().empty()) return Size{};
  const Size s = layout.size();
  return Size{std::floor(s.width + 1), std::floor(s.height + 1)};
}

// Only the point size goes in, so any other trait of the font is lost.
void setFontSizeRange(AttributedString& text, double size, TextRange range) {
  text.setFont(Font::systemFont(size), range);
}

// The default font is set along with the range, because empty text has no units that could carry
// the size.
void setFont(AttributedString& text, const Font& font) {
  text.defaultFont = Font::systemFont(font.pointSize);
  setFontSizeRange(text, font.pointSize, text.all());
}

void setTextColor(AttributedString& text, const Color& color) {
  text.defaultColor = color;
  text.setColor(color, text.all());
}

void setTextAlignmentLineBreakMode(AttributedString& text, TextAlignment alignment, LineBreakMode mode) {
  text.paragraph.alignment = alignment;
  text.paragraph.lineBreakMode = mode;
  text.paragraph.lineSpacing = kLabelLineSpacingPoints;
}

// --- the label ---

VarnAttributedLabel::VarnAttributedLabel() { setUp(); }
VarnAttributedLabel::VarnAttributedLabel(Rect frame) : Label(frame) { setUp(); }

// The delayed call queued by touchesEnded captures this label, so it must be cancelled before the
// label goes.
VarnAttributedLabel::~VarnAttributedLabel() { platform::RunLoop::main().cancelPerformRequests(this); }

void VarnAttributedLabel::setUp() {
  userInteractionEnabled = true;
  contentMode = platform::ui::ContentMode::ScaleToFill;  // redraw on resize
  link_types_ = platform::ui::kTextCheckingTypeLink;
  // Telephone numbers are detected only where the device can open a tel: address; elsewhere they
  // stay plain text.
  if (platform::ui::Application::shared().canOpenURL("tel:0")) {
    link_types_ |= platform::ui::kTextCheckingTypePhoneNumber;
  }
  resetAttributedText();
}

// Goes through resetAttributedText, so custom links and styling of single ranges are lost. For
// example " a\r\nb \n" becomes "a\nb".
void VarnAttributedLabel::setText(const std::string& value) {
  std::string t;
  t.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR inside the text stays.
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    t += value[i];
  }
  const char* blanks = " \t\n\r\f\v";
  const size_t first = t.find_first_not_of(blanks);
  // Text of blanks alone has no first non-blank and becomes empty. Otherwise the length counts
  // both ends: " hi " has first 1 and last 2, so 2 bytes are kept.
  t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(blanks) - first + 1);
  text = std::move(t);
  resetAttributedText();
}

// The caller gets a copy; changes to it reach the label only through setAttributedText.
AttributedString VarnAttributedLabel::attributedText() {
  if (!attributed_) resetAttributedText();
  return *attributed_;
}

void VarnAttributedLabel::setAttributedText(const AttributedString& value) {
  attributed_ = value;
  Label::attributedText = value;  // what the console reads
  // The ranges of custom links count units of the old text and would point at the wrong words in
  // the new one.
  custom_links_.clear();
  setNeedsDisplay();
}

void VarnAttributedLabel::setAttStringWithImages(const AttributedString& value,
                                                 std::vector<MarkupImage> images) {
  // The pictures go in before the text, so that a layout made from the new text finds them.
  images_ = std::move(images);
  setAttributedText(value);
}

void VarnAttributedLabel::resetAttributedText() {
  AttributedString s = attributedStringWithString(text);
  // The conv:: prefix is needed: inside the class the plain name finds the member function, which
  // takes other arguments.
  conv::setFont(s, font);
  conv::setTextColor(s, textColor);
  setTextAlignmentLineBreakMode(s, textAlignment, lineBreakMode);
  setAttributedText(s);
}

// Restyles the whole stored text in place, overwriting fonts set on single ranges. Custom links
// survive, since the units don't change and setAttributedText isn't called.
void VarnAttributedLabel::setFont(const Font& f) {
  if (attributed_) conv::setFont(*attributed_, f);
  font = f;
  if (attributed_) Label::attributedText = attributed_;
  setNeedsDisplay();
}

// Overwrites the colour of every range. Link colours aren't kept in the stored text, so links get
// theirs back at the next layout.
void VarnAttributedLabel::setTextColor(const Color& color) {
  if (attributed_) conv::setTextColor(*attributed_, color);
  textColor = color;
  if (attributed_) Label::attributedText = attributed_;
  setNeedsDisplay();
}

void VarnAttributedLabel::setTextAlignment(TextAlignment alignment) {
  // Alignment and break mode are written together, so the one that isn't changing is passed with
  // its current value.
  if (attributed_) setTextAlignmentLineBreakMode(*attributed_, alignment, lineBreakMode);
  textAlignment = alignment;
  if (attributed_) Label::attributedText = attributed_;
  setNeedsDisplay();
}

void VarnAttributedLabel::setLineBreakMode(LineBreakMode mode) {
  if (attributed_) setTextAlignmentLineBreakMode(*attributed_, textAlignment, mode);
  lineBreakMode = mode;
  if (attributed_) Label::attributedText = attributed_;
  warnAboutLineBreakMode();
  setNeedsDisplay();
}

void VarnAttributedLabel::warnAboutLineBreakMode() const {
  if (lineBreakMode == LineBreakMode::TruncateHead || lineBreakMode == LineBreakMode::TruncateTail ||
      lineBreakMode == LineBreakMode::TruncateMiddle) {
    warn("truncating line break modes are not drawn; the text wraps");
  }
}

void VarnAttributedLabel::setNumberOfLines(int lines) {
  warn("the number of lines is not used; all lines are drawn");
  numberOfLines = lines;
}

void VarnAttributedLabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
  adjustsFontSizeToFitWidth = adjusts;
  if (adjusts) warn("the font size is not adjusted to fit the width");
}

void VarnAttributedLabel::setLinkColor(const Color& color) {
  // The link colour is baked into the layout, so a new one shows only after the layout is rebuilt.
  link_color_ = color;
  setNeedsDisplay();
}

void VarnAttributedLabel::setHighlightedLinkColor(const Color& color) {
  highlighted_link_color_ = color;
  setNeedsDisplay();
}

void VarnAttributedLabel::setUnderlineLinks(bool underline) {
  underline_links_ = underline;
  setNeedsDisplay();
}

void VarnAttributedLabel::setAutomaticallyAddLinksForType(uint64_t types) {
  // A mask of 0 turns detection off altogether; custom links still work.
  link_types_ = types;
  setNeedsDisplay();
}

void VarnAttributedLabel::setCenterVertically(bool center) {
  center_vertically_ = center;
  setNeedsDisplay();
}

void VarnAttributedLabel::setExtendBottomToFit(bool extend) {
  extend_bottom_ = extend;
  setNeedsDisplay();
}

void VarnAttributedLabel::addCustomLinkInRange(const std::string& url, TextRange range,
                                               LinkResult::Kind kind) {
  LinkResult link;
  link.kind = kind;
  link.type = kind == LinkResult::Kind::PhoneNumber ? platform::ui::kTextCheckingTypePhoneNumber
                                                    : platform::ui::kTextCheckingTypeLink;
  link.range = range;
  link.url = url;
  // The range counts UTF-16 units. One that ends past the text is still stored, but without its
  // text: in 10 units, {8, 3} ends at 11.
  if (attributed_ && range.location + range.length <= attributed_->length()) {
    link.text = attributed_->substring(range);
  }
  custom_links_.push_back(std::move(link));
  setNeedsDisplay();
}

void VarnAttributedLabel::removeAllCustomLinks() {
  custom_links_.clear();
  setNeedsDisplay();
}

// Styles a copy, so the stored text stays free of link attributes and a changed colour, mask or
// underline setting leaves no traces of the old one.
std::optional<AttributedString> VarnAttributedLabel::attributedTextWithLinks() {
  if (!attributed_) return std::nullopt;
  AttributedString s = *attributed_;
  auto colour = [&](const LinkResult& link) {
    int underline = underline_links_ ? 1 : 0;
    std::optional<Color> color = link_color_;
    // The delegate's answer replaces the link colour even when it is empty, and it can change the
    // underline through the reference.
    if (delegate) color = delegate->colorForLinkUnderlineStyle(link, underline, link_color_);
    if (color) s.setColor(*color, link.range);
    if (underline > 0) s.setUnderline(underline, link.range);
    s.setLink(link.url, link.range);
  };
  if (link_types_ != 0) {
    for (const auto& match : platform::ui::DataDetector(link_types_).matches(s.units())) colour(match);
  }
  for (const auto& link : custom_links_) {
    // A link that doesn't fit the text is logged and skipped, and the links after it are still
    // styled.
    if (link.range.location + link.range.length > s.length()) {
      platform::Console::log("[VarnAttributedLabel] exception: link range {" +
                           std::to_string(link.range.location) + ", " +
                           std::to_string(link.range.length) + "} beyond the text of " +
                           std::to_string(s.length()) + " units");
      continue;
    }
    colour(link);
  }
  return s;
}

// Detected links are asked first, then custom ones in the order they were added; the first that
// holds the index wins.
std::optional<LinkResult> VarnAttributedLabel::linkAtCharacterIndex(size_t index) {
  if (!attributed_) return std::nullopt;
  if (link_types_ != 0) {
    if (auto match = platform::ui::DataDetector(link_types_).matchAt(attributed_->units(), index)) {
      return match;
    }
  }
  for (const auto& link : custom_links_) {
    if (inRange(index, link.range)) return link;
  }
  return std::nullopt;
}

std::optional<LinkResult> VarnAttributedLabel::linkAtPoint(Point p) {
  if (!attributed_) return std::nullopt;
  // This call comes before the drawing area is read, because building the layout is what sets that
  // area.
  const TextLayout& frame = textFrame();
  const Rect area = drawing_rect_;
  if (!Rect(area.minX(), area.minY() - kLinkHitSlopPoints, area.width(),
            area.height() + 2 * kLinkHitSlopPoints)
           .contains(p)) {
    return std::nullopt;
  }
  const auto& lines = frame.lines();
  for (size_t li = 0; li < lines.size(); ++li) {
    // Line frames are relative to the drawing area, so they are moved into label coordinates
    // before the comparison with the finger.
    const Rect line = lines[li].frame.offsetBy(area.minX(), area.minY());
    const Rect grown(line.minX(), line.minY() - kLinkHitSlopPoints, line.width(),
                     line.height() + 2 * kLinkHitSlopPoints);
    // Grown lines can overlap, so a point between two lines may belong to both. When the upper
    // line has no link there, the loop goes on and the lower one still gets its chance.
    if (!grown.contains(p)) continue;
    // The character under the finger (a caret position would miss the
    // right half of a link's last character).
    size_t index = frame.indexForPosition(li, p.x - area.minX());
    // If a character spans x 10 to 18 and the finger is at 15, the nearest caret is the one at 18;
    // it lies beyond the finger, so the index steps back to that character. The first test keeps
    // it from stepping into the previous line.
    if (index > lines[li].range.location &&
        frame.offsetForIndex(li, index) + area.minX() > p.x) {
      --index;
    }
    if (auto link = linkAtCharacterIndex(index)) return link;
  }
  return std::nullopt;
}

// --- layout and drawing ---

const TextLayout& VarnAttributedLabel::textFrame() {
  // A cached layout is returned as it is, so each layout places its pictures just once. The
  // reference is valid only until the next setNeedsDisplay.
  if (text_frame_) return *text_frame_;
  const AttributedString s = attributedTextWithLinks().value_or(AttributedString());
  drawing_rect_ = bounds();
  drawing_rect_.origin = Point{0, 0};
  if (center_vertically_ || extend_bottom_) {
    const double suggested = TextLayout(s, Size{drawing_rect_.width(), 0}).size().height;
    if (extend_bottom_) {
      // Text 50 high in a label 40 high adds 10 + 10 and gives 60. Text that already fits adds
      // only the fixed 10.
      const double delta =
          std::max(0.0, std::ceil(suggested - drawing_rect_.height())) + kExtendBottomPoints;
      drawing_rect_.size.height += delta;
    }
    if (center_vertically_) {
      // Runs after the extension and uses the extended height: 60 with text of 50 moves the origin
      // down by 5. Text taller than the area gets a negative shift and starts above it.
      drawing_rect_.origin.y += (drawing_rect_.height() - suggested) / 2;
    }
  }
  text_frame_.emplace(s, Size{drawing_rect_.width(), drawing_rect_.height()});
  // The placements are computed from the drawing area, so this has to follow the shift and the
  // extension.
  if (!images_.empty()) attachImagesWithFrame(*text_frame_);
  return *text_frame_;
}

void VarnAttributedLabel::attachImagesWithFrame(const TextLayout& frame) {
  const double labelHeight = bounds().height();
  for (const auto& image : images_) {
    std::optional<Rect> placed;
    for (const auto& line : frame.lines()) {
      for (const auto& run : line.runs) {
        if (inRange(image.location, run.range)) placed = run.frame;
      }
      if (placed) break;
    }
    // The placeholders come in text order: once one lies outside the laid
    // out text, so do all after it.
    if (!placed) break;
    const Rect view = placed->offsetBy(drawing_rect_.minX(), drawing_rect_.minY());
    // Turns the top edge into a distance from the label's bottom: in a label 100 high, a picture
    // at y 20 and 30 high gets 50.
    const Rect flipped(view.minX(), labelHeight - view.minY() - view.height(), view.width(),
                       view.height());
    imageInfoArr.push_back(ImagePlacement{image.fileName, flipped, view});
  }
}

void VarnAttributedLabel::setFrame(Rect value) {
  // Compared before the base class stores the new frame. A mere move keeps the layout, so the
  // pictures aren't placed a second time.
  const bool resized = value.size != frame().size;
  Label::setFrame(value);
  if (resized) setNeedsDisplay();
}

void VarnAttributedLabel::setNeedsDisplay() {
  text_frame_.reset();
  Label::setNeedsDisplay();
}

void VarnAttributedLabel::drawActiveLinkHighlightForRect(GraphicsContext& context) {
  if (!active_link_ || !text_frame_) return;
  for (const Rect& r : text_frame_->rectsForRange(active_link_->range)) {
    const Rect box = r.offsetBy(drawing_rect_.minX(), drawing_rect_.minY());
    // Whole points with a margin around the text: x 10.4 and width 20.2 become 9 and 23, reaching
    // to 32 where the text ends at 30.6. A link over several lines gets a box for each rectangle.
    const Rect snapped(std::floor(box.minX()) - 1, std::floor(box.minY()) - 1,
                       std::ceil(box.width()) + 2, std::ceil(box.height()) + 2);
    context.fillRect(snapped, highlighted_link_color_);
  }
}

void VarnAttributedLabel::drawRect(GraphicsContext& context, Rect rect) {
  if (!attributed_) {
    Label::drawRect(context, rect);
    return;
  }
  // The layout must exist before the highlight is drawn, since that step does nothing without one.
  const TextLayout& frame = textFrame();
  context.save();
  if (shadowColor.alpha > 0) {
    // The shadow is the same text in a single colour, links included, laid out at the same size so
    // that its lines fall like those of the real text.
    AttributedString shadow = frame.text();
    shadow.setColor(shadowColor, shadow.all());
    shadow.defaultColor = shadowColor;
    context.drawTextLayout(TextLayout(shadow, Size{drawing_rect_.width(), drawing_rect_.height()}),
                           Point{drawing_rect_.minX() + shadowOffset.width,
                                 drawing_rect_.minY() + shadowOffset.height});
  }
  // Drawn after the shadow and before the text, so the letters stay on top of the highlight.
  drawActiveLinkHighlightForRect(context);
  if (highlighted) {
    AttributedString lit = frame.text();
    lit.setColor(highlightedTextColor, lit.all());
    lit.defaultColor = highlightedTextColor;
    context.drawTextLayout(TextLayout(lit, Size{drawing_rect_.width(), drawing_rect_.height()}),
                           drawing_rect_.origin);
  } else {
    context.drawTextLayout(frame, drawing_rect_.origin);
  }
  context.restore();
  // The placeholders draw nothing (their inline boxes carry no picture), so
  // the pictures' owner finds their areas empty.
}

Size VarnAttributedLabel::sizeThatFits(Size size) const {
  // The cast is needed only because attributedTextWithLinks isn't const. Measuring uses a layout
  // of its own, so it leaves the cached one alone and appends no placements; centring and
  // extension don't count.
  auto* self = const_cast<VarnAttributedLabel*>(this);
  const auto s = self->attributedTextWithLinks();
  if (!s) return Size{};
  return sizeConstrainedToSize(*s, size);
}

std::vector<VarnAttributedLabel::ConsoleSegment> VarnAttributedLabel::consoleSegments() const {
  std::vector<ConsoleSegment> out;
  if (!attributed_) return out;
  // Describing lays nothing out for good (a new layout would place the
  // pictures again).
  const Rect area = text_frame_ ? drawing_rect_ : Rect(0, 0, bounds().width(), bounds().height());
  const TextLayout layout = text_frame_ ? *text_frame_ : TextLayout(*attributed_, area.size);
  std::vector<LinkResult> links = custom_links_;
  if (link_types_ != 0) {
    for (auto& m : platform::ui::DataDetector(link_types_).matches(attributed_->units())) links.push_back(m);
  }
  const auto& units = attributed_->units();
  size_t image = 0;
  // Returns a pointer into the list above, which must not change from here on. Comparing these
  // pointers keeps two neighbouring links apart even when their addresses are equal.
  auto linkAt = [&](size_t i) -> const LinkResult* {
    for (const auto& link : links) {
      if (inRange(i, link.range)) return &link;
    }
    return nullptr;
  };
  const auto& lines = layout.lines();
  for (size_t li = 0; li < lines.size(); ++li) {
    if (li > 0) {
      // The line break goes into a piece without a link, so a link that wraps becomes one piece
      // per line.
      if (out.empty() || out.back().link) out.push_back({});
      out.back().text += "\n";
    }
    const size_t end = lines[li].range.location + lines[li].range.length;
    for (size_t i = lines[li].range.location; i < end;) {
      const LinkResult* link = linkAt(i);
      size_t j = i + 1;
      while (j < end && linkAt(j) == link) ++j;
      std::string text;
      size_t from = i;
      for (size_t k = i; k < j; ++k) {
        // Placeholders are matched to pictures by counting: the first box takes the first picture,
        // and so on. Boxes beyond the list, and pictures without a name, read "picture".
        if (units[k] != AttributedString::kBoxCharacter) continue;
        text += platform::ui::toUtf8(units.substr(from, k - from));
        const std::string name = image < images_.size() ? images_[image].fileName : std::string();
        text += "[img: " + (name.empty() ? std::string("picture") : name) + "]";
        ++image;
        from = k + 1;
      }
      text += platform::ui::toUtf8(units.substr(from, j - from));
      if (link) {
        const double x = layout.offsetForIndex(li, std::max(i, link->range.location));
        const Rect box(x, lines[li].frame.minY(), layout.offsetForIndex(li, j) - x, lines[li].frame.height());
        out.push_back({text, box.offsetBy(area.minX(), area.minY())});
      } else if (!out.empty() && !out.back().link) {
        out.back().text += text;
      } else {
        out.push_back({text, std::nullopt});
      }
      i = j;
    }
  }
  while (!out.empty() && !out.back().link && !out.back().text.empty() &&
         (out.back().text.back() == ' ' || out.back().text.back() == '\n')) {
    out.back().text.pop_back();
  }
  return out;
}

std::string VarnAttributedLabel::consoleDescription() const {
  std::string out;
  for (const auto& segment : consoleSegments()) out += segment.text;
  return out;
}

// --- touches ---

platform::ui::View* VarnAttributedLabel::hitTest(Point p) {
  platform::ui::View* hit = Label::hitTest(p);
  // Returning nothing lets a touch beside the links pass to another view. Subviews that were hit
  // are returned as they are.
  if (hit == this && onlyCatchTouchesOnLinks && !linkAtPoint(p)) return nullptr;
  return hit;
}

void VarnAttributedLabel::touchesBegan(const platform::ui::Touch& t) {
  touch_start_ = t.locationInView(this);
  active_link_ = linkAtPoint(touch_start_);
  setNeedsDisplay();
}

void VarnAttributedLabel::touchesEnded(const platform::ui::Touch& t) {
  const Point end = t.locationInView(this);
  const auto endLink = linkAtPoint(end);
  // Each axis is tested on its own: a move of 9 by 9 still counts as a tap, a move of 10 along one
  // axis doesn't.
  const bool close = std::abs(end.x - touch_start_.x) < kTapSlopPoints &&
                     std::abs(end.y - touch_start_.y) < kTapSlopPoints;
  // Lifting on the same link counts however far the finger moved along it; otherwise the finger
  // must have stayed close to where it started.
  if (active_link_ && ((endLink && endLink->range == active_link_->range) || close)) {
    // A copy, because the delegate may change the label and so clear the active link while it is
    // being asked.
    const LinkResult link = *active_link_;
    const bool follow = delegate ? delegate->attributedLabelShouldFollowLink(*this, link) : true;
    if (follow) followLink(link);
  }
  // Drops the clearing still queued from an earlier tap, which would otherwise end this tap's
  // highlight too soon.
  platform::RunLoop::main().cancelPerformRequests(this);
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(kHighlightHoldMilliseconds),
                                              this, [this] { updateUIState(); });
}

// A cancelled touch follows nothing and loses its highlight at once, without the delay.
void VarnAttributedLabel::touchesCancelled(const platform::ui::Touch&) { updateUIState(); }

void VarnAttributedLabel::updateUIState() {
  active_link_.reset();
  setNeedsDisplay();
}

void VarnAttributedLabel::followLink(const LinkResult& link) {
  // Only web pages and telephone numbers leave the application.
  std::optional<std::string> address;
  if (link.kind == LinkResult::Kind::PhoneNumber) {
    address = LinkTapHandler::telephoneAddress(link.url);
  } else if (link.kind == LinkResult::Kind::WebAddress) {
    address = LinkTapHandler::webAddressOfLinkText(link.url);
  }
  // Links of other kinds leave the address empty, so nothing is opened for them even when the
  // delegate agreed.
  if (address) platform::ui::Application::shared().openURL(*address);
}

}  // namespace conv
