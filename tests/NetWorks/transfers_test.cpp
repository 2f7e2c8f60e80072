// Downloads (one per URL, progress, cancel, error pages), the document
// download queue, the multipart task upload, the demo login's password
// check, and the meeting-room client's session and password handling.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "NetWorks/file_names.h"
#include "NetWorks/meeting/qz_network.h"
#include "NetWorks/portal_api.h"
#include "NetWorks/providers/document_providers.h"
#include "NetWorks/transfer/download_manager.h"
#include "NetWorks/transfer/task_file_upload.h"
#include "Utils/crypto_helpers.h"
#include "Utils/oa_tool.h"
#include "platform/atomic_file.h"
#include "platform/keychain.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "provider_test_support.h"

namespace {

using nlohmann::json;
using portalserver::Behavior;

// Keeps what a DownloadApi reports, in order of arrival. Finishes and errors go to separate lists,
// so a test can wait until either one fills and then check that it was the expected one, instead
// of hanging when the other outcome comes.
class RecordingDownload : public DownloadApiDelegate {
 public:
  void downloadFinishResponseData(DownloadApi*, const std::string& data) override { finished.push_back(data); }
  void downloadFailedError(DownloadApi*, const networks::RequestError& e) override { errors.push_back(e); }
  void downloadNewProcess(DownloadApi*, float p) override { progress.push_back(p); }
  std::vector<std::string> finished;
  std::vector<networks::RequestError> errors;
  std::vector<float> progress;
};

// Holds the bar's frame as plain numbers so that a test can read back what the download code set.
// The flag `downloading` starts as true, so a false value can only come from a call to
// setIsDownloading.
class RecordingCell : public networks::DownloadCell {
 public:
  void setProgressFrame(double x, double width) override {
    x_ = x;
    width_ = width;
  }
  double progressWidth() const override { return width_; }
  void showDownloadedStatus(const std::string& text) override { status = text; }
  void setIsDownloading(bool d) override { downloading = d; }
  double x_ = 0, width_ = 0;
  std::string status;
  bool downloading = true;
};

class Transfers : public nettest::ProviderTest {
 protected:
  // The manager is a singleton, so downloads still running would reach into the next test. They
  // get a bounded time to leave allApis before the instance is released. The result of the wait is
  // ignored: a download that is still there does not fail the test. The base class comes last
  // because it ends what the earlier steps may still use.
  void TearDown() override {
    pumpUntil([] { return DownloadManager::sharedInstance().allApis.empty(); }, 3000);
    DownloadManager::releaseInstance();
    networks::MeetingRoomContext::install(nullptr);
    ProviderTest::TearDown();
  }
  std::string url(const std::string& path) { return server_.baseUrl() + path; }
};

TEST_F(Transfers, OneDownloadPerUrlWithProgressCancelAndErrorPages) {
  const std::string big(300000, 'x');
  server_.setFile("/files/big.zip", big);
  DownloadManager& dm = DownloadManager::sharedInstance();
  auto first = std::make_shared<DownloadApi>(url("/files/big.zip"));
  auto second = std::make_shared<DownloadApi>(url("/files/big.zip"));
  auto d1 = std::make_shared<RecordingDownload>(), d2 = std::make_shared<RecordingDownload>();
  first->delegate = d1;
  second->delegate = d2;
  dm.executeDownloadApi(first);
  dm.executeDownloadApi(second);  // the same URL: not started
  // `second` was never started, yet it counts as downloading: the manager looks a download up by
  // its URL, not by the object. That is also why allApis holds one entry after two calls.
  EXPECT_TRUE(dm.isApiDownloading(*second));
  EXPECT_EQ(dm.allApis.size(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return !d1->finished.empty() || !d1->errors.empty(); }));
  ASSERT_EQ(d1->finished.size(), 1u);
  EXPECT_EQ(d1->finished[0], big);
  ASSERT_FALSE(d1->progress.empty());
  EXPECT_FLOAT_EQ(d1->progress.back(), 1.0f);
  // A request turned away for a URL already running is silent: its own delegate hears neither a
  // finish nor an error, even after the first download ends.
  EXPECT_TRUE(d2->finished.empty() && d2->errors.empty());
  // Finishing takes the URL out of the manager. The next part depends on it, since it starts this
  // same `second` object for the same URL.
  EXPECT_FALSE(dm.isApiDownloading(*second));

  // Cancelled through another object of the same URL: the running one fails
  // to its own delegate and the URL can be loaded again.
  server_.hold();
  dm.executeDownloadApi(second);
  // Arrivals are counted from the start of the test: the finished download was the first, this
  // held one is the second. Waiting for it makes sure the cancel below hits a request that has
  // reached the server and not one still being set up.
  ASSERT_TRUE(server_.waitForArrivals(2));
  auto other = std::make_shared<DownloadApi>(url("/files/big.zip"));
  // `other` was never executed and has no delegate. The cancel finds the running download by the
  // shared URL, so the error must turn up at d2, the delegate of `second`.
  dm.cancelDownloadApi(*other);
  server_.release();
  ASSERT_TRUE(pumpUntil([&] { return !d2->errors.empty(); }));
  EXPECT_EQ(d2->errors[0].code, networks::kRequestCancelledErrorType);
  EXPECT_TRUE(pumpUntil([&] { return dm.allApis.empty(); }));

  // An error page is a failure, not the file.
  auto missing = std::make_shared<DownloadApi>(url("/files/none.zip"));
  auto d3 = std::make_shared<RecordingDownload>();
  missing->delegate = d3;
  // The 404 comes with a body that could pass for file content. Only a look at the status keeps
  // those bytes from being reported as a finished download.
  Behavior notFound = Behavior::make(Behavior::Kind::NotJson);
  notFound.httpStatus = 404;
  server_.setBehavior("none.zip", notFound);
  dm.executeDownloadApi(missing);
  ASSERT_TRUE(pumpUntil([&] { return !d3->errors.empty() || !d3->finished.empty(); }));
  EXPECT_TRUE(d3->finished.empty());
}

