// A view and its subtree drawn into an image of its bounds, as the screen
// shows it (texts included). The layer keeps no pixels of its own: the
// screen's renderer installs the drawing here; until one is installed
// nothing is drawn and the answer is nullptr.
#pragma once

#include <functional>

#include "platform/ui/image.h"

namespace platform::ui {

class View;

using ViewImageRenderer = std::function<ImagePtr(const View& view)>;

// Installs (or, with an empty function, removes) the drawing.
void setViewImageRenderer(ViewImageRenderer renderer);
// The view drawn at scale 1; nullptr without a renderer or for an empty view.
ImagePtr renderedImageOfView(const View& view);

}  // namespace platform::ui
