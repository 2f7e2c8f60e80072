/*
 * Holds the shared server record and its mutex, both built on first use.
 */
#include "store/records/server_config.h"

ServerConfig& ServerConfig::shareServerConfig() {
  static ServerConfig shared;
  return shared;
}

std::mutex& ServerConfig::shareServerConfigMutex() {
  static std::mutex m;
  return m;
}
