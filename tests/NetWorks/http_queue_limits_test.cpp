// The bound of what an answer of the shared HTTP queue may hold: a page's
// answer counted as it inflates, a document's announced length, and a
// continued download, each ending as a failure that keeps nothing.
#include <httplib.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "NetWorks/transfer/download_manager.h"
#include "network_test_support.h"
#include "support/bounded_wait.h"
#include "support/deflate.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

class HttpQueueLimits : public nettest::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    // Some 70 KB that inflate a MiB past what any page or answer may hold.
    server_.Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
      static const std::string bomb =
          testsupport::deflated(std::string(util::fetchLimit(util::FetchKind::kPage).maxBytes + (1u << 20), 'z'));
      res.set_content(bomb, "text/html");
      res.set_header("Content-Encoding", "gzip");
    });
    // Announces more than any document may hold, then sends a MiB and
    // breaks off.
    server_.Get("/announced", [](const httplib::Request&, httplib::Response& res) {
      const size_t announced = util::fetchLimit(util::FetchKind::kDocument).maxBytes + 1;
      res.set_content_provider(announced, "application/pdf",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset >= (1u << 20)) return false;
                                 const std::string piece(64 * 1024, 'p');
                                 return sink.write(piece.data(), piece.size());
                               });
    });
    // 2,000 bytes, served in parts when a range is asked for.
    server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2000, 'f'), "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = testsupport::TestThread("serves the answers", [this] { server_.listen_after_bind(); });
    ASSERT_TRUE(testsupport::spinUntil([this] { return server_.is_running(); }));
  }
  void TearDown() override {
    pumpUntil([] { return DownloadManager::sharedInstance().allApis.empty(); }, kWaitMillis);
    DownloadManager::releaseInstance();
    server_.stop();
    thread_.join();
    NetworkTest::TearDown();
  }
  static constexpr int kWaitMillis = 20000;
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Runs the request to its end: the error it failed with, or nullopt when
  // it finished.
  std::optional<networks::RequestError> run(const std::shared_ptr<networks::HttpRequest>& request) {
    bool ended = false;
    std::optional<networks::RequestError> error;
    request->onFinished = [&](networks::HttpRequest&) { ended = true; };
    request->onFailed = [&](networks::HttpRequest& r) {
      ended = true;
      error = r.error.value_or(networks::RequestError{-1, "no error"});
    };
    networks::HttpQueue::shared().start(request);
    EXPECT_TRUE(pumpUntil([&] { return ended; }, kWaitMillis)) << request->url;
    return error;
  }

  httplib::Server server_;
  testsupport::TestThread thread_;
  int port_ = 0;
};

TEST_F(HttpQueueLimits, AnAnswerOverItsKindsBoundFailsAndKeepsNothing) {
  struct Case {
    const char* what;
    const char* path;
    util::FetchKind kind;
    size_t maxBytes;    // 0: the kind's
    size_t partial;     // bytes an earlier try left to continue
  };
  const Case cases[] = {
      {"a page's gzip answer inflating past a page's bound", "/bomb", util::FetchKind::kPage, 0, 0},
      {"a document announced larger than a document", "/announced", util::FetchKind::kDocument, 0, 0},
      {"a continued download whose rest passes the bound", "/file", util::FetchKind::kDocument, 1000, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path destination = home_.path() / "answer.bin";
    const std::string partial = networks::HttpRequest::partialDownloadPath(destination.string());
    if (c.partial > 0) testsupport::writeFile(partial, std::string(c.partial, 'f'));
    auto request = std::make_shared<networks::HttpRequest>(url(c.path));
    request->kind = c.kind;
    request->maxResponseBytes = c.maxBytes;
    request->timeoutSeconds = 60;
    if (c.kind == util::FetchKind::kDocument) {
      request->downloadDestination = destination.string();
      request->allowResumeForFileDownloads = true;
    }
    const auto error = run(request);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, networks::kResponseTooLargeErrorType) << error->description;
    EXPECT_TRUE(request->responseBody.empty());
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(partial));
  }
}

// A document downloader's caller hears of the refusal as a failed download.
TEST_F(HttpQueueLimits, ADocumentOverItsBoundIsAFailedDownload) {
  struct Recording : DownloadApiDelegate {
    void downloadFinishResponseData(DownloadApi*, const std::string&) override { ++finished; }
    void downloadFailedError(DownloadApi*, const networks::RequestError& e) override { codes.push_back(e.code); }
    int finished = 0;
    std::vector<int> codes;
  };
  auto delegate = std::make_shared<Recording>();
  auto api = std::make_shared<DownloadApi>(url("/announced"));
  api->destinationPath = (home_.path() / "notice.pdf").string();
  api->delegate = delegate;
  DownloadManager::sharedInstance().executeDownloadApi(api);
  ASSERT_TRUE(pumpUntil([&] { return delegate->finished > 0 || !delegate->codes.empty(); }, kWaitMillis));
  EXPECT_EQ(delegate->finished, 0);
  EXPECT_EQ(delegate->codes, std::vector<int>{networks::kResponseTooLargeErrorType});
  EXPECT_FALSE(fs::exists(api->destinationPath));
}

// A document whose write fails (the file size limit stands in for a full
// disk) is a failed download that leaves no partial document in its place,
// nor a temporary file beside it.
TEST_F(HttpQueueLimits, ADocumentWhoseWriteFailsLeavesNoPartialFile) {
  const fs::path folder = home_.path() / "documents";
  fs::create_directories(folder);
  const fs::path destination = folder / "notice.pdf";
  auto request = std::make_shared<networks::HttpRequest>(url("/file"));
  request->kind = util::FetchKind::kDocument;
  request->timeoutSeconds = 60;
  request->downloadDestination = destination.string();
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto error = run(request);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(error);
  EXPECT_FALSE(fs::exists(destination)) << "a partial document passes for a downloaded one";
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
