// The one shared server configuration: the IM access servers and the file
// service. The user database fills it from "table_server_config".
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

struct ServerConfig {
  std::string primaryServer;
  int32_t primaryPort = 0;
  std::string secondServer;
  int32_t secondPort = 0;
  std::string fileServer;
  int32_t fileServerPort = 0;
  std::string fileServerUrl;

  // The shared record. Readers copy it under shareServerConfigMutex() when
  // another thread may write it.
  static ServerConfig& shareServerConfig();
  static std::mutex& shareServerConfigMutex();

  // Refreshes the shared record from the user database.
  static void initServerConfig();
  // True on mobile data.
  static bool isGPRS();

  // File-service URLs of the shared record, read at the time of the call
  // (server_config_urls.cpp). Keys, tokens and the signing text are
  // appended by the callers.
  static std::string getFileServer();
  static std::string getLogoServer();
  static int32_t getLogoServerPort();
  static std::string getLogoServerUrl();
  static std::string getPicUploadUrl();
  static std::string getPicDownloadUrl();
  static std::string getSmallPicDownloadUrl();
  static std::string getNewPicDownloadUrl();
  static std::string getNewSmallPicDownloadUrl();
  static std::string getAudioFileUploadUrl();
  static std::string getAudioFileDownloadUrl();
  static std::string getLogoFileUploadUrl();
  static std::string getLongMsgUploadUrl();
  static std::string getLongMsgDownloadUrl();
  static std::string getFileUploadTokenUrl();
  static std::string getFileUploadUrl();
  static std::string getFileDownloadUrl();
  static std::string getLogoFileDownloadUrl();
  static std::string getBigLogoFileDownloadUrl();
  // Empty before a login of this process.
  static std::string getLogoUrlByEmpId(const std::string& empId);
  static std::string getBigLogoUrlByEmpId(const std::string& empId);
  static std::string getTormiLogoUploadUrlWithNewTimestamp(int32_t timestamp);
  static std::string getOrgDbDownloadUrl();
  static std::string getOrgUserDbDownloadUrl();
};
