/*
 * Keeps UTF-16 text and a list of attribute runs in step, the runs covering the text in order
 * without gaps. An edit inside the text clamps its indices, has splitAt cut the runs at its edges,
 * changes text_ and runs_ together, and ends with normalize, which joins equal neighbours again.
 * The attribute setters are thin callers of modify, which follows the same path without touching
 * the text. Readers scan the runs from the front and apply the string's defaults only at that
 * moment.
 */
#include "platform/ui/attributed_string.h"

#include <algorithm>

namespace platform::ui {

namespace {

// Compares the length with the room left instead of adding first, so a huge length cannot
// overflow: in a text of 10, {4, SIZE_MAX} becomes {4, 6} and {12, 3} becomes the empty {10, 0}.
TextRange clip(TextRange r, size_t length) {
  size_t start = std::min(r.location, length);
  size_t end = r.length > length - start ? length : start + r.length;
  return TextRange{start, end - start};
}

}  // namespace

AttributedString::AttributedString(std::string_view utf8, TextAttributes attributes) {
  append(utf8, std::move(attributes));
}

void AttributedString::append(std::string_view utf8, TextAttributes attributes) {
  insert(length(), utf8, std::move(attributes));
}

void AttributedString::append(const AttributedString& other) {
  size_t base = length();
  text_ += other.text_;
  // Only text and runs come across, not the other string's default font, default colour or
  // paragraph style. Runs starting at 0 there start at the old length here, and normalize joins
  // the seam when both sides are equal.
  for (Run r : other.runs_) {
    r.start += base;
    runs_.push_back(std::move(r));
  }
  normalize();
}

void AttributedString::insert(size_t index, std::string_view utf8, TextAttributes attributes) {
  std::u16string add = toUtf16(utf8);
  if (add.empty()) return;
  attributes.box.reset();  // boxes come only through insertBox
  index = std::min(index, length());
  // The split must come before the shift, because it gives the slot for the new run and everything
  // from there on moves up. Inserting 2 units at 3 into a run {0, 5} gives {0, 3}, the new {3, 2},
  // then {5, 2}.
  size_t at = splitAt(index);
  text_.insert(index, add);
  for (size_t i = at; i < runs_.size(); ++i) runs_[i].start += add.size();
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at), Run{index, add.size(), std::move(attributes)});
  normalize();
}

void AttributedString::insertBox(size_t index, InlineBox box, TextAttributes attributes) {
  index = std::min(index, length());
  attributes.box = std::move(box);
  size_t at = splitAt(index);
  text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(index), kBoxCharacter);
  // The box character is a single UTF-16 unit, so later runs move by exactly one.
  for (size_t i = at; i < runs_.size(); ++i) runs_[i].start += 1;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at), Run{index, 1, std::move(attributes)});
  normalize();
}

void AttributedString::erase(TextRange range) {
  range = clip(range, length());
  if (range.length == 0) return;
  // The start is split first: the second cut lies further on and adds its run behind `first`, so
  // that index stays valid. Erasing {2, 3} from one run {0, 10} cuts it into {0, 2}, {2, 3} and
  // {5, 5}, drops the middle, and normalize leaves {0, 7}.
  size_t first = splitAt(range.location);
  size_t last = splitAt(range.location + range.length);
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
              runs_.begin() + static_cast<std::ptrdiff_t>(last));
  for (size_t i = first; i < runs_.size(); ++i) runs_[i].start -= range.length;
  text_.erase(range.location, range.length);
  normalize();
}

// Cuts nothing when a run already starts at the index. At the end of the text it returns
// runs_.size(), which callers can use directly as an insert position or as the end of a loop.
size_t AttributedString::splitAt(size_t index) {
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& r = runs_[i];
    if (r.start == index) return i;
    if (r.start < index && index < r.start + r.length) {
      // The tail is worked out before r is shortened, since it needs the old length. The insert
      // comes last because it may move the vector's storage and leave r dangling.
      Run tail = r;
      tail.start = index;
      tail.length = r.start + r.length - index;
      r.length = index - r.start;
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(tail));
      return i + 1;
    }
  }
  return runs_.size();
}

