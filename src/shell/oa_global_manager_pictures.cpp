// The global manager's pictures: the start-up advert (its record and
// "adimage") and the home background of day and night, downloaded from the
// addresses the portal's answers name and stored in the caches folder.
#include <filesystem>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/providers/home_providers.h"
#include "Utils/date_helpers.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "shell/app_config.h"
#include "shell/link_policy.h"
#include "shell/oa_global_manager.h"
#include "platform/checked_numbers.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHomeImagePathKey = "UKey_AppHomeImagePath";
constexpr const char* kHaveHomeBackgroundKey = "UKey_IsHaveAppHomeBgImage";
constexpr double kBackgroundExtraHeightPoints = 20;
constexpr double kBackgroundExtraWidthPoints = 40;

// The picture at the URL as JPEG at full quality, or nothing when it could
// not be fetched (no 2xx answer) or is no picture. Every download asks the
// server again: no earlier copy is reused. Only web addresses are fetched,
// since the address comes from a server's answer.
void downloadPictureAsJpeg(const std::string& url, std::function<void(std::optional<std::string>)> done) {
  const std::string scheme = shell::links::schemeOf(url);
  if (scheme != "http" && scheme != "https") {
    platform::Console::log("picture download refused, not a web address: " + url);
    // Answered through the run loop, so that a refusal reaches the caller as a later callback, as
    // a network answer does, and not from within this call.
    platform::RunLoop::main().post([done] { done(std::nullopt); });
    return;
  }
  auto request = std::make_shared<networks::HttpRequest>(url);
  // The handlers receive the request as an argument. Capturing the shared pointer in them would
  // make the request own itself and keep it from being freed.
  request->onFinished = [done](networks::HttpRequest& r) {
    if (r.responseStatusCode < 200 || r.responseStatusCode >= 300) {
      platform::Console::log("picture download failed with HTTP " + std::to_string(r.responseStatusCode));
      done(std::nullopt);
      return;
    }
    // Decoding is the test for a real picture: an error page sent with status 200 gives no image
    // and so ends as nothing.
    platform::ui::ImagePtr image = platform::ui::Image::decode(r.responseBody);
    done(image ? image->jpegData(1.0) : std::nullopt);
  };
  request->onFailed = [done](networks::HttpRequest&) { done(std::nullopt); };
  networks::HttpQueue::shared().start(request);
}

