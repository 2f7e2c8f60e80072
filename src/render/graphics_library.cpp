/*
 * Holds the process's single LazyLibrary for graphics, built on first call.
 */
#include "render/graphics_library.h"

namespace render {

const platform::LazyLibrary& graphicsLibraries() {
  static const platform::LazyLibrary libraries("graphics", ORVIX_GRAPHICS_LIBRARIES);
  return libraries;
}

}  // namespace render