// A file download cut off part way keeps what came; the next download to
// the same file asks for the rest. Each answer a server may give that
// request ends well: the rest (206), the whole file again (200), a refusal
// (416: this one fails, the next starts afresh) or a part that starts
// elsewhere (the same).
TEST_F(Transfers, AnInterruptedFileDownloadGoesOnWhereItStopped) {
  std::string whole;
  // The text repeats every 26 letters and the cut at 1000 is no multiple of that (1000 = 38 * 26 +
  // 12), so the rest starts with 'm'. Joining the two parts at a wrong place, for example adding
  // the whole file behind the first 1000 bytes, gives a text that differs from `whole`.
  for (int i = 0; i < 3000; ++i) whole += static_cast<char>('a' + i % 26);
  server_.setFile("/files/resume.zip", whole);
  const std::filesystem::path file = home_.path() / "resume.zip";
  // The place of the partial file follows from the destination path, not from the URL. A later
  // DownloadApi object with the same destinationPath can therefore find what an earlier one left.
  const std::string partial = networks::HttpRequest::partialDownloadPath(file.string());
  // Runs one complete attempt with a new DownloadApi for the same destination. After the callback
  // it also waits for allApis to empty, because a URL still listed there would keep the next
  // attempt from starting.
  auto download = [&] {
    auto api = std::make_shared<DownloadApi>(url("/files/resume.zip"));
    api->destinationPath = file.string();
    auto d = std::make_shared<RecordingDownload>();
    api->delegate = d;
    DownloadManager::sharedInstance().executeDownloadApi(api);
    EXPECT_TRUE(pumpUntil([&] { return !d->finished.empty() || !d->errors.empty(); }));
    EXPECT_TRUE(pumpUntil([] { return DownloadManager::sharedInstance().allApis.empty(); }));
    return d;
  };
  auto rangeAsked = [&] {
    const auto sent = server_.requests().back();
    auto it = sent.headers.find("range");
    return it == sent.headers.end() ? std::string("<none>") : it->second;
  };
  using Ranges = Behavior::Ranges;
  struct Case {
    // How the server treats the Range header of the second attempt. Honour and Ignore still yield
    // the file in that attempt; Refuse and Misplace make it fail and need a third.
    Ranges ranges;
    bool finishesAtOnce;
  } cases[] = {{Ranges::Honour, true}, {Ranges::Ignore, true}, {Ranges::Refuse, false}, {Ranges::Misplace, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ranges));
    std::error_code ec;
    // The round before left the finished file in place. Without removing it, the check that a cut
    // download creates no destination file would fail, and the partial file has to be absent so
    // that the first attempt asks for everything.
    std::filesystem::remove(file, ec);
    std::filesystem::remove(partial, ec);
    Behavior cut;
    cut.cutAfterBytes = 1000;
    server_.setBehavior("resume.zip", cut);
    auto first = download();
    ASSERT_EQ(first->errors.size(), 1u);
    // The destination appears only when the download is complete. Until then the bytes that came,
    // here exactly the first 1000, sit in the partial file alone.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(platform::readWholeFile(partial).value_or(""), whole.substr(0, 1000));

    Behavior answer;
    answer.ranges = c.ranges;
    server_.setBehavior("resume.zip", answer);
    auto second = download();
    // Bytes 0 to 999 are on disk, so the next one wanted is number 1000. The range is left open at
    // the end and asks for all that follows.
    EXPECT_EQ(rangeAsked(), "bytes=1000-");
    if (c.finishesAtOnce) {
      ASSERT_EQ(second->finished.size(), 1u);
      // The delegate gets the complete 3000 bytes whether the server sent just the missing 2000 or
      // the whole file again. With Ignore, the 1000 kept bytes must be replaced, not added to, or
      // the result would be 4000 bytes long.
      EXPECT_EQ(second->finished[0], whole);
      ASSERT_FALSE(second->progress.empty());
      EXPECT_FLOAT_EQ(second->progress.back(), 1.0f);
    } else {
      ASSERT_EQ(second->errors.size(), 1u);
      EXPECT_FALSE(std::filesystem::exists(file));
      // The failed attempt also has to drop the partial file. If it stayed, the third attempt
      // would send the same range and could meet the same refusal again.
      EXPECT_FALSE(std::filesystem::exists(partial));
      auto third = download();  // starts afresh
      EXPECT_EQ(rangeAsked(), "<none>");
      ASSERT_EQ(third->finished.size(), 1u);
      EXPECT_EQ(third->finished[0], whole);
    }
    EXPECT_EQ(platform::readWholeFile(file).value_or(""), whole);
    EXPECT_FALSE(std::filesystem::exists(partial));
  }
  server_.clearBehaviors();
  // A download without a file of its own keeps nothing and asks for all.
  Behavior cut;
  cut.cutAfterBytes = 1000;
  server_.setBehavior("resume.zip", cut);
  // No destinationPath is set here, so there is no path from which a partial file could be named.
  auto api = std::make_shared<DownloadApi>(url("/files/resume.zip"));
  auto d = std::make_shared<RecordingDownload>();
  api->delegate = d;
  DownloadManager::sharedInstance().executeDownloadApi(api);
  ASSERT_TRUE(pumpUntil([&] { return !d->errors.empty() || !d->finished.empty(); }));
  EXPECT_EQ(d->errors.size(), 1u);
  server_.clearBehaviors();
  auto again = std::make_shared<DownloadApi>(url("/files/resume.zip"));
  again->delegate = d;
  // The error callback may come before the manager has let go of the URL. Starting `again` too
  // early would be taken for a second download of a running URL and never begin.
  ASSERT_TRUE(pumpUntil([] { return DownloadManager::sharedInstance().allApis.empty(); }));
  DownloadManager::sharedInstance().executeDownloadApi(again);
  // The recorder `d` is shared with the cut attempt and already holds its error, so this wait can
  // look at `finished` only.
  ASSERT_TRUE(pumpUntil([&] { return !d->finished.empty(); }));
  EXPECT_EQ(rangeAsked(), "<none>");
  EXPECT_EQ(d->finished[0], whole);
}

TEST_F(Transfers, ATasksBarFollowsTheProgressAndUrlsAreEscapedFirst) {
  auto cell = std::make_shared<RecordingCell>();
  auto task = DownloadTask::initWithDownloadURLAndFileInfoCell(url("/files/a"), cell);
  // Progress is fed in by hand, without running the download. The bar is 320 points wide when
  // full, so 0.5 gives 160 and 1.0 gives 320.
  for (const auto& [progress, width] : std::vector<std::pair<float, double>>{{0.f, 0}, {0.5f, 160}, {1.f, 320}}) {
    task->downloadNewProcess(task->api.get(), progress);
    EXPECT_EQ(cell->width_, width) << progress;
  }

  // Blanks and the UTF-8 bytes of non-ASCII letters are percent-encoded. An escape already present
  // stays as it is: "%20" must not turn into "%2520". The separators and brackets of the query are
  // left alone as well.
  struct Case {
    const char* url;
    const char* sent;
  } cases[] = {{"http://h/a b.zip", "http://h/a%20b.zip"},
               {"http://h/文档.zip", "http://h/%E6%96%87%E6%A1%A3.zip"},
               {"http://h/a%20b.zip?x=1&y=[2]", "http://h/a%20b.zip?x=1&y=[2]"}};
  for (const Case& c : cases) EXPECT_EQ(networks::escapedUrl(c.url), c.sent);

  // A name with a blank reaches the server and comes back whole.
  server_.setFile("/files/a b.zip", "SPACED");
  auto spaced = std::make_shared<DownloadApi>(url("/files/a b.zip"));
  auto d = std::make_shared<RecordingDownload>();
  spaced->delegate = d;
  DownloadManager::sharedInstance().executeDownloadApi(spaced);
  ASSERT_TRUE(pumpUntil([&] { return !d->finished.empty() || !d->errors.empty(); }));
  ASSERT_EQ(d->finished.size(), 1u);
  EXPECT_EQ(d->finished[0], "SPACED");
}

