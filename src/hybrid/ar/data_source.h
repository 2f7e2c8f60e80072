// A named source of points of interest with its feed address template and
// its logo. Loaded with the entries of a feed, it fills itself with forty
// sample points around Beijing (the feed's entries are not read beyond the
// first entry's logo).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hybrid/ar/picture_download.h"
#include "hybrid/ar/position.h"

namespace hybrid::ar {

class DataSource {
 public:
  static constexpr int kSamplePositionCount = 40;
  // Where the samples lie: 0.01 degree steps, -0.05 to +0.04, around here.
  static constexpr double kSampleCentreLatitude = 39.9295662;
  static constexpr double kSampleCentreLongitude = 116.4783114;
  static constexpr const char* kSampleLink = "http://www.tormi.com.cn/";

  DataSource(std::string title, std::string jsonUrl, bool locked);
  static std::unique_ptr<DataSource> initTitleJsonUrlLocked(std::string title, std::string jsonUrl, bool locked) {
    return std::make_unique<DataSource>(std::move(title), std::move(jsonUrl), locked);
  }
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  std::string title;
  std::string jsonUrl;
  bool activated = true;
  bool locked = false;
  std::vector<PositionPtr> positions;
  const platform::ui::ImagePtr& logo() const { return logo_; }

  void refreshPositions(const std::vector<nlohmann::json>& entries);
  // A picture link (fetched in the background), else the name of a picture
  // of the application, else a picture file.
  void setListLogo(const std::string& logo);
  bool logoDownloading() const { return logo_download_ && !logo_download_->finished(); }
  static bool isImageUrl(const std::string& text);
  // What a feed may name as its logo: an http or https picture link, or the
  // name of one of the application's own pictures.
  static bool isFeedLogo(const std::string& logo);

 private:
  platform::ui::ImagePtr logo_;
  std::unique_ptr<PictureDownload> logo_download_;
};

}  // namespace hybrid::ar
