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
};