TEST_F(Transfers, DocumentQueueRunsInTurnAndWritesSafeNamesUnderDocumentsZip) {
  server_.setFile("/files/a", "AAA");
  server_.setFile("/files/b", "BBB");
  auto docs = DataProvider::initWithDelegate<DocumentListDataProvider>(&recorder_);
  auto cellA = std::make_shared<RecordingCell>(), cellB = std::make_shared<RecordingCell>();
  // Taken literally, this name would climb two levels out of the zip folder. The checks below look
  // for the cleaned name inside the folder and for no "escape.zip" in the home folder.
  docs->addDownloadTaskAndDocumentNameWithFileInfoCell(url("/files/a"), "../../escape.zip", cellA);
  // The address is already in the queue, so this entry is refused although its file name and its
  // cell differ. The queue keeps two tasks and "twice.zip" is never written.
  docs->addDownloadTaskAndDocumentNameWithFileInfoCell(url("/files/a"), "twice.zip", cellB);  // refused
  docs->addDownloadTaskAndDocumentNameWithFileInfoCell(url("/files/b"), "b.zip", cellB);
  EXPECT_EQ(docs->taskArray.size(), 2u);
  // A task leaves taskArray when it is done with, so an empty array means that both downloads have
  // run and their files can be read.
  ASSERT_TRUE(pumpUntil([&] { return docs->taskArray.empty(); }));
  const std::filesystem::path zip = platform::Paths::documentsFolder() / "zip";
  EXPECT_EQ(platform::readWholeFile(zip / networks::safeFileName("../../escape.zip")).value_or(""), "AAA");
  EXPECT_EQ(platform::readWholeFile(zip / "b.zip").value_or(""), "BBB");
  EXPECT_FALSE(std::filesystem::exists(zip / "twice.zip"));
  EXPECT_FALSE(std::filesystem::exists(platform::Paths::homeFolder() / "escape.zip"));
  EXPECT_EQ(cellA->status, "已下载");
  EXPECT_FALSE(cellA->downloading);
  // The clock moves only when told to. The run loop has to turn after each step: the first turn
  // lets the pause run out and starts the slide, and only then can the next 500 ms complete it.
  for (int millis : {600, 500}) {  // the pause, then the slide
    clock_->advance(std::chrono::milliseconds(millis));
    platform::RunLoop::main().runUntilIdle();
  }
  EXPECT_EQ(cellA->width_, 0);

  // The full bar waits 0.5 s, slides out to the right over 0.5 s, and is
  // then emptied.
  cellA->setProgressFrame(0, networks::kProgressBarFullWidthPoints);
  // Other bars may have animations pending too. The steps below compare against this starting
  // count, so that only the slide of this bar is measured.
  const int before = platform::ui::pendingAnimationCount();
  auto finished = DownloadTask::initWithDownloadURLAndFileInfoCell(url("/files/c"), cellA);
  // The task and its file name sit at the same index in two arrays, so both must be pushed. The
  // finish is then delivered by hand, which leaves the clock as the only thing that decides when
  // the bar moves.
  docs->taskArray.push_back(finished);
  docs->documentNameArray.push_back("c.zip");
  docs->nextTaskDownloadData(finished.get(), "CCC");
  // Added up, the steps end at 400, 600, 900 and 1100 ms. At 400 the full bar still waits. At 600
  // and 900 it slides, with x already at its target of 320 while one animation is pending. At 1100
  // the slide is over, whether it is counted from 500 or from 600, and the bar is back at x 0 with
  // width 0.
  struct Step {
    int millis;
    double x, width;
    int sliding;
  } steps[] = {{400, 0, 320, 0}, {200, 320, 320, 1}, {300, 320, 320, 1}, {200, 0, 0, 0}};
  for (const Step& s : steps) {
    clock_->advance(std::chrono::milliseconds(s.millis));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cellA->x_, s.x) << s.millis;
    EXPECT_EQ(cellA->width_, s.width) << s.millis;
    EXPECT_EQ(platform::ui::pendingAnimationCount() - before, s.sliding) << s.millis;
  }
}

