/*
 * Finds, loads and downloads the pictures of platform apps, each stored in its app's own folder
 * under a name derived from its URL. The getters look on disk first; on a miss they start a
 * download and return at once with a default icon or null, so a later call can find the file.
 * Reading and downloading share the same path function, which is what makes a fetched picture turn
 * up again. The rest completes URLs, preloads an app's cache pages and creates dated state
 * records.
 */
#include "Conv/list/app_util.h"

#include <cctype>
#include <filesystem>

#include "Conv/list/channel_pictures.h"
#include "platform/clock.h"
#include "platform/date_format.h"
#include "store/side/side_records.h"
#include "util/StringUtil.h"
#include "util/digest.h"
#include "util/ui/ImageUtil.h"

using namespace platform::ui;

namespace {

constexpr size_t kExtensionMaxChars = 8;
const channel_pictures::LogTexts kLogTexts{"应用图标下载成功保存成功，", "应用图标下载成功保存失败，", "应用图标下载失败"};

// The error code overload keeps a bad path from throwing; an empty path, a folder or a missing
// file gives null, which callers take as not stored yet.
ImagePtr readable(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  return Image::fromFile(path);
}

// The extension of the URL path's last component; "png" when it has none
// or one that could not be a plain extension.
std::string iconExtensionOf(const std::string& url) {
  // The query and fragment go first: a last component "logo.jpg?v=2" gives "jpg".
  std::string path = url.substr(0, url.find_first_of("?#"));
  // Scheme and host are cut off too, or a URL with no path would give the end of its host name,
  // such as "com", as the extension.
  const size_t scheme = path.find("://");
  if (scheme != std::string::npos) {
    const size_t slash = path.find('/', scheme + 3);
    path = slash == std::string::npos ? "" : path.substr(slash);
  }
  const size_t last = path.find_last_of('/');
  const std::string name = last == std::string::npos ? path : path.substr(last + 1);
  const size_t dot = name.find_last_of('.');
  // Covers a name without a dot and one ending in a dot.
  if (dot == std::string::npos || dot + 1 >= name.size()) return "png";
  const std::string ext = name.substr(dot + 1);
  if (ext.size() > kExtensionMaxChars) return "png";
  // Letters and digits only, as the result becomes part of a file name.
  for (char c : ext) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return "png";
  }
  return ext;
}

// The key comes from the whole URL text, so two URLs differing only in their query get separate
// files.
std::string pictureFile(const std::string& url, const std::string& appid) {
  return (std::filesystem::path(StringUtil::newAppIconPathWithAppid(appid)) /
          (APPUtil::keyForURL(url) + "." + iconExtensionOf(url)))
      .string();
}

void fetch(const std::string& text, const std::string& path, util::FetchKind kind) {
  channel_pictures::fetchInto("download_app_logo", kind, channel_pictures::percentEscaped(text), path, text,
                              kLogTexts);
}

}  // namespace

// The MD5 of the URL in upper-case hex. One trailing slash is dropped first, so an address with
// and without it has the same key.
std::string APPUtil::keyForURL(const std::string& url) {
  std::string text = url;
  if (!text.empty() && text.back() == '/') text.pop_back();
  std::string key = util::md5Hex(text);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string APPUtil::getAPPLogoPathWithURLStrWithAppid(const std::string& url, const std::string& appid) {
  return pictureFile(url, appid);
}

std::string APPUtil::getAppSummaryPicWithURLStrWithAppid(const std::string& url, const std::string& appid) {
  return pictureFile(url, appid);
}

// Null only for an app without an icon address, or if the default picture cannot be loaded. The
// address is trimmed here and in downloadAPPLogo alike, so both arrive at the same file.
ImagePtr APPUtil::getAPPLogo(const APPListModel& app) {
  const std::string icon = StringUtil::trimString(app.appicon);
  if (icon.empty()) return nullptr;
  if (auto stored = readable(getAPPLogoPathWithURLStrWithAppid(icon, app.appid))) {
    return UIRoundedRectImage::createRoundedRectImageSize(stored, Size{0, 0});
  }
  auto fallback = Image::pictureNamed("app_default_icon");
  downloadAPPLogo(app);
  return fallback;
}

void APPUtil::downloadAPPLogo(const APPListModel& app) {
  const std::string icon = StringUtil::trimString(app.appicon);
  if (icon.empty()) return;
  const std::string path = getAPPLogoPathWithURLStrWithAppid(icon, app.appid);
  // Checked again because this can be called directly; a stored icon is not fetched twice.
  if (readable(path)) return;
  fetch(icon, path, util::FetchKind::kAppIcon);
}

// Unlike getAPPLogo there is no default picture: null tells the caller that the picture is not
// there yet and has been requested.
ImagePtr APPUtil::getImageWithURLStrWithAppid(const std::string& url, const std::string& appid) {
  if (auto stored = readable(getAppSummaryPicWithURLStrWithAppid(url, appid))) {
    return UIRoundedRectImage::createRoundedRectImageSize(stored, Size{0, 0});
  }
  downloadPicWithURLStrWithAppid(url, appid);
  return nullptr;
}

void APPUtil::downloadPicWithURLStrWithAppid(const std::string& url, const std::string& appid) {
  const std::string path = getAppSummaryPicWithURLStrWithAppid(url, appid);
  if (readable(path)) return;
  fetch(url, path, util::FetchKind::kAppPicture);
}

void APPUtil::downloadAPPSummaryPics(const APPListModel& app) {
  if (!app.apppics) return;
  for (const std::string& pic : *app.apppics) {
    // The file name is derived from the completed URL, so getImageWithURLStrWithAppid must be
    // given that same form to find the picture.
    if (!pic.empty()) downloadPicWithURLStrWithAppid(getStandartUrlStr(pic), app.appid);
  }
}

std::string APPUtil::getStandartUrlStr(const std::string& text) {
  // Searching backwards from position 0 tests the start only: "http" further inside the text does
  // not count.
  return text.rfind("http", 0) == 0 ? text : "http://" + text;
}

void APPUtil::webCacheWithAPPModel(const APPListModel& app) {
  if (!app.cacheurl) return;
  for (const std::string& url : *app.cacheurl) {
    // The scheme is added before escaping, so the loader gets a complete URL.
    if (!url.empty()) loadURL(channel_pictures::percentEscaped(getStandartUrlStr(url)));
  }
}

// Only builds the record; storing it is up to the caller. Its time is a date without hours, so
// records made on one day carry the same optime.
APPStateRecord APPUtil::getNewAPPStateRecordOfApp(const std::string& appid) {
  APPStateRecord record;
  record.appid = appid;
  record.optype = 1;
  record.optime = getSystemCurrentTime();
  return record;
}

std::string APPUtil::getSystemCurrentTime() {
  return platform::formatDate(platform::Clock::current().wallMillis(), "yyyyMMdd");
}

std::string APPUtil::getAPPResPath(const APPListModel& app) { return StringUtil::newAppIconPathWithAppid(app.appid); }
