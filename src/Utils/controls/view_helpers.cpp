/*
 * Reads and changes view geometry, stacking order and opacity, and converts colours, images and
 * geometry values. Most geometry setters copy the frame, change one part and set it back once, so
 * they replace the frame rather than edit it in place. The stacking functions rest on
 * getSubviewIndex, where 0 is the back and the last index the front. Fades go through
 * setAlphaDuration, and geometry stored in JSON reads back as zero when it is missing or
 * incomplete.
 */
#include "Utils/controls/view_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

#include "platform/checked_numbers.h"
#include "platform/debug_log.h"
#include "platform/ui/animation.h"
#include "platform/ui/utf16.h"

namespace utils {

namespace {
Rect frameOf(const View& v) { return v.frame(); }
void withFrame(View& v, const std::function<void(Rect&)>& change) {
  Rect r = v.frame();
  change(r);
  v.setFrame(r);
}
}  // namespace

double left(const View& v) { return frameOf(v).minX(); }
void setLeft(View& v, double x) { withFrame(v, [x](Rect& r) { r.origin.x = x; }); }
double top(const View& v) { return frameOf(v).minY(); }
void setTop(View& v, double y) { withFrame(v, [y](Rect& r) { r.origin.y = y; }); }
double right(const View& v) { return frameOf(v).maxX(); }
// Moves the view and keeps its width: a right edge of 100 with a width of 30 puts x at 70.
// setWidth instead keeps x and moves the right edge.
void setRight(View& v, double value) { withFrame(v, [value](Rect& r) { r.origin.x = value - r.size.width; }); }
double bottom(const View& v) { return frameOf(v).maxY(); }
void setBottom(View& v, double value) { withFrame(v, [value](Rect& r) { r.origin.y = value - r.size.height; }); }
double centerX(const View& v) { return frameOf(v).midX(); }
void setCenterX(View& v, double x) { v.setCenter(Point{x, v.center().y}); }
double centerY(const View& v) { return frameOf(v).midY(); }
void setCenterY(View& v, double y) { v.setCenter(Point{v.center().x, y}); }
double width(const View& v) { return frameOf(v).width(); }
void setWidth(View& v, double w) { withFrame(v, [w](Rect& r) { r.size.width = w; }); }
double height(const View& v) { return frameOf(v).height(); }
void setHeight(View& v, double h) { withFrame(v, [h](Rect& r) { r.size.height = h; }); }
Point origin(const View& v) { return frameOf(v).origin; }
void setOrigin(View& v, Point p) { withFrame(v, [p](Rect& r) { r.origin = p; }); }
Size size(const View& v) { return frameOf(v).size; }
void setSize(View& v, Size s) { withFrame(v, [s](Rect& r) { r.size = s; }); }

void removeAllSubviews(View& v) {
  // Walks a copy of the list, because each removal changes the parent's own list and would
  // invalidate the iteration.
  for (auto& sub : std::vector<std::shared_ptr<View>>(v.subviews())) sub->removeFromSuperview();
}

int getSubviewIndex(const View& v) {
  View* parent = v.superview();
  if (!parent) return -1;
  const auto& subs = parent->subviews();
  for (size_t i = 0; i < subs.size(); ++i) {
    if (subs[i].get() == &v) return static_cast<int>(i);
  }
  // The same -1 as for a view without a parent, so callers need only one test.
  return -1;
}

void bringToFront(View& v) {
  if (v.superview()) v.superview()->bringSubviewToFront(&v);
}
void sendToBack(View& v) {
  if (v.superview()) v.superview()->sendSubviewToBack(&v);
}

void bringOneLevelUp(View& v) {
  int i = getSubviewIndex(v);
  // The test for a negative index comes first and short-circuits, so superview() is dereferenced
  // only when there is a parent. The front view has no neighbour above and stays.
  if (i < 0 || static_cast<size_t>(i) + 1 >= v.superview()->subviews().size()) return;
  v.superview()->exchangeSubviewAtIndex(static_cast<size_t>(i), static_cast<size_t>(i) + 1);
}

void sendOneLevelDown(View& v) {
  int i = getSubviewIndex(v);
  // Covers both a view without a parent (-1) and one already at the back (0).
  if (i <= 0) return;
  v.superview()->exchangeSubviewAtIndex(static_cast<size_t>(i), static_cast<size_t>(i) - 1);
}

bool isInFront(const View& v) {
  int i = getSubviewIndex(v);
  return i >= 0 && static_cast<size_t>(i) + 1 == v.superview()->subviews().size();
}
bool isAtBack(const View& v) { return getSubviewIndex(v) == 0; }

void swapDepthsWithView(View& v, View& other) {
  int a = getSubviewIndex(v);
  int b = getSubviewIndex(other);
  // An index means something only within one parent's list, so views of different parents are left
  // alone.
  if (a < 0 || b < 0 || v.superview() != other.superview()) return;
  v.superview()->exchangeSubviewAtIndex(static_cast<size_t>(a), static_cast<size_t>(b));
}

void enableDebugBorderWithColor(View& v, Color c) {
  v.borderColor = c;
  v.borderWidth = 2;
}
void enableDebugBorder(View& v) { enableDebugBorderWithColor(v, Color{1, 0.5, 0, 1}); }
void enableDebugBorderWithRandomColor(View& v) {
  // A debugging aid only; any spread of colours will do.
  static std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> byte(0, 255);
  // Dividing by 256 keeps each component below 1, at most 255/256; alpha is fixed at 1 so the
  // border is opaque.
  enableDebugBorderWithColor(v, Color{byte(gen) / 256.0, byte(gen) / 256.0, byte(gen) / 256.0, 1});
}

void setAlphaDuration(View& v, double alpha, double seconds, std::function<void(bool)> completion) {
  std::weak_ptr<View> weak = v.weak_from_this();
  platform::ui::animateWithDuration(
      seconds,
      [weak, alpha] {
        if (auto s = weak.lock()) s->alpha = alpha;
      },
      [completion](bool finished) {
        // Calling an empty std::function throws, so a missing completion is skipped. The view is
        // not checked here: the completion does not depend on it still existing.
        if (completion) completion(finished);
      });
}

void addSubviewWithFadeInDuration(View& parent, std::shared_ptr<View> sub, double seconds) {
  parent.addSubview(sub);
  // Set outside the animation, so that the fade starts from fully transparent whatever alpha the
  // view had before.
  sub->alpha = 0;
  setAlphaDuration(*sub, 1, seconds);
}

void removeFromSuperviewWithFadeOutDuration(View& v, double seconds) {
  std::weak_ptr<View> weak = v.weak_from_this();
  setAlphaDuration(v, 0, seconds, [weak](bool) {
    // Runs whether or not the animation finished. The view keeps the faded alpha, so showing it
    // again needs a new alpha, which addSubviewWithFadeInDuration sets.
    if (auto s = weak.lock()) s->removeFromSuperview();
  });
}

std::optional<Color> colorWithString(const std::string& utf8) {
  // Characters are UTF-16 code units: "#红绿蓝" is 4 of them, not 10 bytes.
  const std::u16string text = platform::ui::toUtf16(utf8);
  // One leading character and six digits are required; the leading character is skipped without
  // being checked.
  if (text.size() < 7) return std::nullopt;
  auto digit = [](char16_t ch) -> int {
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
    // The text is not a colour; the component reads the digit as 0.
    platform::debugLogLine("字符非法!");
    return 0;
  };
  double c[3];
  // Two hex digits make one component: in "#FF8000" the pairs give 255, 128 and 0, so about 1, 0.5
  // and 0.
  for (int i = 0; i < 3; ++i) c[i] = (16 * digit(text[1 + 2 * i]) + digit(text[2 + 2 * i])) / 255.0;
  double alpha = 1;
  if (text.size() > 7) {
    const std::u16string rest = text.substr(7);
    size_t n = 0;
    while (n < rest.size() && rest[n] >= u'0' && rest[n] <= u'9') ++n;
    // Alpha is written in decimal, unlike the colours: "#FF8000128" gives 128/255, about 0.5. Text
    // that does not start with a digit here gives 0, and at most 12 digits are read.
    alpha = n == 0 ? 0 : platform::leadingNumber(platform::ui::toUtf8(rest.substr(0, std::min<size_t>(n, 12))), 0.0) / 255.0;
  }
  return Color{c[0], c[1], c[2], alpha};
}

ImagePtr imageByScalingAndCroppingForSize(const ImagePtr& image, Size target) {
  if (!image || target.width < 1 || target.height < 1) {
    platform::debugLogLine("could not scale image");
    return nullptr;
  }
  Size own = image->size();
  Rect drawn(0, 0, own.width, own.height);
  if (own != target && own.width > 0 && own.height > 0) {
    double fw = target.width / own.width;
    double fh = target.height / own.height;
    // The larger factor fills the target on both axes and lets the other axis overflow. A 200 by
    // 100 image for a 100 by 100 target has factors 0.5 and 1, so it is drawn at 200 by 100 from x
    // = -50, cutting 50 points on each side.
    double s = std::max(fw, fh);
    drawn.size = Size{own.width * s, own.height * s};
    if (fw > fh) drawn.origin.y = (target.height - drawn.size.height) * 0.5;
    if (fw < fh) drawn.origin.x = (target.width - drawn.size.width) * 0.5;
  }
  // The cast drops fractions, so a target 100.9 wide gives a canvas 100 wide.
  platform::ui::Canvas canvas(static_cast<int>(target.width), static_cast<int>(target.height));
  canvas.drawImage(*image, drawn);
  return canvas.image();
}

ImagePtr imageWithColorAndSize(Color c, Size s) { return platform::ui::Image::filled(c, s); }

ImagePtr imageWithImageAndSize(const ImagePtr& image, Size s) {
  platform::ui::Canvas canvas(static_cast<int>(s.width), static_cast<int>(s.height));
  if (image) {
    Size own = image->size();
    // Centred at its own size without scaling: on a width of 100, an image 40 wide starts at 30
    // and one 140 wide at -20. A null image still yields the canvas's picture rather than null.
    canvas.drawImage(*image, Rect((s.width - own.width) / 2, (s.height - own.height) / 2, own.width, own.height));
  }
  return canvas.image();
}

namespace {
// Only ever clears ok, so one flag can collect several reads and their order does not matter.
double number(const nlohmann::json& o, const char* k, bool& ok) {
  auto it = o.find(k);
  if (it == o.end() || !it->is_number()) {
    ok = false;
    return 0;
  }
  return it->get<double>();
}
// The pointer leads into dict and is valid only while that entry stays unchanged.
const nlohmann::json* entry(const nlohmann::json& dict, const std::string& key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(key);
  return it != dict.end() && it->is_object() ? &*it : nullptr;
}
}  // namespace

void setPointForKey(nlohmann::json& dict, Point p, const std::string& key) {
  // Replaces an existing entry. A null dict becomes an object here, while an array or plain value
  // makes the JSON library throw.
  dict[key] = {{"X", p.x}, {"Y", p.y}};
}
void setSizeForKey(nlohmann::json& dict, Size s, const std::string& key) {
  dict[key] = {{"Width", s.width}, {"Height", s.height}};
}
void setRectForKey(nlohmann::json& dict, Rect r, const std::string& key) {
  dict[key] = {{"X", r.minX()}, {"Y", r.minY()}, {"Width", r.width()}, {"Height", r.height()}};
}
Point pointForKey(const nlohmann::json& dict, const std::string& key) {
  const nlohmann::json* e = entry(dict, key);
  if (!e) return {};
  bool ok = true;
  Point p{number(*e, "X", ok), number(*e, "Y", ok)};
  // One missing or non-numeric field voids the whole value: an entry with X = 5 and no Y reads as
  // the default point, not as (5, 0).
  return ok ? p : Point{};
}
Size sizeForKey(const nlohmann::json& dict, const std::string& key) {
  const nlohmann::json* e = entry(dict, key);
  if (!e) return {};
  bool ok = true;
  Size s{number(*e, "Width", ok), number(*e, "Height", ok)};
  return ok ? s : Size{};
}
Rect rectForKey(const nlohmann::json& dict, const std::string& key) {
  const nlohmann::json* e = entry(dict, key);
  if (!e) return {};
  bool ok = true;
  Rect r(number(*e, "X", ok), number(*e, "Y", ok), number(*e, "Width", ok), number(*e, "Height", ok));
  return ok ? r : Rect{};
}

}  // namespace utils