// A download that a list which has gone left running gives way to the same
// address asked for again; one that another list still waits for makes the
// new request fail at once, and the queue behind it goes on.
TEST_F(Transfers, ADocumentQueueNeverWaitsOnADownloadItDidNotStart) {
  server_.setFile("/files/a", "AAA");
  server_.setFile("/files/b", "BBB");
  const std::filesystem::path zip = platform::Paths::documentsFolder() / "zip";
  struct Case {
    const char* name;
    bool firstListGone;
  } cases[] = {{"first list gone", true}, {"first list still there", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    std::filesystem::remove_all(zip, ec);
    // Only this one address is held, so "/files/b" is answered freely and shows whether the queue
    // gets past the entry in front of it.
    server_.hold("/files/a");
    auto first = DataProvider::initWithDelegate<DocumentListDataProvider>(&recorder_);
    auto firstCell = std::make_shared<RecordingCell>();
    first->addDownloadTaskAndDocumentNameWithFileInfoCell(url("/files/a"), "first.zip", firstCell);
    // The download of the first list must have reached the server before the list is dropped or
    // the second one asks for the same address. The count of 1 holds in each round because the
    // records are cleared at the end of the loop.
    ASSERT_TRUE(server_.waitForArrivals(1));
    // Destroys the list in the middle of its download. The download itself is still registered
    // with the manager when the second list asks for the same address.
    if (c.firstListGone) first.reset();

    auto second = DataProvider::initWithDelegate<DocumentListDataProvider>(&recorder_);
    auto cellA = std::make_shared<RecordingCell>(), cellB = std::make_shared<RecordingCell>();
    second->addDownloadTaskAndDocumentNameWithFileInfoCell(url("/files/a"), "a.zip", cellA);
    second->addDownloadTaskAndDocumentNameWithFileInfoCell(url("/files/b"), "b.zip", cellB);
    server_.release();
    // `first` is null in the round where the list was dropped, so its queue may only be looked at
    // after that check.
    ASSERT_TRUE(pumpUntil([&] { return second->taskArray.empty() && (!first || first->taskArray.empty()); }));
    EXPECT_EQ(platform::readWholeFile(zip / "b.zip").value_or(""), "BBB");
    EXPECT_EQ(cellB->status, "已下载");
    // The cell stops showing a running download in both cases. Success and failure differ in the
    // status text, which stays empty when the request failed.
    EXPECT_FALSE(cellA->downloading);
    if (c.firstListGone) {
      EXPECT_EQ(platform::readWholeFile(zip / "a.zip").value_or(""), "AAA");
      EXPECT_EQ(cellA->status, "已下载");
    } else {
      EXPECT_FALSE(std::filesystem::exists(zip / "a.zip"));
      EXPECT_EQ(cellA->status, "");
      EXPECT_EQ(platform::readWholeFile(zip / "first.zip").value_or(""), "AAA");
      EXPECT_EQ(firstCell->status, "已下载");
    }
    // The next round uses the same two addresses, so nothing of this one may still be registered
    // with the manager.
    ASSERT_TRUE(pumpUntil([] { return DownloadManager::sharedInstance().allApis.empty(); }));
    server_.clearRecords();
  }
}

TEST_F(Transfers, TaskUploadIsAMultipartBodyTheServerParses) {
  const std::filesystem::path file = home_.path() / "att.zip";
  ASSERT_TRUE(platform::writeFileAtomically(file, "PK-zip-bytes"));
  // The two archives differ in content, so the body the server receives shows which of the two
  // dictionaries was used.
  const std::filesystem::path first = home_.path() / "first.zip";
  ASSERT_TRUE(platform::writeFileAtomically(first, "replaced"));
  std::optional<json> answer;
  std::optional<networks::UploadError> error;
  int calls = 0;
  // The answer is fixed: the portal itself takes a new task only with a
  // sound record and archive, and this is about the body alone.
  server_.setBehavior("m/taskInsertAddFile.do",
                      Behavior::make(Behavior::Kind::Json, {{"status", 0}, {"msg", "ok"}, {"id", "t7"}}));
  // The default json object iterates its keys in sorted order, so "aaa" comes before "attach"
  // however the literal is written. The empty dictionary under "none" names no file and must leave
  // no field in the form.
  REZADataServerForUpFile::requestWithURLParamsBlock(
      "/m/taskInsertAddFile.do",
      // Two file dictionaries: the one handled last ("attach" after "aaa") is sent.
      {{"taskinfo", "{\"name\":\"任务\"}"}, {"aaa", {{"filepath", first.string()}, {"filename", "first.zip"}}},
       {"attach", {{"filepath", file.string()}, {"filename", "附件.zip"}}}, {"none", json::object()}},
      [&](const std::optional<json>& a, const std::optional<networks::UploadError>& e) {
        answer = a;
        error = e;
        ++calls;
      });
  ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value("id", ""), "t7");
  const auto r = server_.requests().back();
  EXPECT_EQ(r.method, "POST");
  // The form part is called "filename", and the name it carries is the one from the dictionary,
  // not "att.zip" from the path on disk.
  EXPECT_EQ(r.files.at("filename"), "附件.zip");
  EXPECT_EQ(r.fileContents.at("filename"), "PK-zip-bytes");
  // A text value goes out unchanged. Text that happens to be JSON is not quoted or encoded a
  // second time.
  EXPECT_EQ(r.params.find("taskinfo")->second, "{\"name\":\"任务\"}");
  EXPECT_EQ(r.params.count("none"), 0u);

  // The status is read as an integer, also from a numeric text; a refusal, a
  // body without "status" or a status that is no number is an error carrying
  // the answer text.
  struct Case {
    json body;
    bool accepted;
  };
  // "0" and 0.0 both read as zero and are accepted. 3 and "3" are refusals, "ok" is no number, and
  // the last body has no status at all; these four end as errors.
  for (const Case& c : {Case{{{"status", "0"}, {"msg", "ok"}}, true}, Case{{{"status", 0.0}}, true},
                        Case{{{"status", 3}, {"msg", "no"}}, false}, Case{{{"status", "3"}}, false},
                        Case{{{"status", "ok"}}, false}, Case{{{"msg", "?"}}, false}}) {
    const json& body = c.body;
    server_.setBehavior("m/taskInsert.do", Behavior::make(Behavior::Kind::Json, body));
    // The callbacks share this counter by reference. It has to go back to zero before each
    // request, or the wait for exactly one call would be satisfied by the call before.
    calls = 0;
    REZADataServerForUpFile::requestWithURLParamsBlock(
        "/m/taskInsert.do", {{"taskinfo", "x"}},
        [&](const std::optional<json>& a, const std::optional<networks::UploadError>& e) {
          answer = a;
          error = e;
          ++calls;
        });
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    // Fields without a file still go as a multipart form.
    EXPECT_EQ(server_.requests().back().headers.find("content-type")->second.rfind("multipart/form-data", 0), 0u);
    EXPECT_EQ(server_.requests().back().params.find("taskinfo")->second, "x");
    if (c.accepted) {
      // The whole answer is passed on as it came. Reading the status as an integer does not
      // rewrite it, so "0" is still a text here.
      EXPECT_EQ(answer, body) << body.dump();
      EXPECT_FALSE(error.has_value()) << body.dump();
      continue;
    }
    EXPECT_FALSE(answer.has_value()) << body.dump();
    ASSERT_TRUE(error.has_value()) << body.dump();
    EXPECT_EQ(error->domain, body.dump());
  }

  // A body that is no JSON at all is an error carrying that body.
  server_.setBehavior("m/taskForOnTime.do", Behavior::make(Behavior::Kind::NotJson));
  calls = 0;
  REZADataServerForUpFile::requestWithURLParamsBlock(
      "/m/taskForOnTime.do", {{"taskcontent", "x"}},
      [&](const std::optional<json>& a, const std::optional<networks::UploadError>& e) {
        answer = a;
        error = e;
        ++calls;
      });
  ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
  EXPECT_FALSE(answer.has_value());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->domain, "<html>Service Unavailable</html>");

  // Raw bytes alone are the body; beside a field the form takes their place.
  server_.setBehavior("m/taskForFillOver.do", Behavior::make(Behavior::Kind::Json, {{"status", 0}}));
  // The zero byte in the middle shows that the body is sent by its length and not as a text that
  // ends at the first zero.
  const json raw = json::binary({'R', 'A', 'W', 0, 1});
  for (const json& params : {json{{"raw", raw}}, json{{"raw", raw}, {"taskcontent", "x"}}}) {
    calls = 0;
    REZADataServerForUpFile::requestWithURLParamsBlock(
        REZADataServerForUpFile::subURL(), params,
        [&](const std::optional<json>& a, const std::optional<networks::UploadError>&) {
          answer = a;
          ++calls;
        });
    ASSERT_TRUE(pumpUntil([&] { return calls == 1; }));
    EXPECT_TRUE(answer.has_value());
    const auto sent = server_.requests().back();
    if (params.size() == 1) {
      // The length 5 is needed: without it the string would be built from "RAW" alone, since a C
      // string ends at its first zero.
      EXPECT_EQ(sent.body, std::string("RAW\0\1", 5));
      EXPECT_EQ(sent.headers.find("content-type")->second, "application/octet-stream");
    } else {
      EXPECT_EQ(sent.params.find("taskcontent")->second, "x");
      EXPECT_EQ(sent.body.find("RAW"), std::string::npos);
    }
  }
}

