/*
 * Builds a marker from a picture above a two-line label, with a clear view covering both, and
 * applies a 3D transform to it in flattened form. The picture view starts hidden, so whoever sets
 * a picture must also show it. setLayerTransform keeps the full transform for layerTransform() and
 * draws with the flat part.
 */
#include "hybrid/ar/marker_view.h"

namespace hybrid::ar {

MarkerView::MarkerView() : View(platform::ui::Rect(0, 0, kWidthPoints, kHeightPoints)) {
  backgroundColor = platform::ui::Color::clear();
  opaque = false;
  // Centred across the marker: (120 - 30) / 2 = 45 points from the left, with the label starting
  // right below at 30.
  markerImageView = std::make_shared<platform::ui::ImageView>(platform::ui::Rect((kWidthPoints - 30) / 2, 0, 30, 30));
  markerImageView->hidden = true;
  titleLabel = std::make_shared<platform::ui::Label>(platform::ui::Rect(0, 30, kWidthPoints, kHeightPoints - 30));
  titleLabel->font = platform::ui::Font::systemFont(11);
  titleLabel->textColor = platform::ui::Color::white();
  titleLabel->backgroundColor = platform::ui::Color::black(0.55);
  titleLabel->textAlignment = platform::ui::TextAlignment::Center;
  titleLabel->numberOfLines = 2;
  titleLabel->cornerRadius = 4;
  titleLabel->clipsToBounds = true;
  viewTouched = std::make_shared<platform::ui::View>(bounds());
  viewTouched->backgroundColor = platform::ui::Color::clear();
  viewTouched->opaque = false;
  addSubview(markerImageView);
  addSubview(titleLabel);
  // Added last so that it lies over the picture and the label.
  addSubview(viewTouched);
}

void MarkerView::setLayerTransform(const platform::ui::Transform3D& t) {
  layer_transform_ = t;
  // Turned about its centre: the flat part without its move.
  platform::ui::AffineTransform flat = t.affinePart();
  flat.tx = flat.ty = 0;
  transform = flat;
}

std::string MarkerView::consoleDescription() const {
  std::string text = titleLabel ? titleLabel->text : std::string();
  // Line breaks in the title become spaces, which keeps the description on one line.
  for (auto& c : text) {
    if (c == '\n') c = ' ';
  }
  return "marker " + text;
}

}  // namespace hybrid::ar
