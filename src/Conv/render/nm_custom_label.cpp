#include "Conv/render/nm_custom_label.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string_view>
#include <vector>

#include "Conv/render/link_taps.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image_view.h"
#include "platform/ui/touch.h"
#include "platform/ui/utf16.h"

namespace conv {

using platform::ui::AttributedString;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::TextLayout;
using platform::ui::TextRange;

namespace {

// The label's three patterns, read by hand rather than by a regular
// expression engine: a backtracking engine recurses once per character it
// takes, so a peer's long text ("<" and a megabyte without ">") would run
// the stack out. Each scan matches what its pattern matches, "." standing
// for any character but a line break, and goes through the text once.
//   a tag        "<.+?>"
//   a span       "<span (.+?)>.+?</span>" (the letters in any case)
//   an @name     "(@.+?)(?:[^0-9A-Za-z_.]|$)"
struct Found {
  size_t start = 0;
  size_t length = 0;
  // The span's attribute text, the @name with its "@".
  size_t groupStart = 0;
  size_t groupLength = 0;
};

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

bool isNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '.';
}

// The first place at or after `from` where `c` or a line break stands.
size_t findCharOrBreak(std::string_view text, char c, size_t from) {
  while (from < text.size() && text[from] != c && !isLineBreak(text[from])) ++from;
  return from;
}

std::vector<Found> findTags(std::string_view text) {
  std::vector<Found> found;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<' || i + 1 >= text.size() || isLineBreak(text[i + 1])) {
      ++i;
      continue;
    }
    // At least one character, then the first ">" on the same line.
    const size_t close = findCharOrBreak(text, '>', i + 2);
    if (close < text.size() && text[close] == '>') {
      found.push_back(Found{i, close + 1 - i, 0, 0});
      i = close + 1;
      continue;
    }
    // No tag starts before that line break or end either.
    i = std::max(i + 1, close);
  }
  return found;
}

bool startsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(text[at + k])) != word[k]) return false;
  }
  return true;
}

// A forward search that keeps its last answer: the first place at or after
// `start` where `isHere` holds, text.size() for none. Asked with starts
// that never go back, it reads the text once.
struct Ahead {
  size_t at = 0;
  bool known = false;
  template <typename IsHere>
  size_t from(std::string_view t, size_t start, IsHere isHere) {
    if (!known || at < start) {
      at = start;
      while (at < t.size() && !isHere(at)) ++at;
      known = true;
    }
    return at;
  }
};

std::vector<Found> findSpans(std::string_view text) {
  constexpr std::string_view kOpen = "<span ";
  constexpr std::string_view kClose = "</span>";
  std::vector<Found> found;
  // Each search below starts further on than the one before it, so each
  // keeps its last answer while that still lies ahead: the text is read
  // once.
  Ahead gts, closes, breaks;
  auto isGt = [&](size_t k) { return text[k] == '>'; };
  auto isClose = [&](size_t k) { return startsWithNoCase(text, k, kClose); };
  auto isBreak = [&](size_t k) { return isLineBreak(text[k]); };
  size_t i = 0;
  while (i + kOpen.size() < text.size()) {
    if (!startsWithNoCase(text, i, kOpen)) {
      ++i;
      continue;
    }
    // The attribute text: at least one character, to the first ">" after
    // it; the content: at least one character, to the first "</span>";
    // neither crosses a line break. Where the first ">" finds no
    // "</span>", no later ">" of the line does either.
    const size_t attributes = i + kOpen.size();
    const size_t lineEnd = breaks.from(text, attributes, isBreak);
    const size_t gt = gts.from(text, attributes + 1, isGt);
    if (attributes < lineEnd && gt < lineEnd) {
      const size_t close = closes.from(text, gt + 2, isClose);
      if (close < lineEnd) {
        found.push_back(Found{i, close + kClose.size() - i, attributes, gt - attributes});
        i = close + kClose.size();
        continue;
      }
    }
    ++i;
  }
  return found;
}