TEST_F(Transfers, DocumentUploadMovesTheZipUnderTheServersIdSafely) {
  int finished = 0;
  // The observer captures a local counter by reference, so it must be removed before the test
  // returns. Otherwise a later notification would write to a variable that no longer exists.
  platform::NotificationCenter::defaultCenter().addObserver(this, networks::kUploadFinishNotification,
                                                            [&](const platform::Notification&) { ++finished; });
  auto up = UploadDocumentDataProvider::instanceUploadWithDelegate(&recorder_);
  // There is one shared uploader: a second call returns the same object, even when it comes with a
  // null delegate.
  EXPECT_EQ(UploadDocumentDataProvider::instanceUploadWithDelegate(nullptr).get(), up.get());
  const json doc = {{"filePath", (home_.path() / "doc.bin").string()}, {"upload_name", "doc.zip"}};
  ASSERT_TRUE(platform::writeFileAtomically(home_.path() / "doc.bin", "DOC"));
  ASSERT_TRUE(platform::writeFileAtomically(home_.path() / "prepared.zip", "ZIP"));
  struct Case {
    json documentId;
    std::string file;
  };
  // The server's id becomes the file name. The number 42 gives "42.zip", and a text with path
  // parts goes through safeFileName, so it stays within the zip folder.
  for (const Case& c : {Case{42, "42.zip"}, Case{"../../evil", networks::safeFileName("../../evil.zip")}}) {
    // A successful upload moves the package away, so each round needs a new one.
    ASSERT_TRUE(platform::writeFileAtomically(home_.path() / "prepared.zip", "ZIP"));
    server_.setFixture("m/addShareDocument.do", {{"status", 0}, {"document_id", c.documentId}});
    up->zipPath = (home_.path() / "prepared.zip").string();
    up->setParamListWithUserIdFileDocumentIDTitleContentPossessorTypeDocumentDic("zhangsan", "f1", "手册", "", "1",
                                                                                 doc);
    up->refresh();
    ASSERT_TRUE(settle(*up));
    EXPECT_EQ(up->currentStatus(), DataProvider::kDone);
    EXPECT_EQ(platform::readWholeFile(platform::Paths::documentsFolder() / "zip" / c.file).value_or(""), "ZIP");
  }
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(server_.requests().back().files.count("document"), 1u);
  // A refused upload is reported and leaves the zip where it was.
  ASSERT_TRUE(platform::writeFileAtomically(home_.path() / "prepared.zip", "ZIP"));
  server_.setBehavior("m/addShareDocument.do", Behavior::make(Behavior::Kind::Json, {{"status", 2}, {"msg", "满"}}));
  // No parameters are set anew: the refused request runs with what the last round left in the
  // shared provider.
  up->refresh();
  ASSERT_TRUE(settle(*up));
  EXPECT_EQ(up->currentStatus(), DataProvider::kFailed);
  EXPECT_TRUE(std::filesystem::exists(home_.path() / "prepared.zip"));
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  UploadDocumentDataProvider::releaseInstance();
}

