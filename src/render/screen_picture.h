// Pictures of the screen: the key window's view tree drawn as a person
// would see it (backgrounds, borders, rounded corners, images with their
// caps, text on the lines the text measurer laid out, bars, the keyboard,
// alerts, sheets and the edit menu on top), clipped like the screen, and
// written as a PNG. Pictures are for looking at; nothing here is meant to
// be compared pixel by pixel.
#pragma once

#include <filesystem>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace platform::ui {
class View;
class Window;
}

namespace render {

struct PictureOptions {
  // Pixels per point; the device's own scale by default.
  double scale = platform::ui::Screen::kScale;
  // The status bar (time and battery) over the top 20 points.
  bool statusBar = true;
};

// The window as an image of its size times the scale. Lays the window out
// first, as the screen does before it draws.
platform::ui::ImagePtr drawWindow(platform::ui::Window& window, const PictureOptions& options = {});

// Draws the window and writes it as a PNG. False with the reason in
// `error` when the file cannot be written.
bool writeWindowPicture(platform::ui::Window& window, const std::filesystem::path& path,
                        std::string* error, const PictureOptions& options = {});

// One view and its subtree as an image of its bounds at the scale, its
// top-left corner at the image's; nullptr for an empty view.
platform::ui::ImagePtr drawViewImage(const platform::ui::View& view, double scale = 1);

// Installs drawViewImage as the platform's drawing of views into images
// (platform::ui::renderedImageOfView).
void installViewImageRenderer();

// Installs the pango text measurer for the whole process, so that the
// layer lays text out with the widths of the font the pictures use. False
// (and nothing installed) when the font is missing.
bool installPangoTextMeasurer();

}  // namespace render
