// File-service request parameters and digests of StringUtil. The shared
// constant comes from the deployment settings and never reaches a log.
#include <cstdio>

#include "platform/clock.h"
#include "platform/deployment_settings.h"
#include "util/StringUtil.h"
#include "util/digest.h"
#include "util/im_services.h"

namespace {

struct Signed {
  std::string user;
  int32_t t;
  std::string guid;
};

// One reading of the server time and the local clock, used both in the
// digest and in the parameters.
Signed readClocks() {
  auto services = util::imServices();
  char guid[32];
  std::snprintf(guid, sizeof guid, "%.0f",
                static_cast<double>(platform::Clock::current().wallMillis()));
  return Signed{services->userId(), services->currentServerTime(), guid};
}

std::string parameters(const char* userKey, const char* lead, const Signed& s,
                       const std::string& mdkey) {
  return std::string(lead) + userKey + "=" + s.user + "&t=" + std::to_string(s.t) +
         "&guid=" + s.guid + "&mdkey=" + mdkey;
}

std::string signedText(const Signed& s) {
  return s.user + std::to_string(s.t) + s.guid +
         platform::DeploymentSettings::current().fileServiceConstant;
}

}  // namespace

std::string StringUtil::getUploadAddStr(const std::string& fileName) {
  const Signed s = readClocks();
  return parameters("uid", "?", s, getMD5Str(fileName + signedText(s)));
}

std::string StringUtil::getDownloadAddStr(const std::string&) {
  const Signed s = readClocks();
  return parameters("uid", "&", s, getMD5Str(signedText(s)));
}

std::string StringUtil::getResumeUploadAddStr() {
  const Signed s = readClocks();
  return parameters("userid", "&", s, getMD5Str(signedText(s)));
}

std::string StringUtil::getResumeDownloadAddStr() {
  const Signed s = readClocks();
  return parameters("userid", "&", s, getMD5Str(signedText(s)));
}

std::string StringUtil::getMD5Str(const std::string& text) {
  // The digest covers the text up to its first zero byte, as C text does.
  return util::md5Hex(std::string_view(text.c_str()));
}

std::optional<std::string> StringUtil::getFileMD5WithPath(const std::string& path) {
  return util::fileMd5Hex(path);
}