// Empty for a missing row, a missing key or a value that is not text; numbers are not converted.
std::string pictureRowText(const networks::ObjectPtr& row, const char* key) {
  if (!row) return {};
  const nlohmann::json v = row->valueForKey(key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// Text does not count here, not even "1"; booleans and non-zero numbers do.
bool isSet(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return false;
}

bool isDayNow() { return utils::isDayTime(platform::Clock::current().wallMillis()); }

}  // namespace

void OAGlobalManager::loadStartAppAdvertise() {
  if (!appStartAdvertiseProvider) appStartAdvertiseProvider = DataProvider::initWithDelegate<AdvertiseListProvider>(this);
  appStartAdvertiseProvider->setAdvertiseListWithTypeResolution(1, AppConfig::sharedInstance().resolutionString());
  appStartAdvertiseProvider->query();
}

// Stores the record first, then fetches the picture, and sets the advert flag last, so that the
// flag goes on with a picture already in place. A compulsory update is then presented at once if a
// page can be made.
void OAGlobalManager::downLoadImageWhenHaveTheAppStartAdvertise(const networks::ObjectPtr& row) {
  bool written = false;
  bool compulsory = false;
  if (row) {
    // The record, as the other advert readers expect it (a JSON dictionary).
    nlohmann::json record = nlohmann::json::object();
    // Record key on the left, the portal row's key on the right. The left names are the ones
    // shouldShowAdvertise looks up, so "isforceUpdate" must be stored as "isforceupdate".
    const std::pair<const char*, const char*> kFields[] = {
        {"isskip", "isskip"},       {"isforceupdate", "isforceUpdate"}, {"isupdate", "isupdate"},
        {"adurl", "url"},           {"adurltype", "linktype"},          {"starttime", "starttime"},
        {"endtime", "endtime"},
    };
    for (const auto& [recordKey, rowKey] : kFields) {
      nlohmann::json v = row->valueForKey(rowKey);
      // Fields the row lacks are left out, and the reader then takes them as false or 0.
      if (!v.is_null()) record[recordKey] = std::move(v);
    }
    // The version running now, not one from the row. When the client later becomes newer than
    // this, an update advert has done its work and stops showing.
    record["appversion"] = AppConfig::sharedInstance().clientVersion();
    written = platform::writeFileAtomically(platform::Paths::cachesFolder() / "AppStartAdvertise", platform::dumpReplacing(record));
    compulsory = isSet(row->valueForKey("isupdate")) && isSet(row->valueForKey("isforceUpdate"));
  }
  // A null row gives an empty address here. The callback captures two flags and no manager, since
  // the manager may be released before the picture comes.
  downloadPictureAsJpeg(pictureRowText(row, "photourl"), [written, compulsory](std::optional<std::string> jpeg) {
    OAGlobalManager& self = OAGlobalManager::sharedInstance();
    // A failed download or a failed write switches the advert off, even though the new record is
    // already stored.
    if (!jpeg || !platform::writeFileAtomically(platform::Paths::cachesFolder() / "adimage", *jpeg)) {
      self.setIsHaveAppStartAdvertise(false);
      return;
    }
    self.setIsHaveAppStartAdvertise(true);
    // Without a stored record the advert is not presented now, although its picture and flag are
    // in place.
    if (!written) return;
    platform::RunLoop::main().post([compulsory] {
      OAGlobalManager& m = OAGlobalManager::sharedInstance();
      // Checked when the posted task runs, since an advert may have come up or been switched off
      // in between.
      if (!compulsory || m.isShowAdvertise || !m.isHaveAppStartAdvertise() || !m.advertisePageFactory) return;
      platform::ui::Window* window = platform::ui::Application::shared().keyWindow();
      platform::ui::ViewController* root = window ? window->rootViewController() : nullptr;
      if (auto page = m.advertisePageFactory(); page && root) root->presentViewController(page, false);
    });
  });
}

void OAGlobalManager::loadAppHomeBgImage() {
  if (!homeImageDataProvider) homeImageDataProvider = DataProvider::initWithDelegate<HomeImageDataProvider>(this);
  // "1" asks for the day picture and "0" for the night one.
  homeImageDataProvider->setParamWithType(isDayNow() ? "1" : "0");
  homeImageDataProvider->query();
}

void OAGlobalManager::downLoadAppHomeImageWith(const networks::ObjectPtr& row) {
  const std::string url = pictureRowText(row, "imageurl");
  if (url.empty()) return;
  // Fixed before the download, so a day picture that arrives after dark still goes into the day
  // file.
  const std::string name = isDayNow() ? "appHomeBgImageDay" : "appHomeBgImageNight";
  downloadPictureAsJpeg(url, [name](std::optional<std::string> jpeg) {
    OAGlobalManager& self = OAGlobalManager::sharedInstance();
    if (!jpeg) {
      self.setIsHaveAppHomeBgImage(false);
      return;
    }
    const fs::path folder = getBackgroundImageDir();
    std::error_code ec;
    // A folder that could not be made is not reported here; the write below then fails and
    // switches the background off.
    fs::create_directories(folder, ec);
    const fs::path file = folder / name;
    if (!platform::writeFileAtomically(file, *jpeg)) {
      self.setIsHaveAppHomeBgImage(false);
      return;
    }
    platform::Console::log("imagePath = " + file.string());
    self.setNSUserDefaultsValueForKey(file.string(), kHomeImagePathKey);
    platform::NotificationCenter::defaultCenter().post("NN_ChangeAppHomeBgImage");
    self.setIsHaveAppHomeBgImage(true);
  });
}

bool OAGlobalManager::checkHomeBgImageIfLegalWithImagePath(const std::string& path) const {
  const std::string have = platform::UserDefaults::standard().stringForKey(kHaveHomeBackgroundKey);
  // The flag must be set as well; a file left in the folder does not count by itself.
  if (have.empty() || have == "0") return false;
  platform::ui::ImagePtr image = platform::ui::Image::fromFile(path);
  if (!image) return false;
  const platform::ui::Size screen = platform::ui::Screen::size();
  // The match is exact. A screen of 375 by 667 needs a picture of 415 by 687, and one point more
  // or less is refused.
  return image->size().height == screen.height + kBackgroundExtraHeightPoints &&
         image->size().width == screen.width + kBackgroundExtraWidthPoints;
}
