// Long downloads against a file service on loopback: progress, the body
// limit, refused answers, and a stalled transfer that is tried again; the
// bounds of every fetch by what it carries, on inflated bodies, and the
// whole time of a check.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/bounded_wait.h"
#include "support/deflate.h"
#include "util/http_fetch.h"
#include "util/http_post.h"

namespace {

using testsupport::deflated;

class HttpDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    body_.assign(300000, 'd');
    for (size_t i = 0; i < body_.size(); i += 7) body_[i] = static_cast<char>('a' + i % 26);
    server_.Get("/db", [this](const httplib::Request& req, httplib::Response& res) {
      sawAcceptEncoding_ = req.has_header("Accept-Encoding");
      res.set_content(body_, "application/zip");
    });
    server_.Post("/upload", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "application/json");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // The first request after each reset of the counter stalls (sends
    // nothing) until the test lets it go; the later ones are answered at
    // once.
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      if (stallRequests_.fetch_add(1) == 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [this] { return release_; });
      }
      res.set_content("after the stall", "application/zip");
    });
    // A few KB that inflate to 8 MiB, more than any picture or answer may
    // hold; "/bomb?deflate" in a zlib frame.
    server_.Get("/bomb", [](const httplib::Request& req, httplib::Response& res) {
      static const std::string gzip = deflated(std::string(8u << 20, 'z'), 31);
      static const std::string zlib = deflated(std::string(8u << 20, 'z'), 15);
      const bool zlibFrame = req.has_param("deflate");
      res.set_content(zlibFrame ? zlib : gzip, "image/png");
      res.set_header("Content-Encoding", zlibFrame ? "deflate" : "gzip");
    });
    // An answer whose bytes trickle for 20 s, each within any stall
    // time-out.
    server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [this](size_t sent, httplib::DataSink& sink) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (sent >= 100 || released_.wait_for(lock, std::chrono::milliseconds(200), [this] { return release_; })) {
          sink.done();
          return true;
        }
        return sink.write(" ", 1);
      });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = testsupport::TestThread("serves the downloads", [this] { server_.listen_after_bind(); });
    const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_TRUE(server_.is_running()) << "the file service did not start listening";
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  httplib::Server server_;
  testsupport::TestThread thread_;
  int port_ = 0;
  std::string body_;
  std::atomic<bool> sawAcceptEncoding_{true};
  std::atomic<int> stallRequests_{0};
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

TEST_F(HttpDownload, TheBodyComesWithRisingProgressEndingAtTheWholeAndNoCompressionAsked) {
  std::vector<float> parts;
  util::DownloadOptions options;
  options.acceptCompressed = false;
  options.progress = [&](float part) { parts.push_back(part); };
  auto body = util::httpDownload(url("/db"), options);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, body_);
  EXPECT_FALSE(sawAcceptEncoding_.load());
  ASSERT_FALSE(parts.empty());
  EXPECT_FLOAT_EQ(parts.back(), 1.0f);
  // Told only when a whole percent more has come.
  EXPECT_LE(parts.size(), 101u);
  for (size_t i = 1; i < parts.size(); ++i) EXPECT_GT(parts[i], parts[i - 1]);
}

TEST_F(HttpDownload, RefusedAnswersAndBodiesOverTheLimitGiveNothing) {
  struct Case {
    const char* name;
    const char* path;
    size_t maxBytes;
    bool ok;
  };
  const Case cases[] = {
      {"not found", "/missing", 0, false},
      {"one byte over the limit", "/db", 299999, false},
      {"exactly the limit", "/db", 300000, true},
      {"no limit", "/db", 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    util::DownloadOptions options;
    options.maxBytes = k.maxBytes;
    auto body = util::httpDownload(url(k.path), options);
    EXPECT_EQ(body.has_value(), k.ok);
  }
}

TEST_F(HttpDownload, AStalledTransferIsTriedAgainOnlyWhenRetriesAreAllowed) {
  util::DownloadOptions options;
  options.idleTimeoutSeconds = 1;
  options.retriesOnTimeout = 0;
  EXPECT_FALSE(util::httpDownload(url("/stall"), options));
  EXPECT_EQ(stallRequests_.load(), 1);

  stallRequests_ = 0;  // the next request stalls again (the first one is still held)
  options.retriesOnTimeout = 3;
  auto body = util::httpDownload(url("/stall"), options);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, "after the stall");
  EXPECT_GE(stallRequests_.load(), 2);
}

// Every kind has its row in the table, and each bound is at least a MiB
// below what memory can hold (no row left at zero).
TEST(FetchLimits, EveryKindHasItsOwnRow) {
  for (int k = 0; k <= static_cast<int>(util::FetchKind::kDocument); ++k) {
    const auto kind = static_cast<util::FetchKind>(k);
    EXPECT_EQ(util::fetchLimit(kind).kind, kind) << k;
    EXPECT_GT(util::fetchLimit(kind).maxBytes, 0u) << k;
  }
}

// A small compressed answer is counted as it inflates: past the kind's
// bound the fetch fails as any failed fetch does, whichever frame it
// comes in.
TEST_F(HttpDownload, ACompressedAnswerThatInflatesPastItsBoundIsAFailedFetch) {
  struct Case {
    const char* path;
    util::FetchKind kind;
  };
  const Case cases[] = {{"/bomb", util::FetchKind::kServiceLogo}, {"/bomb?deflate", util::FetchKind::kAvatar},
                        {"/bomb", util::FetchKind::kChatThumbnail}, {"/bomb?deflate", util::FetchKind::kAppIcon}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(util::httpGet(url(c.path), c.kind, 30));
  }
  // A check answer is taken as it comes, and may not be larger than one.
  EXPECT_FALSE(util::httpRequest(url("/db"), util::FetchKind::kServiceAnswer, 30));
  // Within the bound the same answer comes whole.
  auto big = util::httpGet(url("/bomb"), util::FetchKind::kBigAvatar, 30);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), 8u << 20);
}

// An upload's answer is an answer too: one larger than any answer of a
// service gives nothing.
TEST_F(HttpDownload, AnUploadAnswerPastItsBoundGivesNothing) {
  EXPECT_FALSE(util::httpPostBody(url("/upload"), "picture bytes", 30));
  EXPECT_FALSE(util::httpPostForm(url("/upload"), {{"body", "picture bytes", "p.png", "image/png"}}, 30));
  EXPECT_FALSE(util::httpPostFile(url("/upload"), "file", "p.png", "picture bytes", 30));
}

TEST(LimitedBody, TakesUpToTheBoundAndNothingAfter) {
  util::LimitedBody body(5);
  EXPECT_TRUE(body.append("abc", 3));
  EXPECT_TRUE(body.append("de", 2));
  EXPECT_FALSE(body.append("f", 1));
  EXPECT_TRUE(body.over());
  EXPECT_FALSE(body.append("", 0));  // once over, always over
  EXPECT_EQ(body.text(), "abcde");
}

// A check answer that trickles a byte now and then ends at the request's
// time-out in all, not when the service stops sending.
TEST_F(HttpDownload, ATricklingCheckAnswerEndsAtTheWholeTimeOut) {
  EXPECT_FALSE(util::httpRequest(url("/trickle"), util::FetchKind::kServiceAnswer, 1));
}

}  // namespace
