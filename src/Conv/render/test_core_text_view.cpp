/*
 * Drawing rebuilds the attributed text and its link runs from originalStr and imageArray, lays
 * them out and keeps the layout in frame_. A touch becomes a unit index through that kept layout
 * and is matched against the runs; a hit stores the index in active_index_, which the next rebuild
 * reads to choose the link colours. Indices count UTF-16 units of new_original_, so it and
 * content_ must stay equal unit for unit.
 */
#include "Conv/render/test_core_text_view.h"

#include <cmath>

#include "Conv/render/talk_session_util.h"
#include "platform/ui/graphics_context.h"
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

TestCoreTextView::TestCoreTextView() { backgroundColor = Color::clear(); }
TestCoreTextView::TestCoreTextView(Rect frame) : View(frame) { backgroundColor = Color::clear(); }

void TestCoreTextView::buildAttribute() {
  active_.clear();
  new_original_ = platform::ui::toUtf16(originalStr);
  content_ = AttributedString(originalStr);
  for (const auto& image : imageArray) {
    platform::ui::TextAttributes attributes;
    attributes.values[image.imageId] = image.imageName;
    // Each place counts the pictures already put in, so the order of imageArray matters: "ab" with
    // pictures at 1 and 3 becomes "a b ". A place past the end is cut to the end. The space
    // matches the box in content_, so the detector's ranges fit both.
    const size_t at = std::min(image.imageLocation, new_original_.size());
    new_original_.insert(at, 1, u' ');
    content_.insertBox(at, platform::ui::InlineBox{kFacePoints, kFacePoints, 0, ""}, attributes);
  }
  // Helvetica, regular.
  content_.defaultFont = Font::fontWithName("Helvetica", kFontPoints);
  content_.setFont(content_.defaultFont, content_.all());
  content_.paragraph.lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  for (const auto& match : messageLinkDetector().matches(std::u16string_view(new_original_))) {
    Active run{match.range.location, match.range.length,
               match.kind == platform::ui::TextCheckingResult::Kind::PhoneNumber ? "tel" : "url",
               match.kind};
    active_.push_back(run);
    // The press lies on the run, its end included.
    const bool pressed = active_index_ >= 0 && static_cast<size_t>(active_index_) >= run.location &&
                         static_cast<size_t>(active_index_) <= run.location + run.length;
    // active_index_ holds the touched unit, not a run number, so it still finds its run after
    // active_ is rebuilt.
    content_.setColor(pressed ? Color::gray() : Color::rgb255(0, 0, 255), match.range);
  }
}

int TestCoreTextView::getAttributedStringHeightWithStringWidthValue(const AttributedString& text,
                                                                    int width) {
  const TextLayout layout(text, Size{static_cast<double>(width), kMeasureBoxPoints});
  // No line: no height.
  if (layout.lines().empty()) return 0;
  const auto& last = layout.lines().back();
  // Baselines count from the top of the box. With a last baseline of 33.6 and a descent of 3.7 the
  // height is 1000 - trunc(966.4) + 3 + 1 = 38.
  const double originFromBottom = kMeasureBoxPoints - last.baseline;
  return static_cast<int>(kMeasureBoxPoints - std::trunc(originFromBottom) + std::trunc(last.descent) + 1);
}

void TestCoreTextView::drawRect(platform::ui::GraphicsContext& context, Rect rect) {
  buildAttribute();
  frame_.emplace(content_, Size{rect.width(), rect.height()});
  context.drawTextLayout(*frame_, Point{0, 0});
  for (const auto& placed : frame_->boxes()) {
    // The box itself names no picture; the attribute stored under imageId during the build does.
    const auto attributes = content_.attributesAt(placed.index);
    for (const auto& image : imageArray) {
      const auto it = attributes.values.find(image.imageId);
      if (it == attributes.values.end()) continue;
      if (auto picture = renderServices().bundleImage(it->second)) {
        context.drawImage(picture, Rect(placed.frame.minX(), placed.frame.maxY() - kFacePoints,
                                        kFacePoints, kFacePoints));
      }
    }
  }
}

void TestCoreTextView::touchesBegan(const platform::ui::Touch& t) {
  if (!frame_) frame_.emplace(content_, Size{bounds().width(), bounds().height()});
  const Point p = t.locationInView(this);
  const auto& lines = frame_->lines();
  for (size_t li = 0; li < lines.size(); ++li) {
    // Takes the first line whose baseline is not above the touch and whose left edge is not right
    // of it; later lines are not tried, even when no link is hit.
    if (lines[li].baseline < p.y || lines[li].frame.minX() > p.x) continue;
    const size_t index = frame_->indexForPosition(li, p.x);
    for (const auto& run : active_) {
      if (index < run.location || index > run.location + run.length) continue;
      active_index_ = static_cast<long>(index);
      setNeedsDisplay();
      const std::string text = platform::ui::toUtf8(
          std::u16string_view(new_original_).substr(run.location, run.length));
      // The run's type decides: a number is dialled, an address opened.
      if (run.type == "tel") {
        showTelephone(text);
      } else if (run.type == "url") {
        showUrl(text);
      }
      return;
    }
    return;
  }
}

void TestCoreTextView::touchesEnded(const platform::ui::Touch&) {
  // Without this reset the next rebuild would colour the run gray again.
  active_index_ = -1;
  setNeedsDisplay();
}

}  // namespace conv
