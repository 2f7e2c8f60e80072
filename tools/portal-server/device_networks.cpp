/*
 * Imitates on loopback a Wi-Fi network with a login portal and an indoor positioning service, for
 * clients under test. The constructor registers the routes, start() binds and runs the HTTP loop
 * on its own thread, and the setters change what later answers contain. Handlers run on the HTTP
 * library's threads, so the switches and the request log are shared with callers under one mutex.
 * Routes log a request before they answer it, which lets a caller check what was asked and how
 * often.
 */
#include "device_networks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <httplib.h>

namespace portalserver {

// mutex guards the request log and the answer settings. port is outside it: start() sets it before
// the serving thread exists.
struct DeviceNetworkServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::condition_variable cv;
  std::vector<DeviceRequest> requests;
  bool captive = false;
  std::string portalMac = "AA-BB-CC-DD-EE-FF";
  std::string position = R"({"status":0,"xpos":1.5,"ypos":2.5,"floor":1})";
  bool hold = false;
  bool redirect = false;
  bool stopping = false;
  std::string mac = "a0:b1:c2:d3:e4:f5";

  void record(const httplib::Request& req) {
    DeviceRequest r;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [k, v] : req.params) r.params.emplace(k, v);
    // Takes the mutex itself, so handlers must call record() before locking; the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(std::move(r));
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

DeviceNetworkServer::DeviceNetworkServer() : impl_(std::make_unique<Impl>()) {
  // Handlers keep this raw pointer. It stays valid because the destructor stops the server and
  // joins its thread before impl_ is released.
  Impl* d = impl_.get();
  auto& s = d->server;
  s.Get("/probe", [d](const httplib::Request& req, httplib::Response& res) {
    d->record(req);
    std::lock_guard<std::mutex> lock(d->mutex);
    // Without captivity the probe gets an ordinary page with status 200; with it, a 302 to the
    // login page at "/".
    if (!d->captive) {
      res.set_content("<html><head><title>百度一下，你就知道</title></head><body>百度</body></html>",
                      "text/html; charset=utf-8");
      return;
    }
    std::string to = d->base() + "/?wlanuserip=10.0.0.8&ssid=venue";
    // An empty portalMac leaves CMAC out of the redirect altogether, rather than sending it
    // without a value.
    if (!d->portalMac.empty()) to += "&CMAC=" + d->portalMac;
    res.status = 302;
    res.set_header("Location", to);
  });
  s.Get("/", [d](const httplib::Request& req, httplib::Response& res) {
    d->record(req);
    res.set_content("<html><head><title>登录</title></head><body>Wi-Fi</body></html>", "text/html; charset=utf-8");
  });
  s.Post("/u/", [d](const httplib::Request& req, httplib::Response& res) {
    d->record(req);
    // CMAC must have a value, while QS need only be present and may be empty.
    const bool ok = req.has_param("CMAC") && !req.get_param_value("CMAC").empty() && req.has_param("QS");
    res.status = 302;
    res.set_header("Location", d->base() + (ok ? "/loginsuccess?user=1" : "/loginfailed"));
  });
  s.Get("/loginsuccess", [d](const httplib::Request& req, httplib::Response& res) {
    d->record(req);
    res.set_content("<html><head><title>登录成功</title></head><body>ok</body></html>", "text/html; charset=utf-8");
  });
  s.Get("/getmac/", [d](const httplib::Request& req, httplib::Response& res) {
    d->record(req);
    std::lock_guard<std::mutex> lock(d->mutex);
    res.set_content(nlohmann::json{{"data", {{"mac", d->mac}}}}.dump(), "application/json");
    // The JSON body stays in place beside the 302. "/elsewhere" has no route here, so following
    // the redirect gives a 404 and no log entry.
    if (d->redirect) {
      res.status = 302;
      res.set_header("Location", d->base() + "/elsewhere");
    }
  });
  s.Get("/position", [d](const httplib::Request& req, httplib::Response& res) {
    d->record(req);
    // The wait releases the mutex, so setters and stop() can proceed meanwhile. The body is read
    // after the wait, so a position set while the answer is held is the one sent.
    std::unique_lock<std::mutex> lock(d->mutex);
    // A held answer waits (at most 10 s) until released or the server stops.
    d->cv.wait_for(lock, std::chrono::seconds(10), [d] { return !d->hold || d->stopping; });
    res.set_content(d->position, "application/json");
    if (d->redirect) {
      res.status = 302;
      res.set_header("Location", d->base() + "/elsewhere");
    }
  });
}

DeviceNetworkServer::~DeviceNetworkServer() { stop(); }

int DeviceNetworkServer::start(int port) {
  Impl* d = impl_.get();
  // A positive port is used as given or fails; zero or less asks for a free one. Either kind of
  // failure ends in a return of 0.
  d->port = port > 0 ? (d->server.bind_to_port("127.0.0.1", port) ? port : 0) : d->server.bind_to_any_port("127.0.0.1");
  if (d->port <= 0) return 0;
  d->thread = std::thread([d] { d->server.listen_after_bind(); });
  // Wait (at most 2 s) for the loop to run, so that stop() always ends it.
  for (int i = 0; i < 2000 && !d->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return d->port;
}

void DeviceNetworkServer::stop() {
  Impl* d = impl_.get();
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    // Set and announced before the server stops, so a held position answer ends now instead of
    // delaying the join for up to ten seconds. It is not cleared again, so holds have no effect
    // after a stop.
    d->stopping = true;
  }
  d->cv.notify_all();
  d->server.stop();
  if (d->thread.joinable()) d->thread.join();
}

int DeviceNetworkServer::port() const { return impl_->port; }
std::string DeviceNetworkServer::baseUrl() const { return impl_->base(); }

void DeviceNetworkServer::setCaptive(bool captive, const std::string& mac) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->captive = captive;
  impl_->portalMac = mac;
}
// The body is sent as given, without being parsed, so it may also be malformed JSON.
void DeviceNetworkServer::setPositionAnswer(const std::string& body) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->position = body;
}
void DeviceNetworkServer::holdPositionAnswers(bool hold) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->hold = hold;
  }
  // Waiting handlers check hold again on waking, so the call releases them when it is false and
  // leaves them waiting when it is true.
  impl_->cv.notify_all();
}
void DeviceNetworkServer::redirectIndoorAnswers(bool redirect) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->redirect = redirect;
}
void DeviceNetworkServer::setMac(const std::string& mac) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->mac = mac;
}
std::vector<DeviceRequest> DeviceNetworkServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}
size_t DeviceNetworkServer::countOf(const std::string& path) const {
  size_t n = 0;
  // Counts on the copy that requests() returns, so the lock is not held during the loop. The path
  // must match exactly, and it carries no query string.
  for (const auto& r : requests()) n += r.path == path;
  return n;
}
// Empties the log only; captivity, holds and the answer settings stay as they are.
void DeviceNetworkServer::clearRecords() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->requests.clear();
}

}  // namespace portalserver
