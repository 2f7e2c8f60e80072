// The answer headers the HTTP queue hands over while a request runs: those
// of the final answer, not of a redirect that is followed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "platform/run_loop.h"
#include "portal-server/portal_server.h"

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

}  // namespace
