// The answer headers the HTTP queue hands over while a request runs: those
// of the final answer, not of a redirect that is followed.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "platform/run_loop.h"
#include "portal-server/portal_server.h"
#include "support/test_support.h"

namespace {

bool pumpUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < limit) {
    platform::RunLoop::main().runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(HttpQueueHeaders, AFollowedRedirectHandsOverTheFinalAnswersHeaders) {
  // The final answer sets a cookie in the shared queue's jar; it goes with
  // the test, however the test ends, so no later test sends it.
  struct ClearCookies {
    ~ClearCookies() { networks::HttpQueue::shared().clearCookies(); }
  } clearCookies;
  portalserver::PortalServer server;
  ASSERT_GT(server.start(), 0);
  portalserver::Behavior moved;
  moved.httpStatus = 302;
  moved.location = server.baseUrl() + "/second.html";
  server.setBehavior("/first.html", moved);
  server.setBehavior("/second.html",
                     portalserver::Behavior::make(portalserver::Behavior::Kind::Json, {{"status", 0}}, 0, {"final=1; Path=/"}));
  server.hold("/second.html");

  auto request = std::make_shared<networks::HttpRequest>(server.baseUrl() + "/first.html");
  std::vector<std::vector<std::pair<std::string, std::string>>> seen;
  bool finished = false;
  request->onHeaders = [&](networks::HttpRequest& r) { seen.push_back(r.responseHeaders); };
  request->onFinished = [&](networks::HttpRequest&) { finished = true; };
  request->onFailed = [&](networks::HttpRequest&) { finished = true; };
  networks::HttpQueue::shared().start(request);
  // The redirect has been answered and the final answer waits: nothing is
  // handed over yet.
  ASSERT_TRUE(server.waitForArrivals(2));
  for (int i = 0; i < 50; ++i) {
    platform::RunLoop::main().runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(seen.empty()) << "the redirect's headers were handed over";
  server.release();
  ASSERT_TRUE(pumpUntil([&] { return finished; }));
  ASSERT_EQ(seen.size(), 1u);
  bool cookie = false, location = false;
  for (const auto& [name, value] : seen[0]) {
    if (name == "Set-Cookie" && value.rfind("final=1", 0) == 0) cookie = true;
    if (name == "Location") location = true;
  }
  EXPECT_TRUE(cookie) << "the final answer's headers";
  EXPECT_FALSE(location);
  server.stop();
}

// A chunked answer with a trailer after its body: the headers handed over
// are the answer's, and the trailer that comes while the page may be reading
// them is not added to them.
TEST(HttpQueueHeaders, ATrailerAfterAChunkedBodyIsNotAddedToTheHandedOverHeaders) {
  const testsupport::LoopbackListener loopback = testsupport::listenOnLoopback(1);
  ASSERT_GE(loopback.fd, 0);
  const int listener = loopback.fd;
  std::atomic<bool> headersRead{false};
  // One answer: the headers and a first chunk, then (once the headers were
  // read, or after a while) the last chunk and the trailer.
  std::thread server([listener, &headersRead] {
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0) return;
    char buffer[4096];
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    const auto send = [c](const std::string& text) { (void)!::send(c, text.data(), text.size(), MSG_NOSIGNAL); };
    send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Part: head\r\nTrailer: X-Checksum\r\n"
         "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n5\r\nhello\r\n");
    for (int i = 0; i < 5000 && !headersRead; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    send("6\r\n world\r\n0\r\nX-Checksum: abc\r\n\r\n");
    ::shutdown(c, SHUT_WR);
    while (::recv(c, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(c);
  });

  auto request = std::make_shared<networks::HttpRequest>("http://127.0.0.1:" + std::to_string(loopback.port) +
                                                         "/chunked");
  std::vector<std::pair<std::string, std::string>> handedOver;
  bool finished = false;
  request->onHeaders = [&](networks::HttpRequest& r) {
    handedOver = r.responseHeaders;
    headersRead = true;
  };
  request->onFinished = [&](networks::HttpRequest&) { finished = true; };
  request->onFailed = [&](networks::HttpRequest&) { finished = true; };
  networks::HttpQueue::shared().start(request);
  const bool done = pumpUntil([&] { return finished; });
  headersRead = true;
  server.join();
  ::close(listener);
  ASSERT_TRUE(done);
  EXPECT_EQ(request->responseBody, "hello world");
  const auto has = [](const std::vector<std::pair<std::string, std::string>>& headers, const std::string& name) {
    for (const auto& h : headers) {
      if (h.first == name) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(handedOver, "X-Part"));
  EXPECT_EQ(request->responseHeaders, handedOver);
  EXPECT_FALSE(has(request->responseHeaders, "X-Checksum"));
}

}  // namespace
