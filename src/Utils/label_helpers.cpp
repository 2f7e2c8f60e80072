/*
 * Measures text through the shared TextMeasurer and writes the result back into a view's frame,
 * with variants that then clamp the width or height. The strike-through is a subview found again
 * by its tag, so repeated calls move one line instead of stacking new ones. Suffix values live in
 * a static table keyed by the label's address; the setters store a value there and run sizeToIcon,
 * which sizes the label and then places the suffix from that size. LineSpaceLabel builds a styled
 * string from its current fields and draws it itself.
 */
#include "Utils/label_helpers.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ui/graphics_context.h"
#include "platform/ui/text_measurer.h"

using platform::ui::Rect;
using platform::ui::Size;

namespace label_helpers {
namespace {

void setWidth(platform::ui::View& v, double w) {
  Rect f = v.frame();
  f.size.width = w;
  v.setFrame(f);
}

void setHeight(platform::ui::View& v, double h) {
  Rect f = v.frame();
  f.size.height = h;
  v.setFrame(f);
}

}  // namespace

void widthToFit(platform::ui::Label& label) {
  // A label with another line limit keeps its width here, yet the clamping variants still apply to
  // that width: a two-line label 400 wide with a maxWidth of 300 becomes 300.
  if (label.numberOfLines != 1) return;
  const double width =
      label.text.empty() ? 0 : platform::ui::TextMeasurer::current().sizeOfLine(label.text, label.font).width;
  setWidth(label, width);
}

void widthFitsMaxWidth(platform::ui::Label& label, double maxWidth) {
  widthToFit(label);
  if (label.frame().size.width > maxWidth) setWidth(label, maxWidth);
}

void widthFitsMinWidth(platform::ui::Label& label, double minWidth) {
  widthToFit(label);
  if (label.frame().size.width < minWidth) setWidth(label, minWidth);
}

void heightToFit(platform::ui::Label& label) {
  double height = 0;
  if (!label.text.empty()) {
    // Lines break at the label's current width, so that width has to be final before the height is
    // asked for.
    height = platform::ui::TextMeasurer::current()
                 .boundingSize(label.text, label.font, Size{label.frame().size.width, 0}, label.lineBreakMode)
                 .height;
  }
  setHeight(label, std::ceil(height));
}

void heightFitsMaxHeight(platform::ui::Label& label, double maxHeight) {
  heightToFit(label);
  if (label.frame().size.height > maxHeight) setHeight(label, maxHeight);
}

void heightFitsMinHeight(platform::ui::Label& label, double minHeight) {
  heightToFit(label);
  if (label.frame().size.height < minHeight) setHeight(label, minHeight);
}

void autoFitsInWidth(platform::ui::Label& label) {
  const Size measured = platform::ui::TextMeasurer::current().boundingSize(label.text, label.font, label.frame().size,
                                                                           label.lineBreakMode);
  // Width and height change together or not at all: a 200 by 60 frame with text measured at 150 by
  // 34 becomes 150 by 34, while a 200 by 30 frame is left alone.
  if (label.frame().size.height > measured.height) {
    Rect f = label.frame();
    f.size = measured;
    label.setFrame(f);
  }
}

void heightToFit(platform::ui::TextView& view) {
  // The padding counts in both directions: a view 200 wide measures its text within 184, and a
  // text 40 high gives 56. An empty text leaves 16.
  double height = kTextViewPaddingPoints;
  if (!view.text().empty()) {
    height += platform::ui::TextMeasurer::current()
                  .boundingSize(view.text(), view.font, Size{view.frame().size.width - kTextViewPaddingPoints, 0})
                  .height;
  }
  setHeight(view, height);
}

void heightFitsMinHeight(platform::ui::TextView& view, double minHeight) {
  heightToFit(view);
  if (view.frame().size.height < minHeight) setHeight(view, minHeight);
}

void heightFitsMaxHeight(platform::ui::TextView& view, double maxHeight) {
  heightToFit(view);
  if (view.frame().size.height > maxHeight) setHeight(view, maxHeight);
}

void setStrikethroughWithColorLengthOffset(platform::ui::Label& label, platform::ui::Color color, int length,
                                           platform::ui::Point offset) {
  platform::ui::View* line = nullptr;
  for (const auto& sub : label.subviews()) {
    if (sub->tag == kStrikethroughTag) line = sub.get();
  }
  if (!line) {
    auto made = std::make_shared<platform::ui::View>(Rect());
    made->tag = kStrikethroughTag;
    label.addSubview(made);
    line = made.get();
  }
  line->setFrame(Rect(offset.x, offset.y, length, 1));
  line->backgroundColor = color;
}

void setStrikethroughEnable(platform::ui::Label& label, bool enable) {
  if (enable) {
    // With the x offset of 1 this leaves about a point free at both ends: a width of 101.5 gives
    // 99. The frame is read now, so a label resized later needs another call to move its line.
    const int length = static_cast<int>(std::floor(label.frame().size.width - 2));
    setStrikethroughWithColorLengthOffset(label, label.textColor, length, {1, label.frame().size.height / 2});
  }
  for (const auto& sub : label.subviews()) {
    if (sub->tag == kStrikethroughTag) sub->hidden = !enable;
  }
}

bool isStrikethroughEnable(platform::ui::Label& label) {
  for (const auto& sub : label.subviews()) {
    if (sub->tag == kStrikethroughTag && !sub->hidden) return true;
  }
  return false;
}

void sizeToIcon(platform::ui::Label& label, const std::shared_ptr<platform::ui::View>& suffixView, double maxWidth,
                double suffixSpace) {
  if (maxWidth == 0) maxWidth = kSuffixDefaultMaxWidthPoints;
  label.sizeToFit();
  // The cap comes before the suffix is placed, because its x is taken from the final width: text
  // 400 wide with a cap of 320 and a space of 4 puts the suffix at 324.
  if (label.frame().size.width > maxWidth) setWidth(label, maxWidth);
  if (!suffixView) return;
  Rect f = suffixView->frame();
  f.origin.x = label.frame().size.width + suffixSpace;
  suffixView->setFrame(f);
  suffixView->setCenter({suffixView->center().x, label.frame().size.height / 2});
  label.addSubview(suffixView);
  // With a space of 0 or more the suffix lies beyond the label's right edge, where clipping would
  // hide it.
  label.clipsToBounds = false;
  label.numberOfLines = 1;
}

namespace {

struct SuffixValues {
  std::weak_ptr<platform::ui::View> owner;
  // A label that no shared owner holds (a member or a local) keeps its
  // values for as long as the table does: there is no owner to watch.
  bool unowned = false;
  std::shared_ptr<platform::ui::View> suffixView;
  double maxWidth = 0;
  double suffixSpace = 0;
};

// Values kept beside labels: an entry whose label is gone reads as new.
std::map<const platform::ui::Label*, SuffixValues>& suffixStore() {
  static std::map<const platform::ui::Label*, SuffixValues> m;
  return m;
}

// Finds or creates the entry, so a getter too can add one. The reference stays good while other
// entries come and go, since map nodes don't move, but not once its own entry is erased.
SuffixValues& suffixValuesOf(const platform::ui::Label& label) {
  auto& m = suffixStore();
  const std::shared_ptr<platform::ui::View> shared =
      std::const_pointer_cast<platform::ui::View>(label.weak_from_this().lock());
  auto it = m.find(&label);
  if (it != m.end()) {
    // Still the same label: its owner lives, or it never had one and has none now.
    if (!it->second.unowned && !it->second.owner.expired()) return it->second;
    if (it->second.unowned && !shared) return it->second;
  }
  // Entries of dead labels are swept out only on a miss, which keeps the usual lookup cheap;
  // without the sweep the table would go on holding their suffix views.
  for (auto i = m.begin(); i != m.end();) {
    i = !i->second.unowned && i->second.owner.expired() ? m.erase(i) : std::next(i);
  }
  SuffixValues fresh;
  fresh.owner = shared;
  fresh.unowned = !shared;
  // Assigning rather than inserting matters when the address is already in the table, as for an
  // unowned label that has since gained a shared owner: its values start over empty.
  return m.insert_or_assign(&label, fresh).first->second;
}

}  // namespace

void sizeToIcon(platform::ui::Label& label) {
  SuffixValues& values = suffixValuesOf(label);
  if (values.maxWidth == 0) values.maxWidth = kSuffixDefaultMaxWidthPoints;
  sizeToIcon(label, values.suffixView, values.maxWidth, values.suffixSpace);
}

void setSuffixView(platform::ui::Label& label, std::shared_ptr<platform::ui::View> view) {
  suffixValuesOf(label).suffixView = std::move(view);
  sizeToIcon(label);
}
std::shared_ptr<platform::ui::View> suffixView(const platform::ui::Label& label) {
  return suffixValuesOf(label).suffixView;
}
void setMaxWidth(platform::ui::Label& label, double width) {
  suffixValuesOf(label).maxWidth = width;
  sizeToIcon(label);
}
double maxWidth(const platform::ui::Label& label) { return suffixValuesOf(label).maxWidth; }
void setSuffixSpace(platform::ui::Label& label, double space) {
  suffixValuesOf(label).suffixSpace = space;
  sizeToIcon(label);
}
double suffixSpace(const platform::ui::Label& label) { return suffixValuesOf(label).suffixSpace; }

}  // namespace label_helpers

