// StringUtil: the IM's class operations for its file layout, display
// formats, file-service signing, database archives, avatars, resources and
// texts, and small string helpers. It keeps no state of its own; every path
// is built here and asked for again after a change of user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/image_codec.h"

namespace util {
// An opaque RGB colour with components from 0 to 1.
struct Color {
  double red = 1.0;
  double green = 1.0;
  double blue = 1.0;
  double alpha = 1.0;
  bool operator==(const Color&) const = default;
};
}  // namespace util

class StringUtil {
 public:
  StringUtil() = delete;

  // --- file layout (home = the documents folder) ---
  static std::string getHomeDir();
  static std::string getLogFilePath();
  static std::string getFileDir();  // home/<current user id>
  static std::string newLogoPath();
  static std::string newRcvFilePath();
  static std::string newRcvFileTemPath();
  static std::string newChatBackgroudPath();
  static std::string newPomvelPath();
  static std::string newAppIconPathWithAppid(const std::string& appId);
  static std::string getDataDbFilePath();
  static std::string getDownloadorvixUserDbPath();
  static std::string getZipDbFilePath();
  static std::string getUpdateInfoFilePath();
  static void downloadUpdateInfo();
  static std::string getEmpLogoPath(const std::string& empId);
  static std::string getLogoFilePathByAndLogo(const std::string& empId, const std::string& logo);
  static std::string getOfflineLogoFilePathByAndLogo(const std::string& empId,
                                                     const std::string& logo);
  static std::string getBigLogoFilePathByAndLogo(const std::string& empId, const std::string& logo);
  static std::string getMicroLogoFilePathByAndLogo(const std::string& empId,
                                                   const std::string& logo);
  // "<conv_id>.png", or an empty text for an empty conversation id.
  static std::string getDetailMergedGroupLogoName(const std::string& convId);
  static std::string getMergedGroupLogoPathWithName(const std::string& name);
  static void deleteMergedGroupLogoByName(const std::string& name);
  static void deleteUserLogoIfExist(const std::string& empId);
  static bool createFolderForPath(const std::string& path);
  static void deleteFile(const std::string& path);
  static bool isFilePathExist();
  static void transferFileToNewDir();
  static void clearLogFile();

  // --- display formats (times are Unix seconds) ---
  static std::string getDisplayTime_day(const std::string& secondsText);
  static std::string getLastMessageDisplayTime(const std::string& secondsText);
  static std::string getDisplayTimeOfMsgRead(int32_t seconds);
  static std::string getDisplayTime(const std::string& secondsText);
  static std::string getDisplayTime_time(const std::string& secondsText);
  static std::string getSinglePsMsgDate(int32_t seconds);
  static std::string getDisplayFileSize(int64_t bytes);
  static std::string getClientStatusByServerStatus(int serverStatus);
  static int getServerStatusByClientStatus(int clientStatus);
  static std::string getPreferredLanguage();
  static std::string currentTime();
  static int64_t currentMillionSecond();

  // --- file-service signing and digests ---
  static std::string getUploadAddStr(const std::string& fileName);
  static std::string getDownloadAddStr(const std::string& unused);
  static std::string getResumeUploadAddStr();
  static std::string getResumeDownloadAddStr();
  static std::string getMD5Str(const std::string& text);
  static std::optional<std::string> getFileMD5WithPath(const std::string& path);

  // --- database archives ---
  static bool unzipDb();
  static bool zipDb();

  // --- avatars ---
  // Starts a background fetch when the avatar is missing; always false.
  static bool downloadUserLogoAndLogoAndNeedSaveUrl(const std::string& empId,
                                                    const std::string& logo, bool needSaveUrl);
  static void downloadCurUserLogo();
  static void downloadBigUserLogoByEmpIdAndEmpLogo(const std::string& empId,
                                                   const std::string& logo);
  static bool createAndSaveMicroLogoAndEmpIdAndLogo(const util::Image& image,
                                                    const std::string& empId,
                                                    const std::string& logo);
  static bool createAndSaveSmallLogoAndEmpIdAndLogo(const util::Image& bigImage,
                                                    const std::string& empId,
                                                    const std::string& logo);
  static void sendUserlogoChangeNotification(const nlohmann::json& info);
  // Blocks until every avatar fetch started so far has ended (shutdown, tests).
  static void waitForLogoDownloads();

  // --- resources, texts and application facts (images are resource paths) ---
  static std::string getBundle();
  static std::string getResPathAndType(const std::string& name, const std::string& type);
  static std::string getImageByResName(const std::string& fileName);
  static std::string getFileDefaultImage(const std::string& fileName);
  static std::string getFileDefaultImageName(const std::string& fileName);
  static std::string getLocalizableString(const std::string& key);
  static std::string getAppName();
  static std::string getAppVersion();
  static int getRequestTimeout();
  static bool isNetworkOK();
  static void availableMemory();
  static void usedMemory();

  // --- text measures and string helpers ---
  static std::string getStringValue(int32_t value);
  static std::string getStringByCString(const char* text);
  static const char* getCStringByString(const std::string& text);
  static std::string trimString(const std::string& text);
  // Fills each "%@" of a format text with the next argument, in order; the
  // arguments are never read as formats themselves.
  static std::string fillFormat(const std::string& format, const std::vector<std::string>& args);
  static size_t getMsgLen(const std::string& text);
  static size_t lenghtWithString(const std::string& text);
  // The name cut to at most 48 bytes of UTF-8, on a character boundary;
  // nullopt for an empty name.
  static std::optional<std::string> getNewGrpName(const std::string& name);
  static bool isHanzi(int codeUnit);
  static bool isLetter(int codeUnit);
  static bool isNumber(int codeUnit);
  static bool isShengMu(const std::string& text);
  static int getStringType(const std::string& text);
  static bool isEmail(const std::string& text);
  static util::Color colorWithHexString(const std::string& text);
  static void seperateMsgAndImageArray(const std::string& text, std::vector<std::string>& pieces);
  static std::string toBinaryStr(int value);
  static std::string toBinaryStrAndByteCount(int value, int byteCount);
  static std::string getKeyStrOfPicUrl(const std::string& url);
  static std::string getProperFileName(const std::string& fileName);
};
