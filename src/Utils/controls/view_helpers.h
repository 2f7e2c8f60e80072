// Helpers the portal's views lay themselves out and decorate with: frame
// geometry by edge and centre, moves within the stacking order of sibling
// views, debug borders, fades, colours written as text and a few image
// operations (crop-to-fill, a plain colour, an image centred on a canvas).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace utils {

using platform::ui::Color;
using platform::ui::ImagePtr;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;

// Frame geometry in the superview's coordinates; every setter keeps the
// other frame values and uses the value as given.
double left(const View& v);
void setLeft(View& v, double x);
double top(const View& v);
void setTop(View& v, double y);
double right(const View& v);
void setRight(View& v, double right);
double bottom(const View& v);
void setBottom(View& v, double bottom);
double centerX(const View& v);
void setCenterX(View& v, double x);
double centerY(const View& v);
void setCenterY(View& v, double y);
double width(const View& v);
void setWidth(View& v, double w);
double height(const View& v);
void setHeight(View& v, double h);
Point origin(const View& v);
void setOrigin(View& v, Point p);
Size size(const View& v);
void setSize(View& v, Size s);
void removeAllSubviews(View& v);

// Stacking order among siblings; index 0 is the back. A view without a
// superview answers -1 and is left alone.
int getSubviewIndex(const View& v);
void bringToFront(View& v);
void sendToBack(View& v);
void bringOneLevelUp(View& v);
void sendOneLevelDown(View& v);
bool isInFront(const View& v);
bool isAtBack(const View& v);
void swapDepthsWithView(View& v, View& other);

// Debug borders: width 2 in the colour (orange, a random opaque colour).
void enableDebugBorderWithColor(View& v, Color c);
void enableDebugBorder(View& v);
void enableDebugBorderWithRandomColor(View& v);

// Fades: alpha animated to the value, then the completion.
void setAlphaDuration(View& v, double alpha, double seconds,
                      std::function<void(bool)> completion = {});
void addSubviewWithFadeInDuration(View& parent, std::shared_ptr<View> sub, double seconds);
// The pending removal holds the view weakly: a view gone meanwhile is left alone.
void removeFromSuperviewWithFadeOutDuration(View& v, double seconds);

// "#RRGGBB" with an optional decimal alpha (0..255) behind it; nothing for
// text shorter than 7 characters.
std::optional<Color> colorWithString(const std::string& text);

// The image scaled to fill the size and cut at the centre.
ImagePtr imageByScalingAndCroppingForSize(const ImagePtr& image, Size target);
ImagePtr imageWithColorAndSize(Color c, Size s);
// A transparent canvas of the size with the image at its own size in the middle.
ImagePtr imageWithImageAndSize(const ImagePtr& image, Size s);

// Geometry kept in dictionaries (the standard {"X","Y","Width","Height"}
// form); the zero value for a missing or malformed entry.
void setPointForKey(nlohmann::json& dict, Point p, const std::string& key);
void setSizeForKey(nlohmann::json& dict, Size s, const std::string& key);
void setRectForKey(nlohmann::json& dict, Rect r, const std::string& key);
Point pointForKey(const nlohmann::json& dict, const std::string& key);
Size sizeForKey(const nlohmann::json& dict, const std::string& key);
Rect rectForKey(const nlohmann::json& dict, const std::string& key);

}  // namespace utils
