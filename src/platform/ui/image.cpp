/*
 * Holds RGBA pixels and derives new bitmaps from them, leaving the source image as it was. A
 * filled image starts as one colour and an empty buffer; rgba() spreads the colour on first read,
 * under a lock shared by all images, and the atomic unspread_ tells readers which of the two
 * states holds. Turning, cropping and rounding work on the pixels directly, while scaledTo goes
 * through Canvas, which samples the source bilinearly, blends into its own buffer and hands out a
 * copy as an image. Image sizes and Canvas rectangles are in points and become pixels through the
 * scale; cropping and corner radii are in pixels.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/bundle.h"

namespace platform::ui {

// Negative sizes become 0 and a scale that is not positive becomes 1, so size() never divides by
// zero. The buffer is sized from the corrected members, which works because they are declared
// before rgba_.
Image::Image(int w, int h, double scale)
    : width_(std::max(0, w)), height_(std::max(0, h)), scale_(scale > 0 ? scale : 1),
      rgba_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Image::Image(int w, int h, double scale, std::vector<uint8_t> rgba)
    : width_(std::max(0, w)), height_(std::max(0, h)), scale_(scale > 0 ? scale : 1) {
  // Pixels of another size leave the image transparent.
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  if (rgba.size() == bytes) {
    rgba_ = std::move(rgba);
  } else {
    rgba_.assign(bytes, 0);
  }
}

namespace {
// Spreading a filled image's colour and copying one that may be spreading
// meanwhile on another thread take this lock; the pixels never change after.
std::mutex& spreadMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

// A copy of an unspread image stays unspread: it takes the single colour and the empty buffer, and
// spreads on its own when read.
Image::Image(const Image& other)
    : orientation(other.orientation), name(other.name), isPlaceholder(other.isPlaceholder),
      width_(other.width_), height_(other.height_), scale_(other.scale_), solid_(other.solid_),
      cap_insets_(other.cap_insets_), resizable_(other.resizable_) {
  // Once the flag reads false the pixels are final and can be copied without the lock. While it
  // reads true, another thread may be resizing the buffer inside rgba(), so buffer and flag are
  // copied together under the lock, where a relaxed load is enough.
  if (other.unspread_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(spreadMutex());
    rgba_ = other.rgba_;
    unspread_.store(other.unspread_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  } else {
    rgba_ = other.rgba_;
  }
}

// Written out because std::atomic can be neither copied nor moved. No lock is taken, so no other
// thread may be using the source.
Image::Image(Image&& other) noexcept
    : orientation(other.orientation), name(std::move(other.name)), isPlaceholder(other.isPlaceholder),
      width_(other.width_), height_(other.height_), scale_(other.scale_), rgba_(std::move(other.rgba_)),
      solid_(other.solid_), unspread_(other.unspread_.load()), cap_insets_(other.cap_insets_),
      resizable_(other.resizable_) {}

Image& Image::operator=(const Image& other) {
  // The copy constructor does the locking; its temporary is then moved in.
  if (this != &other) *this = Image(other);
  return *this;
}

Image& Image::operator=(Image&& other) noexcept {
  orientation = other.orientation;
  name = std::move(other.name);
  isPlaceholder = other.isPlaceholder;
  width_ = other.width_;
  height_ = other.height_;
  scale_ = other.scale_;
  rgba_ = std::move(other.rgba_);
  solid_ = other.solid_;
  unspread_.store(other.unspread_.load());
  cap_insets_ = other.cap_insets_;
  resizable_ = other.resizable_;
  return *this;
}

// Double-checked locking: the acquire load keeps the usual path free of the lock, and the second
// check under it stops a thread that waited from spreading again.
const std::vector<uint8_t>& Image::rgba() const {
  if (unspread_.load(std::memory_order_acquire)) [[unlikely]] {
    std::lock_guard<std::mutex> lock(spreadMutex());
    if (unspread_.load(std::memory_order_relaxed)) {
      rgba_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
      for (size_t i = 0; i < rgba_.size(); i += 4) std::copy(solid_.begin(), solid_.end(), &rgba_[i]);
      // Stored last, with release, so that a thread that sees false also sees the finished pixels.
      unspread_.store(false, std::memory_order_release);
    }
  }
  return rgba_;
}

std::vector<uint8_t>& Image::mutablePixels() {
  // Called for its effect: a later spread would overwrite whatever had been written to the buffer.
  rgba();
  return rgba_;
}

ImagePtr Image::fromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string stem = path.stem().string();
  double scale = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2 : 1;
  auto decoded = decode(bytes.str(), scale);
  if (!decoded) return nullptr;
  auto img = std::const_pointer_cast<Image>(decoded);  // a new image, shared with no one yet
  img->name = path.filename().string();
  return img;
}

ImagePtr Image::bundleImageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& bundle = Bundle::main();
  std::filesystem::path given(name);
  std::vector<std::filesystem::path> candidates;
  if (given.has_extension()) {
    // The extension is read first because replace_extension() below strips it from the path in
    // place.
    std::string ext = given.extension().string().substr(1);
    std::string stem = given.replace_extension().string();
    candidates = {bundle.pathForResource(stem + "@2x", ext), bundle.pathForResource(stem, ext)};
  } else {
    candidates = {bundle.pathForResource(name + "@2x", "png"), bundle.pathForResource(name, "png")};
  }
  // The double-resolution file comes first and wins when both exist. A candidate that is missing
  // or does not decode falls through to the next.
  for (const auto& path : candidates) {
    if (path.empty()) continue;
    if (auto img = fromFile(path)) {
      auto named = std::const_pointer_cast<Image>(img);  // as above
      // Replaces the file name set by fromFile, so the image carries the name asked for, without
      // an added "@2x".
      named->name = name;
      return named;
    }
  }
  return nullptr;
}

// Sizes are cut down to whole pixels: 10.5 points at scale 1 give 10. Nothing is returned when
// either side comes to less than one pixel.
ImagePtr Image::filled(Color c, Size points, double scale) {
  int w = static_cast<int>(points.width * scale);
  int h = static_cast<int>(points.height * scale);
  if (w <= 0 || h <= 0) return nullptr;
  // Made at 0 x 0 so that no pixels are allocated; the real size is set afterwards. At 80 x 80
  // pixels this puts off 25600 bytes until rgba() is called.
  auto img = std::make_shared<Image>(0, 0, scale);
  auto clamp8 = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  img->width_ = w;
  img->height_ = h;
  img->solid_ = {clamp8(c.red), clamp8(c.green), clamp8(c.blue), clamp8(c.alpha)};
  img->unspread_.store(true, std::memory_order_release);
  return img;
}

// Coordinates are pixels, and those outside the image give the clear colour. An unspread image
// answers from its one colour without being spread.
Color Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  const uint8_t* p = unspread_.load(std::memory_order_acquire)
                         ? solid_.data()
                         : &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

ImagePtr Image::resizableImageWithCapInsets(EdgeInsets insets) const {
  auto img = std::make_shared<Image>(*this);
  img->cap_insets_ = insets;
  img->resizable_ = true;
  return img;
}

// The far inset is what remains after the cap and one point: 21 points wide with a left cap of 10
// gives a right inset of 10. A cap of 0 makes both insets of that axis 0, so the whole axis
// stretches.
ImagePtr Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
  Size s = size();
  EdgeInsets in{static_cast<double>(topCapHeight), static_cast<double>(leftCapWidth),
                topCapHeight > 0 ? s.height - topCapHeight - 1 : 0,
                leftCapWidth > 0 ? s.width - leftCapWidth - 1 : 0};
  return resizableImageWithCapInsets(in);
}

namespace {

// Bilinear sample of straight-alpha pixels, weighting colour by alpha.
void sample(const Image& img, double fx, double fy, uint8_t out[4]) {
  int w = img.pixelWidth(), h = img.pixelHeight();
  fx = std::clamp(fx, 0.0, static_cast<double>(w - 1));
  fy = std::clamp(fy, 0.0, static_cast<double>(h - 1));
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  double ax = fx - x0, ay = fy - y0;
  const auto& px = img.rgba();
  double acc[4] = {0, 0, 0, 0};
  auto add = [&](int x, int y, double wgt) {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    double a = p[3] * wgt;
    acc[0] += p[0] * a;
    acc[1] += p[1] * a;
    acc[2] += p[2] * a;
    acc[3] += a;
  };
  add(x0, y0, (1 - ax) * (1 - ay));
  add(x1, y0, ax * (1 - ay));
  add(x0, y1, (1 - ax) * ay);
  add(x1, y1, ax * ay);
  for (int i = 0; i < 3; ++i) {
    out[i] = acc[3] > 0 ? static_cast<uint8_t>(std::lround(std::clamp(acc[i] / acc[3], 0.0, 255.0))) : 0;
  }
  out[3] = static_cast<uint8_t>(std::lround(std::clamp(acc[3], 0.0, 255.0)));
}

}  // namespace

// The canvas starts transparent, so blending onto it keeps the sampled values. The result is a new
// image without the name, orientation or cap insets of this one.
ImagePtr Image::scaledTo(Size points, double scale) const {
  int w = static_cast<int>(points.width * scale);
  int h = static_cast<int>(points.height * scale);
  if (w <= 0 || h <= 0 || width_ <= 0 || height_ <= 0) return nullptr;
  Canvas canvas(w, h, scale);
  canvas.drawImage(*this, Rect(0, 0, points.width, points.height));
  return canvas.image();
}

ImagePtr Image::uprightImage() const {
  int turns = 0;
  switch (orientation) {
    case ImageOrientation::Down: turns = 2; break;
    case ImageOrientation::Left: turns = 3; break;
    case ImageOrientation::Right: turns = 1; break;
    default: break;
  }
  // Zero turns still make a new image, so changing its orientation does not touch this one.
  auto img = std::const_pointer_cast<Image>(rotatedQuarterTurns(turns));
  img->orientation = ImageOrientation::Up;
  return img;
}

ImagePtr Image::rotatedQuarterTurns(int turns) const {
  // Brings negative counts into 0..3 as well: -1 becomes 3, a quarter turn counterclockwise.
  turns = ((turns % 4) + 4) % 4;
  bool swap = turns % 2 == 1;
  auto img = std::make_shared<Image>(swap ? height_ : width_, swap ? width_ : height_, scale_);
  img->name = name;
  const std::vector<uint8_t>& pixels = rgba();
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      int nx = x, ny = y;
      // In an image 3 wide and 2 high, the top left pixel (0, 0) goes to (1, 0), the top right of
      // the 2 x 3 result.
      if (turns == 1) { nx = height_ - 1 - y; ny = x; }
      if (turns == 2) { nx = width_ - 1 - x; ny = height_ - 1 - y; }
      if (turns == 3) { nx = y; ny = width_ - 1 - x; }
      std::copy_n(&pixels[(static_cast<size_t>(y) * width_ + x) * 4], 4,
                  &img->rgba_[(static_cast<size_t>(ny) * img->width_ + nx) * 4]);
    }
  }
  return img;
}

// Both edges are rounded down, so a span from 1.5 to 3.9 takes pixels 1 and 2. The clamping keeps
// the row copies inside the source.
ImagePtr Image::cropped(Rect r) const {
  int x0 = std::max(0, static_cast<int>(std::floor(r.minX())));
  int y0 = std::max(0, static_cast<int>(std::floor(r.minY())));
  int x1 = std::min(width_, static_cast<int>(std::floor(r.maxX())));
  int y1 = std::min(height_, static_cast<int>(std::floor(r.maxY())));
  if (x1 <= x0 || y1 <= y0) return nullptr;
  auto img = std::make_shared<Image>(x1 - x0, y1 - y0, scale_);
  const std::vector<uint8_t>& pixels = rgba();
  for (int y = y0; y < y1; ++y) {
    std::copy_n(&pixels[(static_cast<size_t>(y) * width_ + x0) * 4], (x1 - x0) * 4,
                &img->rgba_[static_cast<size_t>(y - y0) * img->width_ * 4]);
  }
  return img;
}

ImagePtr Image::roundedCorners(double rx, double ry) const {
  if (width_ <= 0 || height_ <= 0) return nullptr;
  auto img = std::make_shared<Image>(*this);
  // Radii stop at half the size, where opposite corners meet.
  rx = std::min(rx, width_ / 2.0);
  ry = std::min(ry, height_ / 2.0);
  if (rx <= 0 || ry <= 0) return img;
  std::vector<uint8_t>& out = img->mutablePixels();
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // Pixel centre against the corner ellipse it lies in, if any.
      double cx = x + 0.5, cy = y + 0.5;
      // The nearest point of the span between the corner centres; it differs from the pixel centre
      // only inside a corner band.
      double ex = cx < rx ? rx : (cx > width_ - rx ? width_ - rx : cx);
      double ey = cy < ry ? ry : (cy > height_ - ry ? height_ - ry : cy);
      // A pixel lies in a corner only when both axes were moved.
      if (ex == cx || ey == cy) continue;
      double dx = (cx - ex) / rx, dy = (cy - ey) / ry;
      // Only alpha is cleared. With radii of 4, pixel (0, 0) gives 0.875² + 0.875² = 1.53 and is
      // cut, while (1, 1) gives 0.78 and stays.
      if (dx * dx + dy * dy > 1) out[(static_cast<size_t>(y) * width_ + x) * 4 + 3] = 0;
    }
  }
  return img;
}

Canvas::Canvas(int w, int h, double scale)
    : width_(std::max(0, w)), height_(std::max(0, h)), scale_(scale > 0 ? scale : 1),
      px_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

// Source over destination in straight alpha, so the mixed colour is divided by the resulting
// alpha. White at alpha 128 over opaque black gives grey 128 at alpha 255. There is no bounds
// check; callers clip x and y first.
void Canvas::blend(int x, int y, const uint8_t* s) {
  uint8_t* d = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
  double sa = s[3] / 255.0, da = d[3] / 255.0;
  double oa = sa + da * (1 - sa);
  for (int i = 0; i < 3; ++i) {
    double c = oa > 0 ? (s[i] * sa + d[i] * da * (1 - sa)) / oa : 0;
    d[i] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 255.0)));
  }
  d[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

void Canvas::fill(Color c) { fillRect(Rect(0, 0, width_ / scale_, height_ / scale_), c); }

void Canvas::fillRect(Rect r, Color c) {
  auto to8 = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  uint8_t px[4] = {to8(c.red), to8(c.green), to8(c.blue), to8(c.alpha)};
  // Edges are rounded to the nearest pixel, so rectangles that share an edge neither overlap nor
  // leave a gap. At scale 2, 0.4 to 1.2 points covers only column 1.
  int x0 = std::max(0, static_cast<int>(std::lround(r.minX() * scale_)));
  int y0 = std::max(0, static_cast<int>(std::lround(r.minY() * scale_)));
  int x1 = std::min(width_, static_cast<int>(std::lround(r.maxX() * scale_)));
  int y1 = std::min(height_, static_cast<int>(std::lround(r.maxY() * scale_)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) blend(x, y, px);
}

void Canvas::drawImage(const Image& img, Rect r) {
  if (img.pixelWidth() <= 0 || img.pixelHeight() <= 0 || r.isEmpty()) return;
  double dx0 = r.minX() * scale_, dy0 = r.minY() * scale_;
  double dw = r.width() * scale_, dh = r.height() * scale_;
  int x0 = std::max(0, static_cast<int>(std::lround(dx0)));
  int y0 = std::max(0, static_cast<int>(std::lround(dy0)));
  int x1 = std::min(width_, static_cast<int>(std::lround(dx0 + dw)));
  int y1 = std::min(height_, static_cast<int>(std::lround(dy0 + dh)));
  double sx = img.pixelWidth() / dw, sy = img.pixelHeight() / dh;
  uint8_t px[4];
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Maps pixel centres to pixel centres. Two pixels drawn across four put x = 1 at 0.25, three
      // parts of the first pixel and one of the second; at equal size and a whole-pixel origin the
      // pixels are taken exactly.
      sample(img, (x + 0.5 - dx0) * sx - 0.5, (y + 0.5 - dy0) * sy - 0.5, px);
      blend(x, y, px);
    }
  }
}

// The pixels are copied, so drawing may go on without changing the image already taken.
ImagePtr Canvas::image() const { return std::make_shared<Image>(width_, height_, scale_, px_); }

}  // namespace platform::ui
