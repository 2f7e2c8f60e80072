// Polls the indoor-positioning server of the local network every 5 seconds
// for the device's position in a building (x, y, floor) and reports each
// new one with the previous one; one request at a time, so a slow server is
// never asked again before it answers. A simulated mode repeats the last
// position every second without asking. The server's address is the
// setting "indoor_server_url".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/run_loop.h"

namespace networks {
class HttpRequest;
struct RequestError;
}  // namespace networks

struct IndoorLocation {
  double x = 0;
  double y = 0;
  int32_t floor = 0;
  double timespan = 0;
  int32_t wpid = 0;
};

class IndoorLocationManager;

class IndoorLocationDelegate {
 public:
  virtual ~IndoorLocationDelegate() = default;
  virtual void indoorLocationManagerDidUpdate2LocationFromLocation(IndoorLocationManager&, const IndoorLocation&,
                                                                   const IndoorLocation&) {}
  // No error when the server answered with a failure status.
  virtual void indoorLocationManagerDidFailWithError(IndoorLocationManager&, const std::optional<std::string>&) {}
};

class IndoorLocationManager {
 public:
  static constexpr double kPollSeconds = 5;
  static constexpr double kSimulationSeconds = 1;
  static constexpr double kMacTimeoutSeconds = 10;
  enum Tag { kTagMac = 1, kTagLocation = 2 };

  IndoorLocationManager();
  ~IndoorLocationManager();
  IndoorLocationManager(const IndoorLocationManager&) = delete;
  IndoorLocationManager& operator=(const IndoorLocationManager&) = delete;

  static std::string serverBaseUrl();

  bool isSimulated() const { return simulated_; }
  void setSimulated(bool simulated) { simulated_ = simulated; }
  void setDelegate(IndoorLocationDelegate* d) { delegate_ = d; }
  void startIndoorLocation();
  void stopLocTimer();
  void startNewMacReq();
  const IndoorLocation& lastLocation() const { return last_; }
  bool lastHasResult() const { return last_has_result_; }
  const std::string& mac() const { return mac_; }

 private:
  void updateTimer();
  void startNewLocReq();
  void onLocation(networks::HttpRequest& r);
  void onMac(networks::HttpRequest& r);
  void detach(std::shared_ptr<networks::HttpRequest>& r);

  bool simulated_ = false;
  IndoorLocation last_;
  IndoorLocationDelegate* delegate_ = nullptr;  // not owned
  std::shared_ptr<networks::HttpRequest> mac_rep_, loc_rep_;
  std::shared_ptr<platform::Timer> update_timer_;
  bool last_has_result_ = true;
  std::string mac_;
};