void LineSpaceLabel::setCharSpace(float s) {
  char_space_ = s;
  setNeedsDisplay();
}

void LineSpaceLabel::setLineSpace(float s) {
  line_space_ = s;
  setNeedsDisplay();
}

platform::ui::AttributedString LineSpaceLabel::spacedText() const {
  platform::ui::TextAttributes attributes;
  attributes.font = font;
  attributes.color = textColor;
  // The test is on the float but the kerning is its whole part: 2.9 kerns by 2, and 0.5 passes the
  // test and kerns by 0.
  if (char_space_ != 0) attributes.kern = kerning();
  platform::ui::AttributedString spaced(text, attributes);
  spaced.defaultFont = font;
  spaced.defaultColor = textColor;
  using platform::ui::TextAlignment;
  spaced.paragraph.alignment = textAlignment == TextAlignment::Center  ? TextAlignment::Center
                               : textAlignment == TextAlignment::Right ? TextAlignment::Right
                                                                       : TextAlignment::Left;
  spaced.paragraph.lineBreakMode = platform::ui::LineBreakMode::WordWrap;
  spaced.paragraph.lineSpacing = line_space_;
  spaced.paragraph.paragraphSpacing = kParagraphSpacingPoints;
  return spaced;
}

platform::ui::TextLayout LineSpaceLabel::spacedLayout() const {
  const Rect b = bounds();
  return platform::ui::TextLayout(spacedText(), Size{b.width(), b.height()});
}

void LineSpaceLabel::drawRect(platform::ui::GraphicsContext& context, Rect) {
  if (text.empty()) return;
  context.drawTextLayout(spacedLayout(), platform::ui::Point{0, 0});
}
