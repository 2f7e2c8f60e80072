// Pictures of views: the screen's renderer, or the backgrounds and
// pictures of the tree without one.
#include "Utils/controls/view_snapshot.h"

#include <cmath>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_image.h"

namespace utils {

using platform::ui::Rect;
using platform::ui::Size;

namespace {

void drawViewTree(platform::ui::Canvas& canvas, const View& v, Rect frameInRoot) {
  if (v.hidden || v.alpha <= 0) return;
  if (v.backgroundColor.alpha > 0) canvas.fillRect(frameInRoot, v.backgroundColor);
  if (const auto* iv = dynamic_cast<const platform::ui::ImageView*>(&v)) {
    if (auto image = iv->currentImage()) canvas.drawImage(*image, frameInRoot);
  }
  for (const auto& sub : v.subviews()) {
    const Rect f = sub->frame();
    const platform::ui::Point o = v.bounds().origin;
    drawViewTree(canvas, *sub,
                 Rect(frameInRoot.minX() + f.minX() - o.x, frameInRoot.minY() + f.minY() - o.y, f.width(), f.height()));
  }
}

}  // namespace

ImagePtr imageFromView(const View& v) {
  const Size s = v.bounds().size;
  if (s.width < 1 || s.height < 1) return nullptr;
  // The screen's renderer draws everything, texts included.
  if (ImagePtr drawn = platform::ui::renderedImageOfView(v)) return drawn;
  // Without one: the backgrounds and pictures of the tree.
  platform::ui::Canvas canvas(static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height)));
  drawViewTree(canvas, v, Rect(0, 0, s.width, s.height));
  return canvas.image();
}

}  // namespace utils
