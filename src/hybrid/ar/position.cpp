/*
 * Builds a point together with its map annotation and augmented-reality item, and later gives it a
 * marker picture. The point holds both companions by shared pointers while they refer back weakly,
 * so the three form no ownership cycle. A bundled marker takes effect at once, a linked one when
 * its download hands over a picture.
 */
#include "hybrid/ar/position.h"

#include "platform/debug_log.h"
#include "platform/ui/screen.h"

namespace hybrid::ar {
namespace {
bool positionTextHas(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

MapViewAnnotation::MapViewAnnotation(float latitude, float longitude, const std::shared_ptr<Position>& position)
    : position_(position) {
  if (latitude != 0 && longitude != 0) coordinate_ = {static_cast<double>(latitude), static_cast<double>(longitude)};
}

std::shared_ptr<Position> Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
    std::string title, std::string summary, std::string url, float latitude, float longitude, float altitude,
    DataSource* source) {
  // The constructor is private, so make_shared cannot be used. The shared pointer has to exist
  // before the companions are made, since they take weak references from it.
  std::shared_ptr<Position> p(new Position());
  p->title_ = std::move(title);
  p->summary_ = std::move(summary);
  p->url_ = std::move(url);
  p->latitude_ = latitude;
  p->longitude_ = longitude;
  p->altitude_ = altitude;
  p->source = source;
  p->map_view_annotation_ = std::make_shared<MapViewAnnotation>(latitude, longitude, p);
  // Copied from the members, because the title and summary arguments have been moved from.
  p->map_view_annotation_->title = p->title_;
  p->map_view_annotation_->subTitle = p->summary_;
  p->poi_item_ = PoiItem::initWithLatitudeLongitudeAltitudePosition(latitude, longitude, altitude, p);
  return p;
}

bool Position::isImageUrl(const std::string& t) {
  // The search is case-sensitive and looks anywhere in the text; a link with none of the four
  // marks is taken as a bundled picture's name.
  return positionTextHas(t, "http") && positionTextHas(t, ".") &&
         (positionTextHas(t, "jpeg") || positionTextHas(t, "png") || positionTextHas(t, "jpg") ||
          positionTextHas(t, "_mini"));
}

platform::ui::ImagePtr Position::imageWithImageScaledToSize(const platform::ui::ImagePtr& image,
                                                            platform::ui::Size size) {
  if (!image) return nullptr;
  return image->scaledTo(size, platform::ui::Screen::scale());
}

void Position::setMarker(const std::string& marker) {
  marker_download_.reset();  // a newer marker replaces one still on its way
  // An empty marker cancels a pending download but leaves the current picture.
  if (marker.empty()) return;
  if (!isImageUrl(marker)) {
    image_ = platform::ui::Image::bundleImageNamed(marker);
    return;
  }
  // Fetched in the background: the main thread never waits for a marker.
  std::weak_ptr<Position> self = weak_from_this();
  marker_download_ = PictureDownload::start(marker, platform::ui::Screen::scale(), [self](platform::ui::ImagePtr pic) {
    auto p = self.lock();
    // The point may be gone by now; without a picture the earlier one stays.
    if (!p || !pic) return;
    p->image_ = imageWithImageScaledToSize(pic, {kMarkerPicturePoints, kMarkerPicturePoints});
  });
}

}  // namespace hybrid::ar
