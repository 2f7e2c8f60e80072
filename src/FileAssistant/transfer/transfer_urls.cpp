/*
 * Joins a base address, values passed through escapeValue and a tail from StringUtil into request
 * URLs, and derives local file names. The tail is not escaped, since its own "&" and "=" must go
 * on separating parameters. The part downloadToken cuts from a body also serves as the key in the
 * stored name. No URL is cached, so each one follows the settings at the time of its call.
 */
#include "FileAssistant/transfer/transfer_urls.h"

#include "FileAssistant/transfer/transfer_tunables.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/safe_path.h"

namespace fileassistant {

std::string escapeValue(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Unsigned, because a signed byte above 0x7F would shift to a negative index into hex. The two
  // bytes of "é", C3 A9, become "%C3%A9".
  for (unsigned char c : value) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool isLegacyMode() { return UserDefaults::getMaxSendFileSize() == kLegacyMaxSendFileSize; }

// Without a "_" find returns npos and the whole body is the token; "ab_12_x" gives "ab".
std::string downloadToken(const std::string& body) { return body.substr(0, body.find('_')); }

std::string uploadTokenUrl(const UploadFileModel& m) {
  return ServerConfig::getFileUploadTokenUrl() + "token/?filemd5=" + escapeValue(m.filemd5) +
         "&filename=" + escapeValue(m.filename) + "&filesize=" + std::to_string(m.filesize) +
         "&type=" + std::to_string(m.type) + StringUtil::getResumeUploadAddStr();
}

std::string resumableUploadUrl(const std::string& token, int32_t type) {
  return ServerConfig::getFileUploadUrl() + "?token=" + escapeValue(token) + StringUtil::getResumeUploadAddStr() +
         "&type=" + std::to_string(type);
}

std::string resumableDownloadUrl(const std::string& token) {
  return ServerConfig::getFileDownloadUrl() + "?token=" + escapeValue(token) + "&" +
         StringUtil::getResumeDownloadAddStr();
}

std::string fileCheckUrl(const std::string& token) {
  return ServerConfig::getFileDownloadUrl() + "?token=" + escapeValue(token) + "&act=q" +
         StringUtil::getResumeDownloadAddStr();
}

std::string pictureDownloadUrl(const std::string& body) {
  return ServerConfig::getNewPicDownloadUrl() + escapeValue(body) + StringUtil::getResumeDownloadAddStr();
}

std::string legacyDownloadUrl(const std::string& key) {
  return ServerConfig::getAudioFileDownloadUrl() + escapeValue(key) + StringUtil::getDownloadAddStr(key);
}

std::string legacyUploadUrl(const std::string& uploadUrl, const std::string& uploadName) {
  return uploadUrl + StringUtil::getUploadAddStr(uploadName);
}

std::string storedFileName(const std::string& fileName, const std::string& body) {
  const std::string key = downloadToken(body);
  const std::string name = util::safeFileComponent(fileName);
  const size_t dot = name.rfind('.');
  // The key comes from the message body and is not cleaned yet, so the joined name is cleaned
  // again. The last dot decides the extension: "a.tar.gz" with key "k1" is joined as
  // "a.tar_k1.gz".
  return util::safeFileComponent(dot == std::string::npos
                                     ? name + "_" + key
                                     : name.substr(0, dot) + "_" + key + "." + name.substr(dot + 1));
}

// The same ids give the same name, so a later attempt can find the earlier partial file.
std::string partialFileName(int32_t msgId, int32_t msgType) {
  return std::to_string(msgId) + "_" + std::to_string(msgType) + ".zip";
}

}  // namespace fileassistant
