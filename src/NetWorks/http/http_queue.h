// The shared HTTP queue: a fixed number of worker threads running libcurl
// requests in the order they were started, with one cookie store shared by
// every request (cookies the servers set go back to their own domains), and
// certificate checks always on. Outcomes are delivered on the main run loop.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetWorks/http/http_request.h"

namespace networks {

class HttpQueue {
 public:
  explicit HttpQueue(int width);
  ~HttpQueue();
  HttpQueue(const HttpQueue&) = delete;
  HttpQueue& operator=(const HttpQueue&) = delete;

  static HttpQueue& shared();

  void start(std::shared_ptr<HttpRequest> request);
  // Takes effect for requests picked up afterwards.
  void setMaxConcurrentOperationCount(int width);
  int maxConcurrentOperationCount() const;

  // Trust anchors for https besides the system's (a test CA); empty restores
  // the system store only. The shared queue starts with the file that the
  // deployment setting "portal_ca_file" names (none by default).
  void setCaInfo(const std::string& pemPath);

  // The shared cookie store: puts a cookie ("Set-Cookie" line form), or
  // answers the cookies kept for a host.
  void setCookie(const std::string& domain, const std::string& path, const std::string& name,
                 const std::string& value);
  std::vector<std::string> cookieList();
  // Puts back a cookie in the form cookieList() answers it (a cookie file
  // line), with its host, flags and expiry as they were.
  void addCookieLine(const std::string& line);
  void clearCookies();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace networks