// The length of the UTF-8 character that starts at `at` (a stray byte is one).
size_t characterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  size_t k = 1;
  while (k < n && at + k < text.size() && (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80) ++k;
  return k;
}

std::vector<Found> findAtNames(std::string_view text) {
  std::vector<Found> found;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '@' || i + 1 >= text.size() || isLineBreak(text[i + 1])) {
      ++i;
      continue;
    }
    // "@", any one character, then every name character after it; the
    // character that ends the name is taken with the match.
    size_t end = i + 1 + characterLength(text, i + 1);
    while (end < text.size() && isNameChar(text[end])) ++end;
    found.push_back(Found{i, end - i + (end < text.size() ? 1 : 0), i, end - i});
    i = end < text.size() ? end + 1 : end;
  }
  return found;
}

std::string withoutTags(std::string_view text) {
  std::string out;
  size_t at = 0;
  for (const auto& tag : findTags(text)) {
    out.append(text.substr(at, tag.start - at));
    at = tag.start + tag.length;
  }
  out.append(text.substr(at));
  return out;
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s, bool punctuationToo) {
  auto drop = [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isspace(u) || (punctuationToo && std::ispunct(u));
  };
  size_t b = 0, e = s.size();
  while (b < e && drop(s[b])) ++b;
  while (e > b && drop(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A byte range of a UTF-8 text as UTF-16 units.
TextRange unitsOf(const std::string& text, size_t byteStart, size_t byteLength) {
  return TextRange{platform::ui::utf16Length(std::string_view(text).substr(0, byteStart)),
                   platform::ui::utf16Length(std::string_view(text).substr(byteStart, byteLength))};
}

constexpr platform::ui::EdgeInsets kBubbleCaps{30, 22, 9, 22};

}  // namespace

NMCustomLabelStyle NMCustomLabelStyle::styleWithFontColor(const Font& font, std::optional<Color> color) {
  NMCustomLabelStyle style;
  style.fontName = font.name;  // "" is the system face's own name
  style.fontSize = font.pointSize;
  style.textColor = color;
  return style;
}

NMCustomLabelStyle NMCustomLabelStyle::styleWithImageVerticalOffset(platform::ui::ImagePtr image,
                                                                    double offset) {
  NMCustomLabelStyle style;
  style.image = std::move(image);
  style.imageVerticalOffset = offset;
  return style;
}

Font NMCustomLabelStyle::fontRef() const {
  const double size = fontSize > 0 ? fontSize : 16;
  return fontName.empty() ? Font::systemFont(size) : Font::fontWithName(fontName, size);
}

NMCustomLabel::NMCustomLabel() : NMCustomLabel(Rect()) {}

NMCustomLabel::NMCustomLabel(Rect frame) : Label(frame) {
  background_ = Color::white();
  backgroundColor = Color::white();
  setDefaultStyle(NMCustomLabelStyle());
}

NMCustomLabel::~NMCustomLabel() { platform::RunLoop::main().cancelPerformRequests(this); }

void NMCustomLabel::setText(const std::string& value) {
  if (value == text) return;
  text = value;
  clean_text_ = withoutTags(value);
  piece_spans_.reset();
  attr_.reset();
  highlighted_index_ = -1;
  setNeedsDisplay();
}

void NMCustomLabel::setPieces(const std::vector<Piece>& pieces) {
  std::string joined;
  std::vector<std::pair<TextRange, std::string>> spans;
  size_t units = 0;
  for (const auto& piece : pieces) {
    joined += piece.text;
    const size_t length = platform::ui::utf16Length(piece.text);
    if (!piece.styleKey.empty()) spans.emplace_back(TextRange{units, length}, lowered(piece.styleKey));
    units += length;
  }
  text = joined;
  clean_text_ = std::move(joined);
  piece_spans_ = std::move(spans);
  attr_.reset();
  highlighted_index_ = -1;
  setNeedsDisplay();
}

void NMCustomLabel::setStyleForKey(const NMCustomLabelStyle& style, const std::string& name) {
  styles_[lowered(name)] = style;
  attr_.reset();  // the image spans point into the styles
}

NMCustomLabelStyle NMCustomLabel::defaultStyle() const {
  const auto* style = styleForKey(kDefaultStyleKey);
  return style ? *style : NMCustomLabelStyle();
}

const NMCustomLabelStyle* NMCustomLabel::styleForKey(const std::string& name) const {
  const auto it = styles_.find(lowered(name));
  return it == styles_.end() ? nullptr : &it->second;
}

void NMCustomLabel::setLinkColor(std::optional<Color> color) {
  if (color == link_color_) return;
  link_color_ = color;
  if (attr_) {
    attr_.reset();
    setNeedsDisplay();
  }
}

void NMCustomLabel::setLabelBackgroundColor(std::optional<Color> color) {
  background_ = color;
  backgroundColor = color && color->alpha >= 0.1 ? *color : Color::clear();
  setNeedsDisplay();
}

void NMCustomLabel::setShouldLinkTypes(int types) {
  link_types_ = types;
  userInteractionEnabled = true;
  attr_.reset();
}

const AttributedString& NMCustomLabel::attrString() {
  if (!attr_) createAttributedString();
  return *attr_;
}

void NMCustomLabel::createAttributedString() {
  attr_.emplace(clean_text_);
  image_spans_.clear();
  AttributedString& s = *attr_;
  const NMCustomLabelStyle base = defaultStyle();
  s.defaultFont = base.fontRef();
  s.defaultColor = base.colorRef();
  s.setFont(base.fontRef(), s.all());
  s.setColor(base.colorRef(), s.all());
  if (clean_text_.empty()) return;

  auto applyStyle = [&](TextRange range, std::map<std::string, NMCustomLabelStyle>::const_iterator found) {
    s.setFont(found->second.fontRef(), range);
    s.setColor(found->second.colorRef(), range);
    if (found->second.image) {
      s.setValue(kImageInfoAttributeName, found->first, range);
      image_spans_.emplace_back(range, &found->second);
    }
  };
  if (piece_spans_) {
    for (const auto& [range, key] : *piece_spans_) {
      const auto found = styles_.find(key);
      if (found != styles_.end()) applyStyle(range, found);
    }
  }
  // Spans: the content of each, where it lies once the tags are gone.
  std::vector<std::pair<size_t, size_t>> tags;  // byte start and length in the text
  const bool tagged = !piece_spans_;
  if (tagged) {
    for (const auto& tag : findTags(text)) tags.emplace_back(tag.start, tag.length);
  }
  // Where a place of the text lies once the tags are gone: less the tag
  // bytes before it, a place inside a tag counting as that tag's start. A
  // tag may begin before a span ("<<span class='x'>": the tag scan takes
  // the first "<"), so a span's content is mapped by its own two ends. The
  // tags and the spans lie in text order, and so do the ends asked for: the
  // tag lengths are summed once over the whole pass.
  size_t tagIndex = 0;
  size_t removed = 0;
  auto cleanOffset = [&](size_t at) {
    while (tagIndex < tags.size() && tags[tagIndex].first + tags[tagIndex].second <= at) {
      removed += tags[tagIndex++].second;
    }
    const bool insideTag = tagIndex < tags.size() && tags[tagIndex].first < at;
    const size_t clean = (insideTag ? tags[tagIndex].first : at) - removed;
    return std::min(clean, clean_text_.size());
  };
  for (const auto& m : tagged ? findSpans(text) : std::vector<Found>{}) {
    const std::string attributes = text.substr(m.groupStart, m.groupLength);
    // The content: after the opening tag's ">", up to "</span>".
    const size_t contentStart = cleanOffset(m.groupStart + m.groupLength + 1);
    const size_t contentEnd = cleanOffset(m.start + m.length - 7);
    const size_t start = contentStart;
    const size_t length = contentEnd > contentStart ? contentEnd - contentStart : 0;
    const std::string classText = lowered(trimmed(attributes, false));
    const size_t eq = classText.find('=');
    if (eq == std::string::npos || classText.find('=', eq + 1) != std::string::npos) continue;
    if (classText.substr(0, eq) != "class") continue;
    const auto found = styles_.find(trimmed(classText.substr(eq + 1), true));
    if (found == styles_.end()) continue;
    applyStyle(unitsOf(clean_text_, start, length), found);
  }

  auto mark = [&](TextRange range, int type) {
    if (!link_color_) {
      if (const auto* bold = styleForKey(kBoldStyleKey)) {
        s.setFont(bold->fontRef(), range);
        s.setColor(bold->colorRef(), range);
      }
      return;
    }
    const bool pressed = highlighted_index_ >= 0 && static_cast<size_t>(highlighted_index_) >= range.location &&
                         static_cast<size_t>(highlighted_index_) < range.location + range.length;
    s.setColor(pressed && active_link_color_ ? *active_link_color_ : *link_color_, range);
    if (pressed) {
      highlighted_type_ = type;
      highlighted_text_ = s.substring(range);
    }
  };
  if (shouldBoldAtNames && (link_types_ & kLinkAtNames)) {
    for (const auto& name : findAtNames(clean_text_)) {
      if (name.groupLength <= 1) continue;
      mark(unitsOf(clean_text_, name.groupStart, name.groupLength), kTypeAtName);
    }
  }
  if (link_types_ & kLinkAddresses) {
    for (const auto& match : messageLinkDetector().matches(clean_text_)) mark(match.range, kTypeLink);
  }
  s.paragraph.alignment = textAlignment;
  s.paragraph.minimumLineHeight = lineHeight;
  s.paragraph.maximumLineHeight = lineHeight;
  // A text taller than the label ends its last line with an ellipsis.
  s.paragraph.lineBreakMode = platform::ui::LineBreakMode::TruncateTail;
  if (kern != 0) s.modify(s.all(), [k = kern](platform::ui::TextAttributes& a) { a.kern = k; });
}

Size NMCustomLabel::sizeThatFits(Size size) const {
  if (clean_text_.empty()) return Size{};
  auto* self = const_cast<NMCustomLabel*>(this);
  AttributedString s = self->attrString();
  s.paragraph.lineBreakMode = platform::ui::LineBreakMode::WordWrap;
  const double w = size.width < 1 ? 10000 : size.width;
  const double h = size.height < 1 ? 10000 : size.height;
  const Size fit = TextLayout(s, Size{w, h}).size();
  return Size{std::round(fit.width), std::round(fit.height)};
}

void NMCustomLabel::drawRect(platform::ui::GraphicsContext& context, Rect rect) {
  if (background_) context.fillRect(rect, *background_);
  if (clean_text_.empty()) return;
  const TextLayout layout(attrString(), Size{rect.width(), rect.height()});
  if (layout.lines().empty()) return;
  context.drawTextLayout(layout, rect.origin);
  for (const auto& [range, style] : image_spans_) {
    const auto& lines = layout.lines();
    for (size_t li = 0; li < lines.size(); ++li) {
      const TextRange r = lines[li].range;
      if (range.location < r.location || range.location >= r.location + r.length) continue;
      // The picture's bottom is 2 points below the baseline, less its offset.
      const Size size = style->image->size();
      const double x = rect.minX() + layout.offsetForIndex(li, range.location);
      const double bottom = rect.minY() + lines[li].baseline + 2 - style->imageVerticalOffset;
      context.drawImage(style->image, Rect(x, bottom - size.height, size.width, size.height));
      break;
    }
  }
}

long NMCustomLabel::stringIndexAtLocation(Point p) {
  if (clean_text_.empty()) return -1;
  const TextLayout layout(attrString(), Size{bounds().width(), bounds().height()});
  const auto& lines = layout.lines();
  for (size_t li = 0; li < lines.size(); ++li) {
    const double top = lines[li].frame.minY();
    if (p.y >= top && p.y < top + lineHeight) return static_cast<long>(layout.indexForPosition(li, p.x));
  }
  return -1;
}

void NMCustomLabel::resetHighlightedText() {
  highlighted_index_ = -1;
  highlighted_text_.reset();
  highlighted_type_ = kTypeNone;
  attr_.reset();
  setNeedsDisplay();
}

void NMCustomLabel::performActionOnHighlightedText() {
  if (delegate && highlighted_text_) {
    delegate->customLabelDidSelectTextType(*this, *highlighted_text_, highlighted_type_);
  }
}

void NMCustomLabel::touchesBegan(const platform::ui::Touch& t) {
  showBubbleFeedback();
  highlighted_text_.reset();
  highlighted_type_ = kTypeNone;
  highlighted_index_ = stringIndexAtLocation(t.locationInView(this));
  attr_.reset();
  createAttributedString();
  pressing_ = highlighted_text_.has_value();
  if (!pressing_) {
    // A touch off every name and link only flashes the bubble.
    highlighted_index_ = -1;
    return;
  }
  out_of_bounds_ = false;
  if (delegate) delegate->customLabelDidBeginTouchRecog(*this);
  setNeedsDisplay();
}

void NMCustomLabel::touchesMoved(const platform::ui::Touch& t) {
  if (!pressing_) return;
  if (!bounds().contains(t.locationInView(this))) out_of_bounds_ = true;
  if (delegate) delegate->customLabelDidChange(*this);
  if (out_of_bounds_) {
    resetHighlightedText();
    pressing_ = false;
    if (delegate) delegate->customLabelDidEndTouchOutsideOfHighlightedTextRecog(*this);
  }
}

void NMCustomLabel::touchesEnded(const platform::ui::Touch& t) {
  if (!pressing_) return;
  if (!bounds().contains(t.locationInView(this))) out_of_bounds_ = true;
  if (highlighted_text_ && !out_of_bounds_) performActionOnHighlightedText();
  endPress();
}

void NMCustomLabel::touchesCancelled(const platform::ui::Touch&) {
  if (pressing_) endPress();
}

void NMCustomLabel::endPress() {
  if (delegate) {
    if (!highlighted_text_ || out_of_bounds_) {
      delegate->customLabelDidEndTouchOutsideOfHighlightedTextRecog(*this);
    } else {
      delegate->customLabelDidEndTouchRecog(*this);
    }
  }
  pressing_ = false;
  resetHighlightedText();
}

void NMCustomLabel::setBubbleImage(bool pressed) {
  platform::ui::View* content = delegate ? delegate->view() : nullptr;
  auto* bubble = content ? dynamic_cast<platform::ui::Button*>(content->superview()) : nullptr;
  if (!bubble) return;
  auto* picture = dynamic_cast<platform::ui::ImageView*>(bubble->viewWithTag(1));
  if (!picture) return;
  const bool own = bubble->titleForState(platform::ui::kStateNormal) == "self";
  const std::string name = std::string(own ? "bubbleSelf" : "bubble") + (pressed ? "Down" : "");
  if (auto image = platform::ui::Image::pictureNamed(name)) {
    picture->image = image->resizableImageWithCapInsets(kBubbleCaps);
  }
}

void NMCustomLabel::showBubbleFeedback() {
  setBubbleImage(true);
  platform::RunLoop::main().cancelPerformRequests(this);
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(kBubbleFeedbackMilliseconds), this,
                                              [this] { setBubbleImage(false); });
}

}  // namespace conv
