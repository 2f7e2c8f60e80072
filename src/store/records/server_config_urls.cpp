// The file service's URLs, built from the shared server record.
#include <cstdlib>
#include <string>

#include "store/orvix_user.h"
#include "store/records/server_config.h"
#include "store/store_env.h"
#include "store/store_log.h"
#include "util/digest.h"
#include "util/im_services.h"

namespace {

// Copies the whole record while holding the mutex; the copy is made before the lock is released,
// so callers build their URLs without holding it.
ServerConfig snapshot() {
  std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
  return ServerConfig::shareServerConfig();
}

// "http://<file server>:<port>"
std::string base(const ServerConfig& c) { return "http://" + c.fileServer + ":" + std::to_string(c.fileServerPort); }

// The base followed by the path prefix and the rest.
std::string withPrefix(const std::string& rest) {
  const ServerConfig c = snapshot();
  return base(c) + c.fileServerUrl + rest;
}

// Leaves out the record's path prefix, so the rest must bring its own leading slash.
std::string withoutPrefix(const std::string& rest) { return base(snapshot()) + rest; }

// Builds a portrait URL for empId as requested by the logged-in user; type 1 is the normal picture
// and 0 the big one. The checksum runs over both ids joined without a separator, own id first:
// "12" and "345" are summed as "12345".
std::string logoUrl(const std::string& empId, int type) {
  const std::string own = store::session().currentUserId();
  if (own.empty()) return {};
  const std::string rc = CRCUtil::getCrc8(own + empId);
  return withPrefix("FilesService/headdown?srcid=" + own + "&type=" + std::to_string(type) + "&rc=" + rc +
                    "&dstid=" + empId);
}

}  // namespace

// Goes through the user database object; the getters below read only the shared record and never
// trigger this load themselves.
void ServerConfig::initServerConfig() { OrvixUser::getDatabase()->getServerConfig(); }

bool ServerConfig::isGPRS() { return util::imServices()->netType() == 1; }

// The logo getters return the same file server fields. Each call takes its own snapshot, so values
// from separate calls may straddle a refresh.
std::string ServerConfig::getFileServer() { return snapshot().fileServer; }
std::string ServerConfig::getLogoServer() { return snapshot().fileServer; }
int32_t ServerConfig::getLogoServerPort() { return snapshot().fileServerPort; }
// Returns only the path prefix, without scheme, host or port.
std::string ServerConfig::getLogoServerUrl() { return snapshot().fileServerUrl; }

std::string ServerConfig::getPicUploadUrl() { return withoutPrefix("/image/upload"); }
std::string ServerConfig::getPicDownloadUrl() { return withoutPrefix("/image/download?type=0&key="); }
std::string ServerConfig::getSmallPicDownloadUrl() { return withoutPrefix("/image/download?type=1&key="); }
// The type numbers differ from those of "/image/download": here 1 is the full picture and 2 the
// small one, there 0 and 1.
std::string ServerConfig::getNewPicDownloadUrl() { return withoutPrefix("/FilesService/download/?type=1&token="); }
std::string ServerConfig::getNewSmallPicDownloadUrl() {
  return withoutPrefix("/FilesService/download/?type=2&token=");
}
std::string ServerConfig::getAudioFileUploadUrl() { return withPrefix("fileupload"); }
std::string ServerConfig::getAudioFileDownloadUrl() { return withPrefix("filedown?key="); }
// Logos and long messages share the audio upload address, so changing that one moves all three.
std::string ServerConfig::getLogoFileUploadUrl() { return getAudioFileUploadUrl(); }
std::string ServerConfig::getLongMsgUploadUrl() { return getAudioFileUploadUrl(); }
std::string ServerConfig::getLongMsgDownloadUrl() { return getAudioFileDownloadUrl(); }
std::string ServerConfig::getFileUploadTokenUrl() { return withPrefix("FilesService/"); }
std::string ServerConfig::getFileUploadUrl() { return withPrefix("FilesService/upload/"); }
std::string ServerConfig::getFileDownloadUrl() { return withPrefix("FilesService/download/"); }
std::string ServerConfig::getLogoFileDownloadUrl() { return withPrefix("album?type=1&key="); }
std::string ServerConfig::getBigLogoFileDownloadUrl() { return withPrefix("album?type=0&key="); }

std::string ServerConfig::getLogoUrlByEmpId(const std::string& empId) { return logoUrl(empId, 1); }
std::string ServerConfig::getBigLogoUrlByEmpId(const std::string& empId) { return logoUrl(empId, 0); }

// The timestamp goes into both the query and the checksum, as the same decimal text after the user
// id. Empty when no user id is set.
std::string ServerConfig::getTormiLogoUploadUrlWithNewTimestamp(int32_t timestamp) {
  const std::string own = store::session().currentUserId();
  if (own.empty()) return {};
  const std::string t = std::to_string(timestamp);
  return withPrefix("FilesService/headupload?userid=" + own + "&t=" + t + "&rc=" + CRCUtil::getCrc8(own + t));
}

std::string ServerConfig::getOrgDbDownloadUrl() {
  const std::string url = withPrefix("download/Orvix_encrypt.zip");
  store::storeLog("-[ServerConfig getOrgDbDownloadUrl],url is " + url);
  return url;
}

std::string ServerConfig::getOrgUserDbDownloadUrl() {
  const std::string url = withPrefix("download/orvix_user.sqlite");
  store::storeLog("-[ServerConfig getOrgUserDbDownloadUrl],url is " + url);
  return url;
}
