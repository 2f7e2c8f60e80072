/*
 * Asks a positioning server over HTTP where the device is and passes the readings to a delegate. A
 * repeating timer drives updateTimer, which sends a position request when last_has_result_ allows
 * it; the request's callbacks set that flag again, and onLocation turns the JSON answer into a
 * location. The MAC address has its own request, started by the caller. Timers and callbacks hold
 * a bare pointer to the manager, so the destructor must drop them through stopLocTimer.
 */
#include "hybrid/device/indoor_location_manager.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "NetWorks/http/hop_by_hop.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/deployment_settings.h"
#include "platform/json_text.h"

namespace {
platform::Clock::Duration seconds(double s) {
  return std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(s));
}
}  // namespace

IndoorLocationManager::IndoorLocationManager() = default;
IndoorLocationManager::~IndoorLocationManager() { stopLocTimer(); }

std::string IndoorLocationManager::serverBaseUrl() {
  // Trailing slashes are cut below because the callers append paths that begin with one.
  std::string base = platform::DeploymentSettings::current().string("indoor_server_url", "http://192.168.1.100:8080");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void IndoorLocationManager::detach(std::shared_ptr<networks::HttpRequest>& r) {
  if (!r) return;
  // The callbacks go before the cancel, so nothing the cancel sets off can call back into this
  // object.
  r->clearDelegates();
  r->cancel();
  r.reset();
}

void IndoorLocationManager::stopLocTimer() {
  if (update_timer_) update_timer_->invalidate();
  update_timer_.reset();
  detach(mac_rep_);
  // A position request dropped here will never answer: the next start must
  // not wait for it.
  if (loc_rep_) last_has_result_ = true;
  detach(loc_rep_);
}

void IndoorLocationManager::startIndoorLocation() {
  if (update_timer_) update_timer_->invalidate();
  // The mode is read once here, so a later setSimulated takes effect at the next start. The
  // simulated timer hands over the last position as both the new and the previous one.
  if (simulated_) {
    update_timer_ = platform::RunLoop::main().scheduleTimer(seconds(kSimulationSeconds), true, [this] {
      if (delegate_) delegate_->indoorLocationManagerDidUpdate2LocationFromLocation(*this, last_, last_);
    });
    return;
  }
  update_timer_ = platform::RunLoop::main().scheduleTimer(seconds(kPollSeconds), true, [this] { updateTimer(); });
  // Asks at once instead of waiting for the first 5 seconds to pass; nothing is sent while
  // last_has_result_ is false.
  updateTimer();
}

void IndoorLocationManager::updateTimer() {
  if (!last_has_result_) return;  // the previous request is still out
  startNewLocReq();
  last_has_result_ = false;
}

void IndoorLocationManager::startNewLocReq() {
  detach(loc_rep_);
  loc_rep_ = std::make_shared<networks::HttpRequest>(serverBaseUrl() + "/position");
  loc_rep_->tag = kTagLocation;
  networks::answerHopByHop(*loc_rep_);  // a redirection is not followed
  loc_rep_->onFinished = [this](networks::HttpRequest& r) { onLocation(r); };
  loc_rep_->onFailed = [this](networks::HttpRequest& r) {
    last_has_result_ = true;
    if (delegate_) delegate_->indoorLocationManagerDidFailWithError(*this, r.error ? r.error->description : "failed");
  };
  networks::HttpQueue::shared().start(loc_rep_);
}

void IndoorLocationManager::onLocation(networks::HttpRequest& r) {
  last_has_result_ = true;
  if (r.responseStatusCode >= 300 && r.responseStatusCode < 400) return;
  const nlohmann::json a = platform::parseJsonText(r.responseBody);
  if (!a.is_object()) return;
  // Only a numeric status other than 0 is a failure; with a missing or textual status the position
  // is still read.
  if (a.contains("status") && a["status"].is_number() && a["status"].get<double>() != 0) {
    if (delegate_) delegate_->indoorLocationManagerDidFailWithError(*this, std::nullopt);
    return;
  }
  // A number, or a text's leading number as the server may send it; 0 otherwise.
  auto number = [&](const char* key) {
    if (!a.contains(key)) return 0.0;
    const auto& v = a[key];
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return 0.0;
    const std::string& t = v.get_ref<const std::string&>();
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    // An end pointer that has not moved means no number was found: "12.5m" reads as 12.5, "abc" as
    // 0. Infinities and NaN also read as 0.
    return end != t.c_str() && std::isfinite(d) ? d : 0.0;
  };
  IndoorLocation now;
  now.x = number("xpos");
  now.y = number("ypos");
  // A floor beyond what the integer holds reads as 0.
  const double floor = number("floor");
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. The cast drops the fraction: 2.7 gives 2 and -1.5 gives -1.
  now.floor = floor >= INT32_MIN && floor <= INT32_MAX ? static_cast<int32_t>(floor) : 0;
  now.timespan = static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0;
  now.wpid = now.floor;
  const IndoorLocation previous = last_;
  // last_ is replaced after this call, so lastLocation() still gives the previous position while
  // the delegate runs.
  if (delegate_) delegate_->indoorLocationManagerDidUpdate2LocationFromLocation(*this, now, previous);
  last_ = now;
}

void IndoorLocationManager::startNewMacReq() {
  detach(mac_rep_);
  mac_rep_ = std::make_shared<networks::HttpRequest>(serverBaseUrl() + "/getmac/");
  mac_rep_->tag = kTagMac;
  mac_rep_->timeoutSeconds = kMacTimeoutSeconds;
  networks::answerHopByHop(*mac_rep_);
  mac_rep_->onFinished = [this](networks::HttpRequest& r) { onMac(r); };
  mac_rep_->onFailed = [this](networks::HttpRequest& r) {
    last_has_result_ = true;
    if (delegate_) delegate_->indoorLocationManagerDidFailWithError(*this, r.error ? r.error->description : "failed");
  };
  networks::HttpQueue::shared().start(mac_rep_);
}

void IndoorLocationManager::onMac(networks::HttpRequest& r) {
  last_has_result_ = true;
  if (r.responseStatusCode >= 300 && r.responseStatusCode < 400) return;  // not followed, not read
  const nlohmann::json a = platform::parseJsonText(r.responseBody);
  // mac_ keeps its earlier value unless the answer has a text at data.mac. The delegate is not
  // told of a new address; callers read it from mac().
  if (a.is_object() && a.contains("data") && a["data"].is_object() && a["data"].contains("mac") &&
      a["data"]["mac"].is_string()) {
    mac_ = a["data"]["mac"].get<std::string>();
  }
}
