// The app platform's pictures: each app's icon and summary pictures lie in
// the app's own folder, named by the digest of their URL, and are fetched in
// the background when missing. Also the URL normalising, the web cache hook
// and new app operation records.
#pragma once

#include <string>

#include "platform/ui/image.h"

class APPListModel;
class APPStateRecord;

class APPUtil {
 public:
  static std::string getAPPLogoPathWithURLStrWithAppid(const std::string& url, const std::string& appid);
  static std::string getAppSummaryPicWithURLStrWithAppid(const std::string& url, const std::string& appid);
  // MD5 of the URL text less one trailing "/", as 32 upper-case hex digits.
  static std::string keyForURL(const std::string& url);
  static platform::ui::ImagePtr getAPPLogo(const APPListModel& app);
  static void downloadAPPLogo(const APPListModel& app);
  static platform::ui::ImagePtr getImageWithURLStrWithAppid(const std::string& url, const std::string& appid);
  static void downloadPicWithURLStrWithAppid(const std::string& url, const std::string& appid);
  static void downloadAPPSummaryPics(const APPListModel& app);
  static std::string getStandartUrlStr(const std::string& text);
  static void webCacheWithAPPModel(const APPListModel& app);
  static void loadURL(const std::string&) {}
  static APPStateRecord getNewAPPStateRecordOfApp(const std::string& appid);
  static std::string getSystemCurrentTime();
  static std::string getAPPResPath(const APPListModel& app);
};
