// Bitmap images: decoded from PNG, JPEG or GIF, scaled, cropped, rounded and
// encoded again. Pixels are 8-bit RGBA with straight alpha, row by row. An
// image is immutable once made; operations return new images.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

enum class ImageOrientation { Up = 0, Down = 1, Left = 2, Right = 3 };

class Image {
 public:
  // A transparent image of the pixel size; `scale` pixels per point.
  Image(int pixelWidth, int pixelHeight, double scale = 1);
  Image(int pixelWidth, int pixelHeight, double scale, std::vector<uint8_t> rgba);
  Image(const Image& other);
  Image(Image&& other) noexcept;
  Image& operator=(const Image& other);
  Image& operator=(Image&& other) noexcept;
  ~Image() = default;

  // Nothing for bytes that are no PNG, JPEG or GIF (the first frame).
  static ImagePtr decode(const std::string& bytes, double scale = 1);
  static ImagePtr fromFile(const std::filesystem::path& path);
  // The one rule for named pictures, used everywhere a picture is named:
  // the bundle's image ("<name>@2x.png" or "<name>.png", or the name as
  // given when it has an extension, in the main bundle's resources, where
  // our own artwork ships), else a picture of ours drawn in code for the
  // name (builtInPictureNames), else a placeholder of `size` (40 x 40
  // points when no size is asked) that keeps the name, so that every
  // screen shows and names a picture. Nothing only for an empty name.
  static ImagePtr pictureNamed(const std::string& name, Size size = {});
  static ImagePtr imageNamed(const std::string& name) { return pictureNamed(name); }
  // The image of the name in the bundle only; nothing when it has none.
  static ImagePtr bundleImageNamed(const std::string& name);
  // The names drawn in code (without "@2x" and extension).
  static std::vector<std::string> builtInPictureNames();
  // A size of `points` filled with the colour.
  static ImagePtr filled(Color color, Size points, double scale = 1);

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }
  // In points.
  Size size() const { return Size{width_ / scale_, height_ / scale_}; }
  const std::vector<uint8_t>& rgba() const;
  Color pixelAt(int x, int y) const;

  ImageOrientation orientation = ImageOrientation::Up;
  // Where the image came from (a resource name or file), for diagnostics and
  // the console.
  std::string name;
  // A stand-in for a picture we have no artwork for; it carries the name.
  bool isPlaceholder = false;

  // Resizable images keep their caps and stretch the middle.
  const EdgeInsets& capInsets() const { return cap_insets_; }
  bool isResizable() const { return resizable_; }
  ImagePtr resizableImageWithCapInsets(EdgeInsets insets) const;
  // The older form: left cap and top cap; the stretched middle is 1 point.
  ImagePtr stretchableImage(int leftCapWidth, int topCapHeight) const;

  // Resampled (bilinear) to the size in points at the scale.
  ImagePtr scaledTo(Size points, double scale = 1) const;
  // Turned clockwise by quarter turns.
  ImagePtr rotatedQuarterTurns(int turns) const;
  // The pixels turned as the orientation says, so that the result is up
  // (a copy when it already is).
  ImagePtr uprightImage() const;
  // The pixels of the rectangle (clipped to the image); nothing when empty.
  ImagePtr cropped(Rect pixels) const;
  // Corners cut to quarter ellipses of the radii (in pixels).
  ImagePtr roundedCorners(double radiusX, double radiusY) const;

  // JPEG at quality 0..1 (transparent pixels become black); nothing on error.
  std::optional<std::string> jpegData(double quality) const;
  std::optional<std::string> pngData() const;

 private:
  // The pixels to write into, spread first if the image is still one colour.
  std::vector<uint8_t>& mutablePixels();

  int width_;
  int height_;
  double scale_;
  // A filled image keeps its one colour and spreads it over the pixels only
  // when they are first read: a screen-sized stand-in that is never drawn
  // costs four bytes, not megabytes.
  mutable std::vector<uint8_t> rgba_;
  std::array<uint8_t, 4> solid_{};
  mutable std::atomic<bool> unspread_{false};
  EdgeInsets cap_insets_;
  bool resizable_ = false;
};

// A drawing surface with the pixel size of its result.
class Canvas {
 public:
  Canvas(int pixelWidth, int pixelHeight, double scale = 1);
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }

  // Rectangles in points (multiplied by the scale).
  void fill(Color color);
  void fillRect(Rect r, Color color);
  // Draws the image scaled into the rectangle, blending over what is there.
  void drawImage(const Image& image, Rect r);
  // Takes the drawing as an image.
  ImagePtr image() const;

 private:
  void blend(int x, int y, const uint8_t* src);
  int width_;
  int height_;
  double scale_;
  std::vector<uint8_t> px_;
};

}  // namespace platform::ui
