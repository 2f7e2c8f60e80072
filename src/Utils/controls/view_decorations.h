// Decorations and motion of the portal's views, beside the geometry helpers:
// rounding by the mask picture or a circular white border, the tilt effect
// (motion effects in a group the caller attaches), frame animations,
// adding and removing views under a platform transition, the image view's
// fade to a new picture, image operations (cut, stretch, upright), a picture
// of a view, and views made from interface files by name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_transition.h"

namespace utils {

using platform::ui::Color;
using platform::ui::ImagePtr;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;

// Rounding. YES masks the view's layer with the picture "img_mask" over
// its bounds as they are now (the mask does not follow later size
// changes), so the view shows only where the picture is opaque; NO takes
// the mask off.
using LayerMask = platform::ui::LayerMask;
void setIsRounded(View& v, bool rounded);
bool isRounded(const View& v);
std::optional<LayerMask> layerMask(const View& v);
// Rounds the view and sets the border; a width above 0 then makes it a
// circle with a white border of 0.044 of its smaller side.
void setRoundBorderWidthBorderColor(View& v, double width, Color color);

// The tilt effect: interpolating motion effects on "center.x" (horizontal
// tilt) and "center.y" (vertical tilt) in a group attached to the view; the
// view layer moves the view with the device's tilt.
using MotionEffect = platform::ui::MotionEffect;
using MotionEffectGroup = platform::ui::MotionEffectGroup;
using MotionEffectGroupPtr = platform::ui::MotionEffectGroupPtr;
void setEffectGroup(View& v, MotionEffectGroupPtr group);
MotionEffectGroupPtr effectGroup(const View& v);
// Only with both amounts at least 0 and a group attached: the group is
// emptied, taken off the view, given the two effects (x first) and added
// again.
void addXAxisWithValueYAxisWithValue(View& v, float x, float y);
void removeSelfMotionEffect(View& v);
// The groups added to the view, in order.
std::vector<MotionEffectGroupPtr> motionEffects(const View& v);

// Animations of a view's frame, and of adding and removing a view under a
// platform transition (flip from left or right, curl up or down).
void setFrameDuration(View& v, Rect frame, double seconds);
void addSubviewWithTransitionDuration(View& parent, std::shared_ptr<View> sub, unsigned transition, double seconds);
void removeWithTransitionDuration(View& v, unsigned transition, double seconds);

// The image view fades to the new picture: a fade of 0.35 s with ease-out
// timing, the new image, and the same fade again with ease-in timing.
constexpr double kEaseOutAndInFadeSeconds = 0.35;
void imageViewEaseOutAndInAnimationWithEaseInImage(platform::ui::ImageView& view, ImagePtr image);

// Image operations; every result has scale 1.
ImagePtr normalizeSize(const ImagePtr& image);  // the image itself
ImagePtr setDPI(const ImagePtr& image, int dpi);  // the image itself
// The part of the bitmap inside the rectangle (in bitmap pixels).
ImagePtr imageWithImageAndRect(const ImagePtr& image, Rect pixels);
// The image stretched into a new image of the size.
ImagePtr originImageScaleToSize(const ImagePtr& image, Size size);
// The bitmap redrawn upright for its orientation (0 up, 1 down, 2 left,
// 3 right, 4 to 7 the same mirrored); std::invalid_argument "Invalid image
// orientation" for any other.
ImagePtr rotateWithimageOrientation(const ImagePtr& image, int orientation);

// A picture of the view at its bounds size, scale 1: the background colours
// and pictures of the view and of its visible subviews, back to front.
ImagePtr imageFromView(const View& v);

// Views from interface files: an interface file is a named maker of its
// top-level objects, given the file's owner.
class XibViewUtils {
 public:
  using Maker = std::function<std::vector<std::shared_ptr<View>>(const void* owner)>;
  static void registerXib(const std::string& name, Maker maker);
  static void unregisterXib(const std::string& name);
  // The first top-level object, or nothing (no such file, or none in it).
  static std::shared_ptr<View> loadViewFromXibNamedWithFileOwner(const std::string& name, const void* owner);
  // The same with the class itself (its type_info) as the owner.
  template <typename Owner>
  static std::shared_ptr<View> loadViewFromXibNamed(const std::string& name) {
    return loadViewFromXibNamedWithFileOwner(name, &typeid(Owner));
  }
};

// The base of views laid out in an interface file named after their class.
// Each view class names its file with `static constexpr const char* kXibName`
// (its class name).
template <typename Self>
class XibView : public View {
 public:
  using View::View;
  // The first top-level view of the class's interface file, the class as its
  // owner; nothing when the file is missing, empty, or starts with a view of
  // another class.
  static std::shared_ptr<Self> loadFromXib() {
    return std::dynamic_pointer_cast<Self>(XibViewUtils::loadViewFromXibNamed<Self>(Self::kXibName));
  }
};

}  // namespace utils
