// Feeds arbitrary bodies, compressed or not, to the bounded fetches through
// a web server on loopback: curl inflates them and the size-counting writer
// takes them. A fetch gives nothing or a body within its kind's bound, and
// an uncompressed body within the bound comes back as it was sent.
// The first byte picks the answer's coding and the fetch's kind.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz_support.h"
#include "util/http_fetch.h"

namespace {

struct Server {
  httplib::Server http;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::string body;
  std::string coding;  // the Content-Encoding sent, empty for none
};

Server& server() {
  static Server* s = [] {
    auto* made = new Server();  // serves until the process ends
    made->http.Get("/body", [made](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(made->mutex);
      res.set_content(made->body, "application/octet-stream");
      if (!made->coding.empty()) res.set_header("Content-Encoding", made->coding);
    });
    made->port = made->http.bind_to_any_port("127.0.0.1");
    if (made->port <= 0) std::abort();
    made->thread = std::thread([made] { made->http.listen_after_bind(); });
    made->thread.detach();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!made->http.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    if (!made->http.is_running()) std::abort();
    return made;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::quietLogs();
  // Only the loopback server is asked; no proxy stands between.
  setenv("no_proxy", "127.0.0.1", 1);
  server();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string body = input.substr(1);
  static const char* const kCodings[] = {"gzip", "deflate", "", "gzip, deflate"};
  const std::string coding = kCodings[data[0] & 3];
  Server& s = server();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.body = body;
    s.coding = coding;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(s.port) + "/body";
  if ((data[0] >> 2) & 1) {
    // A check answer: taken as it comes (no compression is asked for).
    const auto kind = util::FetchKind::kServiceAnswer;
    auto answer = util::httpRequest(url, kind, 10);
    if (answer && answer->body.size() > util::fetchLimit(kind).maxBytes) fuzzsupport::fail("answer past its bound", input);
    if (answer && answer->body != body) fuzzsupport::fail("answer changed on its way", input);
    return 0;
  }
  // The smallest picture bound: a few KB of deflate can pass it.
  const auto kind = util::FetchKind::kServiceLogo;
  auto got = util::httpGet(url, kind, 10);
  if (got && got->size() > util::fetchLimit(kind).maxBytes) fuzzsupport::fail("body past its bound", input);
  if (got && coding.empty() && *got != body) fuzzsupport::fail("plain body changed on its way", input);
  return 0;
}