// Restores the rule that equal neighbours form one run and that no run is empty. Box runs are left
// apart even when equal, so two identical pictures side by side stay two characters with a run
// each.
void AttributedString::normalize() {
  std::vector<Run> out;
  for (auto& r : runs_) {
    if (r.length == 0) continue;
    if (!out.empty() && !r.attributes.box && !out.back().attributes.box &&
        out.back().attributes == r.attributes) {
      out.back().length += r.length;
    } else {
      out.push_back(std::move(r));
    }
  }
  runs_ = std::move(out);
}

void AttributedString::modify(TextRange range, const std::function<void(TextAttributes&)>& change) {
  range = clip(range, length());
  if (range.length == 0) return;
  size_t first = splitAt(range.location);
  size_t last = splitAt(range.location + range.length);
  for (size_t i = first; i < last; ++i) {
    // The callback gets the whole attribute set, so without this a change that assigns a fresh set
    // would lose the box, or could put one on ordinary text.
    auto box = runs_[i].attributes.box;
    change(runs_[i].attributes);
    runs_[i].attributes.box = box;  // a box stays with its character
  }
  normalize();
}

void AttributedString::setFont(const Font& font, TextRange range) {
  modify(range, [&](TextAttributes& a) { a.font = font; });
}
void AttributedString::setColor(const Color& color, TextRange range) {
  modify(range, [&](TextAttributes& a) { a.color = color; });
}
void AttributedString::setUnderline(int style, TextRange range, std::optional<Color> color) {
  modify(range, [&](TextAttributes& a) {
    // A negative style counts as none. Leaving out the colour clears an earlier underline colour
    // rather than keeping it.
    a.underline = std::max(0, style);
    a.underlineColor = color;
  });
}
void AttributedString::setStroke(double width, std::optional<Color> color, TextRange range) {
  modify(range, [&](TextAttributes& a) {
    a.strokeWidth = width;
    a.strokeColor = color;
  });
}
void AttributedString::setLink(const std::string& link, TextRange range) {
  modify(range, [&](TextAttributes& a) { a.link = link; });
}
void AttributedString::setBackgroundColor(std::optional<Color> color, TextRange range) {
  modify(range, [&](TextAttributes& a) { a.backgroundColor = color; });
}
void AttributedString::setValue(const std::string& name, const std::string& value, TextRange range) {
  modify(range, [&](TextAttributes& a) { a.values[name] = value; });
}

TextAttributes AttributedString::attributesAt(size_t index) const {
  for (const auto& r : runs_) {
    if (index >= r.start && index < r.start + r.length) return r.attributes;
  }
  return {};
}

Font AttributedString::fontAt(size_t index) const {
  // The default is looked up on reading and not stored in the runs, so changing defaultFont later
  // also changes text without a font of its own.
  return attributesAt(index).font.value_or(defaultFont);
}

Color AttributedString::colorAt(size_t index) const {
  return attributesAt(index).color.value_or(defaultColor);
}

std::optional<InlineBox> AttributedString::boxAt(size_t index) const {
  return attributesAt(index).box;
}

std::string AttributedString::substring(TextRange range) const {
  range = clip(range, length());
  return toUtf8(std::u16string_view(text_).substr(range.location, range.length));
}

std::vector<std::pair<TextRange, std::string>> AttributedString::rangesWithValue(
    const std::string& name) const {
  std::vector<std::pair<TextRange, std::string>> out;
  // Ranges join only when they touch: the same value on {0, 2} and {2, 3} gives one {0, 5}, while
  // a stretch without the value between them leaves two entries.
  for (const auto& r : runs_) {
    auto it = r.attributes.values.find(name);
    if (it == r.attributes.values.end()) continue;
    // Neighbouring runs with the same value (split by another attribute) join.
    if (!out.empty() && out.back().second == it->second &&
        out.back().first.location + out.back().first.length == r.start && !r.attributes.box) {
      out.back().first.length += r.length;
    } else {
      out.push_back({TextRange{r.start, r.length}, it->second});
    }
  }
  return out;
}

}  // namespace platform::ui