// Only an upload whose package was prepared says so and tells the lists; an
// answer that names no document leaves the package where it was.
TEST_F(Transfers, DocumentUploadAnnouncesOnlyAPackageItMoved) {
  int finished = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, networks::kUploadFinishNotification,
                                                            [&](const platform::Notification&) { ++finished; });
  nettest::ProviderRecorder later;
  auto up = UploadDocumentDataProvider::instanceUploadWithDelegate(&recorder_);
  // Asking for the instance with another delegate must not redirect the answers. The recorder
  // `later` stays at zero successes throughout the test.
  ASSERT_EQ(UploadDocumentDataProvider::instanceUploadWithDelegate(&later).get(), up.get());
  const std::filesystem::path prepared = home_.path() / "prepared.zip";
  // Announcing and moving are separate results. A prepared package is enough for the alert and the
  // notification; moving it also takes an id in the answer.
  struct Case {
    const char* name;
    bool withZip;
    json answer;
    bool announced;  // the alert and the notification
    bool moved;
  };
  const Case cases[] = {
      {"no package", false, {{"status", 0}, {"document_id", "d1"}}, false, false},
      {"no id", true, {{"status", 0}}, true, false},
      {"null id", true, {{"status", 0}, {"document_id", nullptr}}, true, false},
      {"id", true, {{"status", 0}, {"document_id", "d2"}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A panel left over from the previous round would still be in front and be mistaken for one
    // shown by this upload.
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    finished = 0;
    // The file is written even in the round without a package. An empty zipPath must leave it
    // untouched, and that can only be seen if it exists.
    ASSERT_TRUE(platform::writeFileAtomically(prepared, "ZIP"));
    up->zipPath = c.withZip ? prepared.string() : "";
    server_.setFixture("m/addShareDocument.do", c.answer);
    up->setParamListWithUserIdFileDocumentIDTitleContentPossessorTypeDocumentDic("zhangsan", "f1", "手册", "", "1",
                                                                                 json::object());
    // The recorder counts over all rounds, so the check below looks for an increase of exactly
    // one.
    const int successes = recorder_.successes;
    up->refresh();
    ASSERT_TRUE(settle(*up));
    EXPECT_EQ(up->currentStatus(), DataProvider::kDone);
    EXPECT_EQ(recorder_.successes, successes + 1);  // still the first caller's
    EXPECT_EQ(later.successes, 0);
    // A missing id and an explicit null both compare as a json null here, so both have to leave
    // documentID null.
    EXPECT_EQ(up->documentID, c.answer.value("document_id", json()));
    EXPECT_EQ(finished, c.announced ? 1 : 0);
    auto panel = platform::ui::ModalPanel::frontPanel();
    EXPECT_EQ(panel != nullptr, c.announced);
    if (panel) {
      EXPECT_EQ(panel->title, "");
      EXPECT_EQ(panel->message, "上传任务完成");
      EXPECT_EQ(panel->buttonTitles(), std::vector<std::string>{"确定"});
    }
    EXPECT_EQ(std::filesystem::exists(prepared), !c.moved);
  }
  // This is the name that would come out if a null id were turned into text and used as a file
  // name.
  EXPECT_FALSE(std::filesystem::exists(platform::Paths::documentsFolder() / "zip" / "null.zip"));
  platform::ui::ModalPanel::dismissAllWithoutCalls();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  UploadDocumentDataProvider::releaseInstance();
}

TEST_F(Transfers, DocumentDetailsCacheTheDocumentsOwnFieldsAsADownload) {
  auto detail = UploadDocumentDataProvider::instanceUploadWithDelegate(&recorder_);
  // The answer mixes fields of the document itself with fields about one user's own download. Only
  // the first kind may end up in the cached row.
  server_.setFixture("/m/getShareDocument.do",
                     {{"status", 0},
                      {"data",
                       {{"document_id", "doc-7"}, {"title", "手册"}, {"download_url", "http://f/doc-7.zip"},
                        {"download_id", "dl-3"}, {"download_time", "2026-01-02 03:04:05"},
                        {"is_my_download", "1"}, {"possessor_type", "2"}}}});
  detail->setParamListWithUserIdDocumentID("zhangsan", "doc-7");
  detail->refresh();
  ASSERT_TRUE(settle(*detail));
  ASSERT_EQ(detail->allDatas.size(), 1u);
  const json& row = detail->allDatas.front()->values;
  EXPECT_EQ(row.value("title", ""), "手册");
  EXPECT_EQ(row.value("downloadURL", ""), "http://f/doc-7.zip");
  EXPECT_EQ(row.value("type", 0.0), 3.0);
  for (const char* listOnly : {"downloadID", "downloadTime", "isMydownload", "possessorType"}) {
    // The row is const, and operator[] on a const json needs the key to exist. The check with
    // contains() therefore has to come first; a field that is absent and one that is null both
    // count as not stored.
    EXPECT_TRUE(!row.contains(listOnly) || row[listOnly].is_null()) << listOnly;
  }
  UploadDocumentDataProvider::releaseInstance();
}

TEST_F(Transfers, TheDemoLoginRefusesAWrongPassword) {
  server_.setLoginPassword("demo", "demo");
  for (const auto& [password, ok] : std::vector<std::pair<std::string, bool>>{{"demo", true}, {"wrong", false}}) {
    // A new delegate and a new api for each password keep the two answers apart, so the counts
    // below are those of a single login.
    auto d = std::make_shared<nettest::RecordingDelegate>();
    auto api = PortalApi::make("REZAServerMobileLoginApi", d);
    api->setParamList("setParamListWithUserName:Password:", {"demo", password});
    QZRestClient::execute(api);
    ASSERT_TRUE(pumpUntil([&] { return d->calls > 0; }));
    EXPECT_EQ(d->successes.size(), ok ? 1u : 0u) << password;
    EXPECT_EQ(d->failures.size(), ok ? 0u : 1u) << password;
  }
}

// ---- the meeting-room client

class MeetingContext : public networks::MeetingRoomContext {
 public:
  // Maps the number the client asks with to a base address. Numbers without an entry get an empty
  // text.
  std::string serverBase(int type) override {
    return type == 3 ? meeting : type == 4 ? book : type == 1 ? article : type == 6 ? portrait : "";
  }
  int siteId() override { return 7; }
  std::string loginName() override { return "demo"; }
  std::optional<std::string> password() override { return clear; }
  // The certificate path chooses what is sent, and tests change it to steer the login. A valid
  // path gives the encrypted password, an empty one gives the clear text that the server refuses,
  // and a path to no file gives a login the server cannot read. With a path set, `clear` must hold
  // a value because it is dereferenced.
  std::optional<std::string> encryptedPassword() override {
    if (der.empty()) return clear;  // a peer that would get the clear text
    return RSAEncrypter::rsaEncryptStringWithCertificate(*clear, der);
  }
  std::string meeting, book, article, portrait, der;
  std::optional<std::string> clear = std::string("demo");
};

// Each of the three callbacks adds one entry to `types`, so its size is the total number of
// answers. The other members tell which kind of answer it was, and the tests wait on `types` when
// the kind is still open.
class MeetingRecorder : public QZNetworkDelegate {
 public:
  void networkFinishedWithObjectAndType(const std::optional<json>& o, const std::string& type) override {
    objects.push_back(o);
    types.push_back(type);
  }
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override {
    codes.push_back(code);
    types.push_back(type);
  }
  void networkFailedInPasswordWithType(const std::string& type) override {
    ++passwordFailures;
    types.push_back(type);
  }
  std::vector<std::optional<json>> objects;
  std::vector<int64_t> codes;
  std::vector<std::string> types;
  int passwordFailures = 0;
};

class Meeting : public nettest::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    // An RSA certificate the client encrypts with and its key for the server.
    der_ = (home_.path() / "meeting.der").string();
    const std::string key = (home_.path() / "meeting-key.pem").string();
    // Needs the openssl command on the machine. -nodes leaves the private key without a pass
    // phrase, so the test server can read it unattended. The certificate is written as DER, the
    // form the client is given. Error output is dropped, so a failure shows only in the exit
    // status checked below.
    const std::string cmd = "openssl req -x509 -newkey rsa:1024 -nodes -days 2 -subj /CN=meeting -keyout '" + key +
                            "' -outform DER -out '" + der_ + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    portalserver::Options o;
    o.meetingKeyPath = key;
    // The server gets the key through its options when it is built, so the key pair has to exist
    // before this point.
    server_ = std::make_unique<portalserver::PortalServer>(o);
    ASSERT_GT(server_->start(), 0);
    server_->setLoginPassword("demo", "demo");
    context_ = std::make_shared<MeetingContext>();
    context_->meeting = server_->baseUrl() + "/mobileOffice_if_v1_2/meeting/";
    context_->book = server_->baseUrl() + "/mobileOffice_if_v1_2/addressBook/";
    context_->der = der_;
    context_->article = server_->baseUrl() + "/mobileOffice_if_v1_2/";
    // This base has no slash at the end, unlike the others, because the portrait paths handed to
    // the client begin with one.
    context_->portrait = server_->baseUrl();
    // The test keeps its own pointer to the installed context, so a later change, such as clearing
    // the certificate path, takes effect on the next request.
    networks::MeetingRoomContext::install(context_);
  }
  void TearDown() override {
    networks::MeetingRoomContext::install(nullptr);
    server_->stop();
    NetworkTest::TearDown();
  }
  std::string der_;
  std::unique_ptr<portalserver::PortalServer> server_;
  std::shared_ptr<MeetingContext> context_;
};

