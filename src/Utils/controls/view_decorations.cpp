/*
 * Changes how views look and move, and makes new images from bitmaps and views. The rounded flag
 * and motion group of a view sit in a map keyed by its address, where a weak owner tells a living
 * view from a reused address. Setters create an entry through decorationsOf, while getters go
 * through peekDecorations and create none. A motion group has to be attached with setEffectGroup
 * before axis amounts have an effect. Interface files are entries in a registry of makers, which
 * run when a view is loaded.
 */
#include "Utils/controls/view_decorations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/ui/animation.h"
#include "platform/ui/view_image.h"

using platform::ui::Image;

namespace utils {

namespace {

constexpr const char* kRoundMaskPicture = "img_mask";
constexpr double kRoundBorderShare = 0.044;

// The values attached to a view; the mask and the added groups themselves
// live on the view.
struct Decorations {
  std::weak_ptr<View> owner;
  bool rounded = false;
  MotionEffectGroupPtr group;
};

// Storage attached to views: an entry whose view is gone reads as new.
std::map<const View*, Decorations>& decorationStore() {
  static std::map<const View*, Decorations> m;
  return m;
}

// The returned reference stays valid until its entry is erased, which happens only after the view
// is gone, because map insertions do not move other entries.
Decorations& decorationsOf(const View& v) {
  auto& m = decorationStore();
  auto it = m.find(&v);
  if (it != m.end() && !it->second.owner.expired()) return it->second;
  // The sweep runs only when an entry has to be made, so lookups of known views stay cheap. erase
  // returns the next iterator, which keeps the loop valid after a removal.
  for (auto i = m.begin(); i != m.end();) i = i->second.owner.expired() ? m.erase(i) : std::next(i);
  Decorations fresh;
  // v is const, so its weak pointer is to a const View; the cast is needed to store it as owner.
  fresh.owner = std::const_pointer_cast<View>(v.weak_from_this().lock());
  return m.insert_or_assign(&v, fresh).first->second;
}

// Asking about an undecorated view leaves the store as it was. The pointer is null for an expired
// owner too, so callers must test it.
const Decorations* peekDecorations(const View& v) {
  auto it = decorationStore().find(&v);
  if (it == decorationStore().end() || it->second.owner.expired()) return nullptr;
  return &it->second;
}

std::map<std::string, XibViewUtils::Maker>& xibFiles() {
  static std::map<std::string, XibViewUtils::Maker> m;
  return m;
}

// Paints the view before its subviews, so later siblings cover earlier ones. A hidden or fully
// transparent view ends the walk for its whole subtree.
void drawViewTree(platform::ui::Canvas& canvas, const View& v, Rect frameInRoot) {
  if (v.hidden || v.alpha <= 0) return;
  if (v.backgroundColor.alpha > 0) canvas.fillRect(frameInRoot, v.backgroundColor);
  if (const auto* iv = dynamic_cast<const platform::ui::ImageView*>(&v)) {
    if (auto image = iv->currentImage()) canvas.drawImage(*image, frameInRoot);
  }
  for (const auto& sub : v.subviews()) {
    const Rect f = sub->frame();
    const platform::ui::Point o = v.bounds().origin;
    // Subview frames are relative to the parent's bounds origin, which moves when content scrolls.
    // With the parent at (10, 20), a subview at (5, 5) and a bounds origin of (0, 30), it lands at
    // (15, -5).
    drawViewTree(canvas, *sub,
                 Rect(frameInRoot.minX() + f.minX() - o.x, frameInRoot.minY() + f.minY() - o.y, f.width(), f.height()));
  }
}

}  // namespace

void setIsRounded(View& v, bool rounded) {
  Decorations& d = decorationsOf(v);
  d.rounded = rounded;
  if (rounded) {
    v.layerMask = LayerMask{Image::pictureNamed(kRoundMaskPicture, v.bounds().size), v.bounds()};
  } else {
    // Only the mask goes; a corner radius or border set by setRoundBorderWidthBorderColor stays on
    // the view.
    v.layerMask = LayerMask{};
  }
  v.setNeedsDisplay();
}

bool isRounded(const View& v) {
  const Decorations* d = peekDecorations(v);
  return d && d->rounded;
}

// Reads the view itself rather than the store, so it also reports a mask that was set without
// setIsRounded.
std::optional<LayerMask> layerMask(const View& v) {
  if (!v.layerMask) return std::nullopt;
  return v.layerMask;
}

void setRoundBorderWidthBorderColor(View& v, double width, Color color) {
  setIsRounded(v, true);
  v.borderWidth = width;
  v.borderColor = color;
  if (width <= 0) return;
  // The smaller side sets both values: a 60 by 40 view gets a radius of 20 and a border of 1.76.
  const double side = std::min(v.frame().width(), v.frame().height());
  v.cornerRadius = side / 2;
  v.borderWidth = kRoundBorderShare * side;
  v.borderColor = Color::white();
}

// Changes only the stored pointer. A group already added to the view stays there, and
// removeSelfMotionEffect then acts on the new group.
void setEffectGroup(View& v, MotionEffectGroupPtr group) { decorationsOf(v).group = std::move(group); }

MotionEffectGroupPtr effectGroup(const View& v) {
  const Decorations* d = peekDecorations(v);
  return d ? d->group : nullptr;
}

void addXAxisWithValueYAxisWithValue(View& v, float x, float y) {
  // A negative amount leaves the present effects untouched; zero passes and gives an axis without
  // movement.
  if (x < 0 || y < 0) return;
  Decorations& d = decorationsOf(v);
  // The caller attaches the group first; without one there is nothing to fill.
  if (!d.group) return;
  // An amount of 10 gives the range -10 to 10, symmetric around the untilted position.
  MotionEffect horizontal{"center.x", MotionEffect::Axis::Horizontal, -x, x};
  MotionEffect vertical{"center.y", MotionEffect::Axis::Vertical, -y, y};
  d.group->motionEffects.clear();
  v.removeMotionEffect(d.group.get());
  d.group->motionEffects = {horizontal, vertical};
  v.addMotionEffect(d.group);
}

void removeSelfMotionEffect(View& v) {
  const Decorations* d = peekDecorations(v);
  // The group stays in the store, so addXAxisWithValueYAxisWithValue can fill and add it again
  // later.
  if (d && d->group) v.removeMotionEffect(d->group.get());
}

std::vector<MotionEffectGroupPtr> motionEffects(const View& v) { return v.motionEffects(); }

void setFrameDuration(View& v, Rect frame, double seconds) {
  std::weak_ptr<View> weak = v.weak_from_this();
  platform::ui::animateWithDuration(seconds, [weak, frame] {
    if (auto s = weak.lock()) s->setFrame(frame);
  });
}

void addSubviewWithTransitionDuration(View& parent, std::shared_ptr<View> sub, unsigned transition,
                                      double seconds) {
  platform::ui::transitionWithView(parent, seconds, platform::ui::transitionOf(transition),
                                   [&parent, sub] { parent.addSubview(sub); });
}

void removeWithTransitionDuration(View& v, unsigned transition, double seconds) {
  View* parent = v.superview();
  if (!parent) return;
  platform::ui::transitionWithView(*parent, seconds, platform::ui::transitionOf(transition),
                                   [&v, keep = v.weak_from_this().lock()] { v.removeFromSuperview(); });
}

void imageViewEaseOutAndInAnimationWithEaseInImage(platform::ui::ImageView& view, ImagePtr image) {
  using namespace platform::ui;
  const unsigned fade = kAnimationOptionTransitionCrossDissolve;
  transitionWithView(view, kEaseOutAndInFadeSeconds, fade | kAnimationOptionCurveEaseOut,
                     [&view, image] { view.image = image; });
  transitionWithView(view, kEaseOutAndInFadeSeconds, fade | kAnimationOptionCurveEaseIn, [] {});
}

ImagePtr normalizeSize(const ImagePtr& image) { return image; }
ImagePtr setDPI(const ImagePtr& image, int /*dpi*/) { return image; }

ImagePtr imageWithImageAndRect(const ImagePtr& image, Rect pixels) {
  if (!image) return nullptr;
  ImagePtr part = image->cropped(pixels);
  if (!part || part->scale() == 1) return part;
  // Wraps the same pixels at scale 1 without resampling them.
  return std::make_shared<Image>(part->pixelWidth(), part->pixelHeight(), 1, part->rgba());
}

ImagePtr originImageScaleToSize(const ImagePtr& image, Size size) {
  if (!image || size.width < 1 || size.height < 1) return nullptr;
  return image->scaledTo(size, 1);
}

ImagePtr rotateWithimageOrientation(const ImagePtr& image, int orientation) {
  // Checked before the image, so a bad orientation throws even when the image is null.
  if (orientation < 0 || orientation > 7) throw std::invalid_argument("Invalid image orientation");
  if (!image) return nullptr;
  const int w = image->pixelWidth(), h = image->pixelHeight();
  // Quarter turns swap the sides: a 3 by 2 bitmap becomes 2 by 3.
  const bool turned = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  const int outW = turned ? h : w, outH = turned ? w : h;
  // For each pixel of the upright result, the bitmap pixel it shows.
  auto source = [&](int x, int y) -> std::pair<int, int> {
    // Mapping from result to source fills each output pixel exactly once. For orientation 3 with w
    // = 3 and h = 2, result pixel (0, 0) shows (0, 1) and (1, 2) shows (2, 0).
    switch (orientation) {
      case 1: return {w - 1 - x, h - 1 - y};  // down
      case 2: return {w - 1 - y, x};          // left
      case 3: return {y, h - 1 - x};          // right
      case 4: return {w - 1 - x, y};          // up, mirrored
      case 5: return {x, h - 1 - y};          // down, mirrored
      case 6: return {y, x};                  // left, mirrored: the transpose
      case 7: return {w - 1 - y, h - 1 - x};  // right, mirrored: the transverse
      default: return {x, y};                 // up
    }
  };
  const std::vector<uint8_t>& in = image->rgba();
  std::vector<uint8_t> out(static_cast<size_t>(outW) * static_cast<size_t>(outH) * 4);
  for (int y = 0; y < outH; ++y) {
    for (int x = 0; x < outW; ++x) {
      auto [sx, sy] = source(x, y);
      // Rows are packed with four bytes a pixel, so source pixel (2, 1) in a bitmap 3 wide starts
      // at byte (1 * 3 + 2) * 4 = 20. The source row uses w, the target row outW.
      const size_t from = (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4;
      const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(outW) + static_cast<size_t>(x)) * 4;
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(from), 4, out.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return std::make_shared<Image>(outW, outH, 1, std::move(out));
}

ImagePtr imageFromView(const View& v) {
  const Size s = v.bounds().size;
  if (s.width < 1 || s.height < 1) return nullptr;
  // The screen's renderer draws everything, texts included.
  if (ImagePtr drawn = platform::ui::renderedImageOfView(v)) return drawn;
  // Without one: the backgrounds and pictures of the tree.
  platform::ui::Canvas canvas(static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height)));
  // The root is placed at (0, 0) whatever its own frame says, so the picture does not depend on
  // where the view sits in its parent.
  drawViewTree(canvas, v, Rect(0, 0, s.width, s.height));
  return canvas.image();
}

// Registering a name again replaces its maker.
void XibViewUtils::registerXib(const std::string& name, Maker maker) { xibFiles()[name] = std::move(maker); }

void XibViewUtils::unregisterXib(const std::string& name) { xibFiles().erase(name); }

std::shared_ptr<View> XibViewUtils::loadViewFromXibNamedWithFileOwner(const std::string& name, const void* owner) {
  auto it = xibFiles().find(name);
  // A name registered with an empty maker counts as missing, since calling an empty std::function
  // would throw.
  if (it == xibFiles().end() || !it->second) return nullptr;
  std::vector<std::shared_ptr<View>> objects = it->second(owner);
  // Any further top-level objects are released on return unless something else holds them.
  return objects.empty() ? nullptr : objects.front();
}

}  // namespace utils
