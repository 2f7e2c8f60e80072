/*
 * Holds one process-wide drawing function behind a mutex and calls a copy of it to turn a view
 * into an image.
 */
#include "platform/ui/view_image.h"

#include <mutex>

#include "platform/ui/view.h"

namespace platform::ui {
namespace {

std::mutex& rendererMutex() {
  static std::mutex m;
  return m;
}

ViewImageRenderer& rendererSlot() {
  static ViewImageRenderer renderer;
  return renderer;
}

}  // namespace

void setViewImageRenderer(ViewImageRenderer renderer) {
  std::lock_guard<std::mutex> lock(rendererMutex());
  rendererSlot() = std::move(renderer);
}

ImagePtr renderedImageOfView(const View& view) {
  ViewImageRenderer renderer;
  {
    // Only the copy is made under the lock, so a renderer may itself call setViewImageRenderer
    // without deadlocking.
    std::lock_guard<std::mutex> lock(rendererMutex());
    renderer = rendererSlot();
  }
  if (!renderer) return nullptr;
  const Size s = view.bounds().size;
  if (s.width < 1 || s.height < 1) return nullptr;
  return renderer(view);
}

}  // namespace platform::ui