TEST_F(Meeting, SessionIdIsKeptAndSentAndAWrongPasswordIsReported) {
  MeetingRecorder rec;
  QZNetwork net;
  net.delegate = &rec;
  server_->setFixture("meeting/myBooking", {{"bookings", json::array()}});
  net.fetchMyBookingInfo();
  ASSERT_TRUE(pumpUntil([&] { return rec.types.size() == 1; }));
  // When no object came, the message shows the error code, or the number of password failures if
  // there was no code either.
  ASSERT_EQ(rec.objects.size(), 1u) << (rec.codes.empty() ? rec.passwordFailures : rec.codes[0]);
  EXPECT_EQ(rec.types[0], "MyBooking");
  const auto firstSent = server_->requests()[0];
  // The empty id (the test server's parser reads an empty header as none).
  auto firstId = firstSent.headers.find("sessionid");
  EXPECT_EQ(firstId == firstSent.headers.end() ? "" : firstId->second, "");
  // The id is read through a static function and does not belong to one client object. That is
  // what lets a second QZNetwork go on with the session the first one obtained.
  const std::optional<std::string> session = QZNetwork::storedSessionId();
  ASSERT_TRUE(session.has_value());

  // A second client sends the stored id; the comment reaches the server intact.
  QZNetwork other;
  other.delegate = &rec;
  // "%", "[" and "]" as typed too: no escape is read into the text.
  other.complaintMeetingMeetingRoomSubject("b1", "r1", "空调 坏了 & 很吵 50%满意 %41 [x]+y");
  ASSERT_TRUE(pumpUntil([&] { return rec.types.size() == 2; }));
  const auto sent = server_->requests()[1];
  EXPECT_EQ(sent.headers.find("sessionid")->second, *session);
  // One decoding too many would show here: "%41" would become "A" and "+" a blank.
  EXPECT_EQ(sent.params.find("comments")->second, "空调 坏了 & 很吵 50%满意 %41 [x]+y");
  EXPECT_NE(sent.params.find("passwd")->second, "demo");  // encrypted, never clear

  // The clear password is refused ("-1"), and the stored id stays.
  const std::optional<std::string> before = QZNetwork::storedSessionId();
  // With an empty path the context hands out the clear password, which leads to the refusal
  // checked next.
  context_->der.clear();
  net.fetchMyBookingInfo();
  ASSERT_TRUE(pumpUntil([&] { return rec.passwordFailures == 1; }));
  EXPECT_EQ(QZNetwork::storedSessionId(), before);
}

// Every answer the meeting-room server may give reaches the screen as one
// call: a login it cannot read (no session header) as −1000, a body that
// is no JSON (or none) as no object, an array as the array, a connection
// that breaks as a failure of another code; the stored session id stays.
TEST_F(Meeting, EachAnswerOfTheServerEndsInOneCall) {
  MeetingRecorder warm;
  QZNetwork net;
  net.delegate = &warm;
  // The first request only obtains a session id, so that the loop has a stored value to compare
  // with.
  net.fetchMyBookingInfo();
  ASSERT_TRUE(pumpUntil([&] { return warm.types.size() == 1; }));
  std::optional<std::string> session = QZNetwork::storedSessionId();
  ASSERT_TRUE(session.has_value());

  struct Case {
    const char* name;
    std::optional<Behavior> behavior;  // none: the book's own answer
    bool unreadableLogin;
    enum { NoSession, NoObject, Object, Failure } outcome;
  } cases[] = {
      {"unreadable login", std::nullopt, true, Case::NoSession},
      {"not JSON", Behavior::make(Behavior::Kind::NotJson), false, Case::NoObject},
      {"empty body", Behavior::make(Behavior::Kind::Empty), false, Case::NoObject},
      {"array", Behavior::make(Behavior::Kind::Array), false, Case::Object},
      {"dropped", Behavior::make(Behavior::Kind::Drop), false, Case::Failure},
      // The headers decide before the body: no session ends the answer there.
      {"unreadable login, then the connection breaks", Behavior::make(Behavior::Kind::Drop), true, Case::NoSession},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the rounds that set no behaviour would still get the one from the round
    // before.
    server_->clearBehaviors();
    if (c.behavior) server_->setBehavior("meeting/myBooking", *c.behavior);
    context_->der = c.unreadableLogin ? (home_.path() / "no-such.der").string() : der_;
    MeetingRecorder rec;
    net.delegate = &rec;
    net.fetchMyBookingInfo();
    ASSERT_TRUE(pumpUntil([&] { return !rec.types.empty(); }));
    // The condition is never true, so this simply keeps the loop running a little longer. A second
    // callback for the same request would arrive in that time and break the count below.
    pumpUntil([] { return false; }, 50);
    ASSERT_EQ(rec.types.size(), 1u);
    EXPECT_EQ(rec.types[0], "MyBooking");
    switch (c.outcome) {
      case Case::NoSession:
        ASSERT_EQ(rec.codes.size(), 1u);
        EXPECT_EQ(rec.codes[0], networks::kMeetingNoSessionErrorCode);
        break;
      case Case::NoObject:
        ASSERT_EQ(rec.objects.size(), 1u);
        EXPECT_FALSE(rec.objects[0].has_value());
        break;
      case Case::Object:
        ASSERT_EQ(rec.objects.size(), 1u);
        ASSERT_TRUE(rec.objects[0].has_value());
        EXPECT_TRUE(rec.objects[0]->is_array());
        break;
      case Case::Failure:
        ASSERT_EQ(rec.codes.size(), 1u);
        EXPECT_NE(rec.codes[0], networks::kMeetingNoSessionErrorCode);
        // The session of the headers is kept although the body broke off.
        EXPECT_NE(QZNetwork::storedSessionId(), session);
        break;
    }
    // A login that could not be read brings no new id, so the one stored before the round must
    // still be there.
    if (c.outcome == Case::NoSession) {
      EXPECT_EQ(QZNetwork::storedSessionId(), session);
    }
    // A readable login may replace the stored id, so the value to compare with is taken anew after
    // each round. The last case relies on this, because the dropped answer before it has just
    // stored another id.
    session = QZNetwork::storedSessionId();
  }
  // The client holds a plain pointer, and the recorder it pointed to was destroyed at the end of
  // the last round.
  net.delegate = nullptr;
}

// A screen that goes away hears nothing more of what it asked.
TEST_F(Meeting, AResetEndsEveryRequestWithoutACall) {
  // Declared before the client so that it is destroyed after it: the client never holds a pointer
  // to a recorder that is gone.
  MeetingRecorder rec;
  QZNetwork net;
  net.delegate = &rec;
  server_->hold();
  net.fetchMyBookingInfo();
  net.searchMeetingRoomByShark();
  ASSERT_TRUE(server_->waitForArrivals(2));
  net.resetNetWorkFunc();
  EXPECT_TRUE(net.queue.empty());
  server_->release();
  // The held answers are let go only after the reset. This wait gives them time to arrive, so that
  // an empty recorder means they were ignored and not merely late.
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(rec.types.empty());
}

