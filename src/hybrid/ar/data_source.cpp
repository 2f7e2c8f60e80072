/*
 * Loads a source's logo and fills the source with generated sample positions. refreshPositions
 * takes a logo name from the first feed entry, passes it through isFeedLogo and only then to
 * setListLogo, which itself accepts file paths as well. A web logo arrives later through the
 * download's callback, while a bundled picture or a file is set at once. The positions receive a
 * pointer to this source.
 */
#include "hybrid/ar/data_source.h"

#include <cctype>
#include <cstdlib>

#include "platform/console_log.h"
#include "platform/debug_log.h"

namespace hybrid::ar {
namespace {
bool dataSourceTextHas(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

DataSource::DataSource(std::string t, std::string url, bool l) : title(std::move(t)), jsonUrl(std::move(url)), locked(l) {}

bool DataSource::isImageUrl(const std::string& t) {
  return dataSourceTextHas(t, "http") && dataSourceTextHas(t, ".") &&
         (dataSourceTextHas(t, "jpeg") || dataSourceTextHas(t, "png") || dataSourceTextHas(t, "jpg"));
}

bool DataSource::isFeedLogo(const std::string& logo) {
  // Without a colon the whole text becomes the scheme; "logo.png" then has no "://" at that place
  // and is treated as a picture name.
  std::string scheme = logo.substr(0, logo.find(':'));
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  const bool webLink = logo.find("://") == scheme.size() && (scheme == "http" || scheme == "https");
  if (webLink) return isImageUrl(logo);
  return !logo.empty() && logo.find('/') == std::string::npos && platform::ui::Image::bundleImageNamed(logo) != nullptr;
}

void DataSource::setListLogo(const std::string& logo) {
  if (isImageUrl(logo)) {
    logo_download_ = PictureDownload::start(logo, 1, [this](platform::ui::ImagePtr pic) {
      // The download belongs to the source and goes with it: `this` lives.
      if (pic) logo_ = pic;
    });
    return;
  }
  // Dropping a download still under way keeps its late picture from replacing the logo chosen
  // below.
  logo_download_.reset();
  if (auto named = platform::ui::Image::bundleImageNamed(logo)) {
    logo_ = named;
    return;
  }
  logo_ = platform::ui::Image::fromFile(logo);
}

void DataSource::refreshPositions(const std::vector<nlohmann::json>& entries) {
  static const char* const kDataSourceSampleNames[] = {"天安门", "大望路",       "金地中心", "军事博物馆",
                                                       "肯德基", "朝阳体育中心", "万受无疆", "攻德无量"};
  // Each refresh replaces the earlier positions, and the forty samples are made even when the
  // entries are empty.
  positions.clear();
  // A logo that is present or on its way is kept, so repeated refreshes do not fetch it again.
  // After a failed download both tests pass and the next refresh tries once more.
  if (!entries.empty() && !logo_ && !logoDownloading()) {
    const nlohmann::json& first = entries.front();
    if (first.is_object() && first.contains("logo") && first["logo"].is_string()) {
      const std::string logo = first["logo"].get<std::string>();
      // The feed names a web link or one of our pictures, never a file: a
      // bare name that is no picture of ours would be read relative to the
      // working folder.
      if (isFeedLogo(logo)) {
        setListLogo(logo);
      } else {
        platform::debugLog("ar source %s: a feed logo that is neither a web link nor a picture of ours is not loaded",
                           title.c_str());
      }
    }
  }
  for (int i = 0; i < kSamplePositionCount; ++i) {
    const int r1 = std::rand();
    const int r2 = std::rand();
    const float lat = static_cast<float>(kSampleCentreLatitude + 0.01 * (r1 % 10 - 5));
    const float lon = static_cast<float>(kSampleCentreLongitude + 0.01 * (r2 % 10 - 5));
    // C++'s remainder takes the sign of i - 20: -6, -3, 0, 3, 6 in turn.
    const float alt = static_cast<float>(3 * ((i - 20) % 3));
    // The eight names repeat over the forty samples, five times each; sample 8 has the name of
    // sample 0.
    positions.push_back(Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
        kDataSourceSampleNames[i % 8], "sldkjfslkdjflskdjflskdfj", kSampleLink, lat, lon, alt, this));
  }
  platform::Console::log("positions count: " + std::to_string(positions.size()));
}

}  // namespace hybrid::ar
