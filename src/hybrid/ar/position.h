// A point of interest with its two companions: the map annotation and the
// augmented-reality item. Its marker picture is named (a resource of the
// application) or linked; a linked one is fetched in the background and
// shows once it has arrived.
#pragma once

#include <memory>
#include <string>

#include "hybrid/ar/picture_download.h"
#include "hybrid/ar/poi_item.h"
#include "platform/ui/image.h"

namespace hybrid::ar {

class DataSource;
class Position;

// The marker's size in points.
inline constexpr double kMarkerPicturePoints = 30;

class MapViewAnnotation {
 public:
  MapViewAnnotation(float latitude, float longitude, const std::shared_ptr<Position>& position);
  // (0, 0) when either value is exactly 0.
  platform::Coordinate2D coordinate() const { return coordinate_; }
  std::string title;
  std::string subTitle;
  std::shared_ptr<Position> position() const { return position_.lock(); }

 private:
  platform::Coordinate2D coordinate_;
  std::weak_ptr<Position> position_;
};

class Position : public std::enable_shared_from_this<Position> {
 public:
  static std::shared_ptr<Position> initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
      std::string title, std::string summary, std::string url, float latitude, float longitude, float altitude,
      DataSource* source);
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;

  const std::string& title() const { return title_; }
  const std::string& summary() const { return summary_; }
  const std::string& url() const { return url_; }
  float latitude() const { return latitude_; }
  float longitude() const { return longitude_; }
  // Metres for its location; the view also reads it as a display tier.
  float altitude() const { return altitude_; }
  DataSource* source = nullptr;  // not owned: the source owns its positions
  const std::shared_ptr<MapViewAnnotation>& mapViewAnnotation() const { return map_view_annotation_; }
  const PoiItemPtr& poiItem() const { return poi_item_; }
  const platform::ui::ImagePtr& image() const { return image_; }

  // A link is fetched in the background (the picture redrawn to 30 x 30
  // points); any other non-empty text names a picture of the application.
  void setMarker(const std::string& marker);
  bool markerDownloading() const { return marker_download_ && !marker_download_->finished(); }
  static bool isImageUrl(const std::string& text);
  // The picture redrawn into the size (points) at the screen's scale, on a
  // transparent ground.
  static platform::ui::ImagePtr imageWithImageScaledToSize(const platform::ui::ImagePtr& image,
                                                           platform::ui::Size size);

 private:
  Position() = default;
  std::string title_, summary_, url_;
  float latitude_ = 0, longitude_ = 0, altitude_ = 0;
  std::shared_ptr<MapViewAnnotation> map_view_annotation_;
  PoiItemPtr poi_item_;
  platform::ui::ImagePtr image_;
  std::unique_ptr<PictureDownload> marker_download_;
};

using PositionPtr = std::shared_ptr<Position>;

}  // namespace hybrid::ar