TEST_F(Meeting, TimesAndTheRedactedLogUrl) {
  // Seconds become whole milliseconds by cutting off, not by rounding: 1767225600.1239 s is
  // 1767225600123.9 ms and gives ...123.
  EXPECT_EQ(QZNetwork::startTimeText(1767225600.1239), "1767225600123");
  // Only the value between "passwd=" and the next "&" goes. The name of the parameter stays, and
  // so do its neighbours.
  EXPECT_EQ(networks::redactedMeetingUrl("http://h/m/op?loginName=demo&passwd=SECRET&roomId=1"),
            "http://h/m/op?loginName=demo&passwd=&roomId=1");
  MeetingRecorder rec;
  QZNetwork net;
  net.delegate = &rec;
  net.bookMeetingRoomFromTimeToTimeWithTitle("r1", 1767229200, 1767234600, "例会");
  ASSERT_TRUE(pumpUntil([&] { return rec.types.size() == 1; }));
  const auto r = server_->requests()[0];
  // The two times are 1767234600 - 1767229200 = 5400 seconds apart, which the server must see as
  // 5400000 milliseconds.
  EXPECT_EQ(std::stoll(r.params.find("endTime")->second) - std::stoll(r.params.find("startTime")->second), 5400000);
  // A reset before the answer: no callback at all.
  server_->hold();
  net.searchMeetingRoomByShark();
  // The booking above was the first arrival, so the held search is the second.
  ASSERT_TRUE(server_->waitForArrivals(2));
  net.resetNetWorkFunc();
  server_->release();
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(rec.types.size(), 1u);
  EXPECT_TRUE(net.queue.empty());
  // The shake search's URL went to the web-service log without its password.
  const std::string log = platform::readWholeFile(platform::Paths::cachesFolder() / "webServiceLog.txt").value_or("");
  const size_t at = log.find("getBookableRoomOfCurrentDay?loginName=demo&passwd=");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string rest = log.substr(at + std::strlen("getBookableRoomOfCurrentDay?loginName=demo&passwd="));
  // Takes the text up to the next parameter or the end of the line. It passes if that part is
  // empty or consists of asterisks only, so either way of hiding the password is accepted.
  EXPECT_EQ(rest.substr(0, rest.find_first_of("&\n")).find_first_not_of('*'), std::string::npos) << log;
}

TEST_F(Meeting, NewsArticlesAndPortraitsGoWithoutASessionHeader) {
  MeetingRecorder rec;
  QZNetwork net;
  net.delegate = &rec;
  server_->setFixture("cms/list", {{"articles", json::array()}});
  net.getDataWithUrlIsAsyn(server_->baseUrl() + "/cms/list?columnId=3", false);  // never blocks
  const std::filesystem::path attachment = home_.path() / "pic.jpg";
  ASSERT_TRUE(platform::writeFileAtomically(attachment, "JPEG"));
  // The title is handed over already escaped and must arrive with its blank, so it is neither
  // escaped twice nor left in its escaped form. The comment text of a complaint is different:
  // there "%41" is sent as typed.
  net.submitArticleDescriptionContentFilesData("标题%20一", "d", "c", {attachment.string()});
  server_->setFile("/portraits/u1.png", "PNG");
  // The path is completed with the portrait base of the context. The save name gets ".jpg"
  // whatever the type of the source, and it is cleaned so that "../" cannot lead out of the icon
  // folder.
  net.getUserIconWithImageUrlSaveName("/portraits/u1.png", "../u1");
  ASSERT_TRUE(pumpUntil([&] { return rec.types.size() == 3; }));
  EXPECT_EQ(rec.codes.size(), 0u);
  const auto sent = server_->requests();
  // The three requests run side by side and may reach the server in any order, so they are found
  // by their path and not by position.
  const auto news = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.path == "/cms/list"; });
  ASSERT_NE(news, sent.end());
  // The client adds the site id from the context to the query that the caller passed; the password
  // is not sent along.
  EXPECT_EQ(news->params.find("siteId")->second, "7");
  EXPECT_EQ(news->params.count("passwd"), 0u);
  const auto article = std::find_if(sent.begin(), sent.end(), [](const auto& r) {
    return r.path.find("article/submitArticle") != std::string::npos;
  });
  ASSERT_NE(article, sent.end());
  EXPECT_EQ(article->params.find("title")->second, "标题 一");
  // The file is sent under its base name, without the folder it was read from.
  EXPECT_EQ(article->files.at("files"), "pic.jpg");
  const std::filesystem::path icon =
      std::filesystem::path(OATool::getUserIconPathDirectory()) / networks::safeFileName("../u1.jpg");
  EXPECT_EQ(platform::readWholeFile(icon).value_or(""), "PNG");
}

}  // namespace

namespace {

TEST_F(Meeting, APortraitAnsweredWithAnErrorStatusIsNeitherWrittenNorReportedAsFinished) {
  MeetingRecorder rec;
  QZNetwork net;
  net.delegate = &rec;
  const std::filesystem::path icon = std::filesystem::path(OATool::getUserIconPathDirectory()) / "u2.jpg";
  std::filesystem::create_directories(icon.parent_path());
  // An earlier portrait is in place, so the first round shows what a failed load does to it. By
  // the second round it is already gone, and that round only shows that no error page is written.
  ASSERT_TRUE(platform::writeFileAtomically(icon, "OLD"));
  for (int status : {404, 500}) {
    portalserver::Behavior error = portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson);
    error.httpStatus = status;
    server_->setBehavior("/portraits/u2.png", error);
    // A file is registered for the same path as well, but the behaviour set above decides the
    // answer: the code that arrives is the error status.
    server_->setFile("/portraits/u2.png", "PNG");
    // Each round waits for exactly one code, so the one from the round before must not be counted.
    rec.codes.clear();
    net.getUserIconWithImageUrlSaveName("/portraits/u2.png", "u2");
    ASSERT_TRUE(pumpUntil([&] { return rec.codes.size() == 1; })) << status;
    EXPECT_EQ(rec.codes[0], status);
    EXPECT_FALSE(std::filesystem::exists(icon)) << status;  // the old one went, the error page did not come
  }
  // The objects are not cleared between the rounds, so this covers both: neither error status was
  // reported as a finished portrait.
  EXPECT_EQ(rec.objects.size(), 0u);
}

}  // namespace
