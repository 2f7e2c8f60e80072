// The networks outside the phone, on loopback: the probe page (open, or
// redirected by a captive portal), the venue's captive portal with its
// gateway login at "/u/" and success page "/loginsuccess", and the indoor
// positioning server ("/getmac/" and "/position"). Every request is
// recorded; the position answer can be held back to test a slow server.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace portalserver {

struct DeviceRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> params;
};

class DeviceNetworkServer {
 public:
  DeviceNetworkServer();
  ~DeviceNetworkServer();
  DeviceNetworkServer(const DeviceNetworkServer&) = delete;
  DeviceNetworkServer& operator=(const DeviceNetworkServer&) = delete;

  // Listens on 127.0.0.1 (0: any free port); the port, or 0 on failure.
  int start(int port = 0);
  void stop();
  int port() const;
  std::string baseUrl() const;

  // Captive: the probe page redirects to the portal page with this MAC in
  // its "CMAC" parameter (empty: a portal address without "CMAC").
  void setCaptive(bool captive, const std::string& mac = "AA-BB-CC-DD-EE-FF");
  // What "/position" answers (JSON text), and whether it answers at all.
  void setPositionAnswer(const std::string& body);
  void holdPositionAnswers(bool hold);
  void setMac(const std::string& mac);
  // "/getmac/" and "/position" answer with a redirection elsewhere, their
  // usual JSON still in the body.
  void redirectIndoorAnswers(bool redirect);

  std::vector<DeviceRequest> requests() const;
  size_t countOf(const std::string& path) const;
  void clearRecords();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace portalserver
