// The transfer layer against the test file service: both modes, resume from
// a partial file after a cut, stop and continue, expiry, refused tokens, a
// slow server, and local write failures.
#include <httplib.h>
#include <sys/resource.h>

#include <csignal>

#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "support/bounded_wait.h"
#include "transfer_fixture.h"
#include "util/http_fetch.h"

namespace fileassistant {
namespace {

using transfertest::md5;
using transfertest::randomBytes;
namespace fs = std::filesystem;

// 5242880 bytes. The tests that cut a transfer do so at two fifths of it, which is 2097152 bytes
// with no remainder.
constexpr size_t kFiveMegabytes = 5 * 1024 * 1024;

class FileTransferTest : public transfertest::TransferFixture {
 protected:
  // Runs one download to its end on the calling thread, without progress reports and with a cancel
  // flag that stays false. The partial file has the same path whatever the name, so a second call
  // in a test continues from what the first one left.
  TransferResult download(const std::string& url, const std::string& name, int timeout = 10, int retries = 0) {
    TransferRequest r;
    r.kind = TransferRequest::Kind::kDownload;
    r.url = url;
    r.destinationPath = (dir() / name).string();
    r.temporaryPath = (dir() / partialFileName(42, 4)).string();
    r.timeoutSeconds = timeout;
    r.retriesOnTimeout = retries;
    std::atomic<bool> cancel{false};
    return performTransfer(r, nullptr, cancel);
  }
  // The same path that download() and slowServiceRequest() write to; the two numbers must stay
  // equal in both places for the checks on the partial file to mean anything.
  fs::path partial() const { return dir() / partialFileName(42, 4); }

  // One try at a 4000-byte file with a 2 s time-out, for a slow service.
  TransferRequest slowServiceRequest(const std::string& key, const std::string& name) const {
    TransferRequest r;
    r.kind = TransferRequest::Kind::kDownload;
    r.url = resumableDownloadUrl(key);
    r.destinationPath = (dir() / name).string();
    r.temporaryPath = partial().string();
    r.timeoutSeconds = 2;
    r.retriesOnTimeout = 0;
    // The stated size also feeds the time limit of the whole try, so the tests with a slow service
    // depend on it matching the file they put there.
    r.maxBytes = 4000;
    return r;
  }

  // Sends the file from the given offset under a token that normally comes from
  // getUploadFileToken. The offset has to be what the service already holds: 0 for a new file, or
  // the uploadsize of its answer after a cut.
  TransferResult offsetUpload(const fs::path& file, const std::string& token, int64_t offset, int timeout = 10) {
    TransferRequest r;
    r.kind = TransferRequest::Kind::kOffsetUpload;
    r.url = resumableUploadUrl(token, 2);
    r.sourcePath = file.string();
    r.offset = offset;
    r.timeoutSeconds = timeout;
    r.retriesOnTimeout = 0;
    std::atomic<bool> cancel{false};
    return performTransfer(r, nullptr, cancel);
  }

  // Describes the file for the token request. Checksum and size are taken from the bytes passed in
  // and not read from the disk, so callers must have written those same bytes to the file. The
  // type 2 matches the one in offsetUpload's address.
  UploadFileModel modelFor(const fs::path& file, const std::string& bytes) {
    UploadFileModel m;
    m.upload_id = "42";
    m.userid = "1001";
    m.filemd5 = md5(bytes);
    m.filename = file.filename().string();
    m.filesize = static_cast<int64_t>(bytes.size());
    m.type = 2;
    return m;
  }
};

TEST_F(FileTransferTest, FiveMegabytesDownloadByteIdenticalInEachMode) {
  const std::string bytes = randomBytes(kFiveMegabytes, 1);
  const std::string key = files().putFile(bytes);
  for (bool legacy : {true, false}) {
    SCOPED_TRACE(legacy ? "legacy" : "resumable");
    std::string url = legacy ? legacyDownloadUrl(key) : resumableDownloadUrl(key);
    TransferResult r = download(url, "report.pdf");
    ASSERT_TRUE(r.ok()) << r.error << " " << r.status;
    EXPECT_EQ(md5(testsupport::readFile(dir() / "report.pdf")), md5(bytes));
    // A finished download leaves no partial file behind, so the next mode starts from nothing
    // instead of continuing.
    EXPECT_FALSE(fs::exists(partial()));
    // Removed so that the second mode cannot pass on the file the first one delivered.
    fs::remove(dir() / "report.pdf");
  }
}

TEST_F(FileTransferTest, FiveMegabytesUploadIntactInEachMode) {
  const std::string bytes = randomBytes(kFiveMegabytes, 2);
  // The space, "&" and "=" in the name would split or change the query if it were put in
  // unescaped; the end of the test checks that it arrived whole.
  const fs::path file = dir() / "clip a&b=c.amr";
  testsupport::writeFile(file, bytes);

  // Legacy: one multipart form; the answer body is the server key.
  TransferRequest legacy;
  legacy.kind = TransferRequest::Kind::kMultipartUpload;
  legacy.url = legacyUploadUrl(ServerConfig::getAudioFileUploadUrl(), file.filename().string());
  legacy.sourcePath = file.string();
  legacy.formField = "body";
  std::atomic<bool> cancel{false};
  TransferResult r = performTransfer(legacy, nullptr, cancel);
  ASSERT_TRUE(r.ok()) << r.error << " " << r.status << " " << r.body;
  // The body is used as the key under which the service stored the upload. The ASSERT comes before
  // the result is dereferenced.
  ASSERT_TRUE(files().fileBytes(r.body));
  EXPECT_EQ(md5(*files().fileBytes(r.body)), md5(bytes));

  // Resumable: a token, then the bytes from the offset the service holds.
  // The service holds the legacy copy already, so ask for another file.
  const std::string other = randomBytes(kFiveMegabytes, 3);
  // The same path now holds different bytes, so the model must be built from these as well, or its
  // checksum would describe the old content.
  testsupport::writeFile(file, other);
  auto answer = FileAssistantConn::getUploadFileToken(modelFor(file, other));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->value("result", ""), "success");
  // 0 means the service holds none of this file yet. The default of -1 keeps a missing field from
  // passing as that answer.
  EXPECT_EQ(answer->value("uploadsize", -1), 0);
  const std::string token = answer->value("token", "");
  r = offsetUpload(file, token, 0);
  ASSERT_TRUE(r.ok()) << r.error << " " << r.status << " " << r.body;
  EXPECT_EQ(nlohmann::json::parse(r.body).value("token", ""), token);
  EXPECT_EQ(md5(*files().fileBytes(token)), md5(other));
  // Each value went percent-encoded on its own: the name arrived whole.
  bool sawName = false;
  for (const auto& req : files().requests()) {
    // Each request with a filename overwrites the flag, so it is the last of them that decides.
    if (req.params.count("filename")) sawName = req.params.at("filename") == "clip a&b=c.amr";
  }
  EXPECT_TRUE(sawName);
}

TEST_F(FileTransferTest, DownloadCutAtFortyPercentContinuesFromThePartialFile) {
  const std::string bytes = randomBytes(kFiveMegabytes, 4);
  const std::string key = files().putFile(bytes);
  const int64_t cut = static_cast<int64_t>(kFiveMegabytes * 2 / 5);
  // The service breaks off this file's next download only, so the second call below is free to run
  // to its end.
  files().dropNextDownloadAfter(cut, key);

  TransferResult first = download(resumableDownloadUrl(key), "big.bin");
  EXPECT_FALSE(first.ok());
  EXPECT_FALSE(fs::exists(dir() / "big.bin"));
  ASSERT_TRUE(fs::exists(partial()));
  const auto held = static_cast<int64_t>(fs::file_size(partial()));
  EXPECT_GT(held, 0);
  // No more than the service sent can be on the disk, but the last bytes before the break may be
  // lost on the way. The test therefore asks for a range here and uses the real size from now on.
  EXPECT_LE(held, cut);

  TransferResult second = download(resumableDownloadUrl(key), "big.bin");
  ASSERT_TRUE(second.ok()) << second.error;
  // 206 is the answer to a range request; a 200 would mean that the whole file was sent again from
  // the start.
  EXPECT_EQ(second.status, 206);
  EXPECT_EQ(second.resumedFrom, held);
  // The byte count covers this transfer alone, without the part that was already on the disk.
  EXPECT_EQ(second.bytes, static_cast<int64_t>(kFiveMegabytes) - held);
  // Offsets in a range count from 0, so the number of bytes held is also the position of the first
  // missing one. With nothing after the dash the range runs to the end of the file.
  EXPECT_EQ(files().requests().back().range, "bytes=" + std::to_string(held) + "-");
  EXPECT_EQ(md5(testsupport::readFile(dir() / "big.bin")), md5(bytes));
}

TEST_F(FileTransferTest, UploadCutAtFortyPercentContinuesFromTheOffsetTheServiceHolds) {
  const std::string bytes = randomBytes(kFiveMegabytes, 5);
  const fs::path file = dir() / "movie.mp4";
  testsupport::writeFile(file, bytes);
  const int64_t cut = static_cast<int64_t>(kFiveMegabytes * 2 / 5);
  files().dropNextUploadAfter(cut);

  auto first = FileAssistantConn::getUploadFileToken(modelFor(file, bytes));
  ASSERT_TRUE(first);
  const std::string token = first->value("token", "");
  TransferResult cutOff = offsetUpload(file, token, 0);
  // A cut upload may end as a failed transfer or with an answer that is no success; either will
  // do. The body is looked at only when the transfer itself was ok.
  EXPECT_FALSE(cutOff.ok() && nlohmann::json::parse(cutOff.body, nullptr, false).value("result", "") == "success");
  EXPECT_EQ(files().heldBytes(token), cut);

  auto again = FileAssistantConn::getUploadFileToken(modelFor(file, bytes));
  ASSERT_TRUE(again);
  // The same checksum leads back to the same token, and uploadsize now tells where to go on.
  // Without that the client could not know how much of its upload arrived.
  EXPECT_EQ(again->value("token", ""), token);
  EXPECT_EQ(again->value("uploadsize", int64_t{-1}), cut);
  TransferResult rest = offsetUpload(file, token, cut);
  ASSERT_TRUE(rest.ok()) << rest.error;
  EXPECT_EQ(files().requests().back().contentOffset, std::to_string(cut));
  // Only the rest travels: 5242880 - 2097152 = 3145728 bytes.
  EXPECT_EQ(files().requests().back().bodyBytes, static_cast<int64_t>(kFiveMegabytes) - cut);
  EXPECT_EQ(md5(*files().fileBytes(token)), md5(bytes));
}

TEST_F(FileTransferTest, StoppedDownloadDeliversNothingAndContinuesLater) {
  const std::string bytes = randomBytes(kFiveMegabytes, 6);
  const std::string key = files().putFile(bytes);
  // The kind is left at its default, which has to be the download for this test to work.
  TransferRequest r;
  r.url = resumableDownloadUrl(key);
  r.destinationPath = (dir() / "doc.bin").string();
  r.temporaryPath = partial().string();

  // The service stops sending at 40% and waits, so the stop comes in the
  // middle of the transfer.
  const int64_t cut = static_cast<int64_t>(kFiveMegabytes * 2 / 5);
  files().holdNextDownloadAfter(cut, key);
  auto first = std::make_unique<FileTransfer>(r);
  bool finished = false;
  int64_t seen = 0;
  // Progress and the end come through callbacks while pumpUntil runs, so the locals they capture
  // must outlive both the transfer and the pumping.
  first->onProgress = [&](int64_t done, int64_t) { seen = done; };
  first->onFinished = [&](const TransferResult&) { finished = true; };
  first->start();
  ASSERT_TRUE(pumpUntil([&] { return seen == cut; }));
  // The cancel comes before the service is let go. The other way round, the rest of the file could
  // arrive first and the transfer might finish normally.
  first->cancel();
  files().releaseHeldDownload();
  ASSERT_TRUE(pumpUntil([&] { return first->hasStopped(); }));
  // Lets anything still queued on the main loop run, so a late finish callback would be seen by
  // the check that follows.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(finished);
  EXPECT_FALSE(fs::exists(dir() / "doc.bin"));
  const auto held = static_cast<int64_t>(fs::file_size(partial()));
  // Exact this time, because the test waited until the progress had reached the cut; every byte
  // that was reported must also be in the partial file.
  EXPECT_EQ(held, cut);

  // A new transfer with the same request: nothing but the partial file links it to the stopped
  // one.
  FileTransfer second(r);
  std::optional<TransferResult> end;
  int64_t lastDone = -1, lastTotal = -1;
  second.onProgress = [&](int64_t done, int64_t total) {
    lastDone = done;
    lastTotal = total;
  };
  second.onFinished = [&](const TransferResult& result) { end = result; };
  second.start();
  ASSERT_TRUE(pumpUntil([&] { return end.has_value(); }));
  ASSERT_TRUE(end->ok()) << end->error;
  EXPECT_EQ(end->resumedFrom, held);
  // The total is the size of the whole file and not of the part still to come, so 5242880 here and
  // not 3145728. A progress bar then goes on from where it stopped.
  EXPECT_EQ(lastTotal, static_cast<int64_t>(kFiveMegabytes));
  EXPECT_LE(lastDone, lastTotal);
  EXPECT_EQ(md5(testsupport::readFile(dir() / "doc.bin")), md5(bytes));
}

TEST_F(FileTransferTest, ExpiredFileAnswers404AndLeavesThePartialFile) {
  const std::string bytes = randomBytes(300000, 7);
  const std::string key = files().putFile(bytes);
  // With 1000 bytes in place the download has something to continue from, which puts the partial
  // file at risk when the answer is an error.
  testsupport::writeFile(partial(), bytes.substr(0, 1000));
  // Asked before and after the expiry, so the 404 further down is known to come from the expiry
  // and not from a wrong address.
  EXPECT_EQ(FileAssistantConn::getStatusCodeOfValidatingFileWithURLString(fileCheckUrl(key)), 200);
  files().expire(key);

  TransferResult r = download(resumableDownloadUrl(key), "gone.bin");
  EXPECT_EQ(r.status, 404);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(fs::exists(dir() / "gone.bin"));
  // The text of the error answer must not be appended to the partial file, which still holds
  // exactly its first 1000 bytes.
  EXPECT_EQ(testsupport::readFile(partial()), bytes.substr(0, 1000));
  EXPECT_EQ(FileAssistantConn::getStatusCodeOfValidatingFileWithURLString(fileCheckUrl(key)), 404);
}

TEST_F(FileTransferTest, NoAnswerIsStatusZeroAndNoToken) {
  const std::string url = fileCheckUrl("abc");
  server_.stop();
  FileAssistantConn::setTimeoutSecondsForTesting(2);
  EXPECT_EQ(FileAssistantConn::getStatusCodeOfValidatingFileWithURLString(url), 0);
  UploadFileModel m;
  m.filemd5 = std::string(32, 'a');
  EXPECT_FALSE(FileAssistantConn::getUploadFileToken(m));
  // The time-out is a static setting that would last into later tests. The checks above are
  // EXPECTs, which do not leave the test, so this reset is reached even when one of them fails.
  FileAssistantConn::setTimeoutSecondsForTesting(0);
}

TEST_F(FileTransferTest, RefusedTokenGivesNoUpload) {
  const std::string bytes = randomBytes(1000, 8);
  const fs::path file = dir() / "a.txt";
  testsupport::writeFile(file, bytes);
  files().setRefuseTokens(true);
  auto answer = FileAssistantConn::getUploadFileToken(modelFor(file, bytes));
  // A refusal is still an answer, so there is an object to read. That sets it apart from the
  // unreachable service above, where the result is empty.
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->value("result", ""), "success");
  EXPECT_FALSE(answer->contains("token"));
  // A post under a token the service never gave is refused too.
  TransferResult r = offsetUpload(file, "made-up", 0);
  EXPECT_EQ(r.status, 403);
}

TEST_F(FileTransferTest, SlowServerTimesOutAfterTheRetries) {
  const std::string key = files().putFile(randomBytes(1000, 9));
  // Each answer waits 2.5 s while a try gives up after 1 s, so all three tries must time out.
  files().setAnswerDelayMillis(2500);
  TransferResult r = download(resumableDownloadUrl(key), "slow.bin", /*timeout=*/1, /*retries=*/2);
  EXPECT_TRUE(r.timedOut);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(fs::exists(dir() / "slow.bin"));
  // The first try and two retries reached the service (it records each
  // once its delay has passed), and no more.
  auto downloads = [&] {
    size_t n = 0;
    for (const auto& q : files().requests()) {
      const auto token = q.params.find("token"), act = q.params.find("act");
      // Counts the requests for this file's token and leaves out those whose act is "q". A request
      // without an act counts as a download.
      if (token != q.params.end() && token->second == key && (act == q.params.end() || act->second != "q")) ++n;
    }
    return n;
  };
  // The client gives up before the service has recorded the last try, so the count may still be
  // short when download() returns. The loop waits for it, for 20 s at most.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (downloads() < 3 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(downloads(), 3u) << "the service did not see a first try and two retries";
}

TEST_F(FileTransferTest, UnwritableFolderFailsWithAMessage) {
  const std::string key = files().putFile(randomBytes(1000, 10));
  TransferRequest r;
  r.url = resumableDownloadUrl(key);
  // The folder "missing" is never made, so neither the partial file nor the final one can be
  // opened.
  r.destinationPath = (dir() / "missing" / "x.bin").string();
  r.temporaryPath = (dir() / "missing" / partialFileName(1, 4)).string();
  std::atomic<bool> cancel{false};
  TransferResult result = performTransfer(r, nullptr, cancel);
  EXPECT_TRUE(result.localFailure);
  // The message names the file by its last part alone, with no folder between "write" and the
  // name.
  EXPECT_NE(result.error.find("cannot write 1_4.zip"), std::string::npos) << result.error;
}

TEST_F(FileTransferTest, FullDiskFailsWithAMessageAndKeepsThePartialFile) {
  const std::string bytes = randomBytes(kFiveMegabytes, 11);
  const std::string key = files().putFile(bytes);
  // The file size limit stands in for a full disk: writes past it fail.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  // The old limit is read first so that it can be put back.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit goes down. The hard one stays as it was, since without it the process
  // might not be allowed to raise the limit again.
  small.rlim_cur = 1024 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  TransferResult full = download(resumableDownloadUrl(key), "full.bin");
  // Put back before the first check, because the limit holds for the whole process and would hit
  // every later write, also those of other tests.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(full.localFailure);
  EXPECT_NE(full.error.find("cannot write"), std::string::npos) << full.error;
  ASSERT_TRUE(fs::exists(partial()));
  // Everything up to the limit of 1048576 bytes was written and kept, and the later download goes
  // on from exactly there.
  EXPECT_EQ(fs::file_size(partial()), 1024u * 1024u);

  TransferResult later = download(resumableDownloadUrl(key), "full.bin");
  ASSERT_TRUE(later.ok()) << later.error;
  EXPECT_EQ(later.resumedFrom, 1024 * 1024);
  EXPECT_EQ(md5(testsupport::readFile(dir() / "full.bin")), md5(bytes));
}

// A file that grows past its bound stops there: a local failure that
// names the bound, and neither the file nor a partial one to continue.
TEST_F(FileTransferTest, AFilePastItsBoundStopsAndLeavesNothing) {
  const std::string key = files().putFile(randomBytes(kFiveMegabytes, 12));
  TransferRequest r;
  r.kind = TransferRequest::Kind::kDownload;
  r.url = resumableDownloadUrl(key);
  r.destinationPath = (dir() / "big.bin").string();
  r.temporaryPath = partial().string();
  r.retriesOnTimeout = 0;
  // A bound of 1 MiB on a file of 5 MiB. Unlike after the full disk, the partial file is removed
  // too: continuing it could never give a file within the bound.
  r.maxBytes = 1024 * 1024;
  std::atomic<bool> cancel{false};
  TransferResult over = performTransfer(r, nullptr, cancel);
  EXPECT_TRUE(over.localFailure);
  EXPECT_NE(over.error.find("bound"), std::string::npos) << over.error;
  EXPECT_FALSE(fs::exists(partial()));
  EXPECT_FALSE(fs::exists(dir() / "big.bin"));
  // Exactly at the bound it comes whole.
  r.maxBytes = static_cast<int64_t>(kFiveMegabytes);
  // The bound is inclusive: 5242880 bytes pass when 5242880 are allowed. With the partial file
  // gone this starts over from the first byte.
  EXPECT_TRUE(performTransfer(r, nullptr, cancel).ok());
  EXPECT_EQ(fs::file_size(dir() / "big.bin"), kFiveMegabytes);
}

// A service that trickles a file keeps it below the slowest rate a
// transfer takes: the try times out well before the file would be in
// (40 s at this rate), within its whole bound, and keeps what came for a
// later try.
TEST_F(FileTransferTest, ATricklingServiceTimesOutWithinTheWholeBound) {
  const std::string key = files().putFile(randomBytes(4000, 13));
  // 10 bytes every 100 ms are 100 bytes a second, a tenth of the slowest rate set below.
  files().trickleDownloads(10, 100);
  TransferRequest r = slowServiceRequest(key, "slow.bin");
  r.minBytesPerSecond = 1000;
  std::atomic<bool> cancel{false};
  const auto start = std::chrono::steady_clock::now();
  TransferResult result = performTransfer(r, nullptr, cancel);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(result.timedOut) << result.error;
  EXPECT_FALSE(fs::exists(dir() / "slow.bin"));
  EXPECT_TRUE(fs::exists(partial()));
  // Far above the limit of the whole try, which is at most 2 * 2 + 4000 / 1000 = 8 s, and still
  // below the 40 s the complete file would need.
  EXPECT_LT(took, std::chrono::seconds(30));
}

// The whole time of a try: the time-out twice, and the bytes at the whole
// rate, or at the slowest rate where that is higher.
TEST(TransferTimeLimit, GrowsWithTheBytesAtTheWholeRate) {
  struct Case {
    int timeout;
    int64_t rate;
    int64_t wholeRate;
    int64_t bytes;
    int64_t seconds;
  };
  // The first row is 2 * 30 = 60 s with no bytes; a MiB at 1024 a second adds 1024. Seconds round
  // up: 4001 bytes at 1000 take 5, and 4 + 5 = 9. A rate of 0 counts as 1 (60 + 100), a time-out
  // of 0 as 1 (2 + 1), and negative bytes as none. In the last row the slowest rate is the higher
  // one, so 40960 / 4096 = 10 is added to 60.
  const Case cases[] = {{30, 1024, 0, 0, 60},
                        {30, 1024, 0, 1024 * 1024, 1084},
                        {2, 1000, 0, 4001, 9},
                        {30, 0, 0, 100, 160},
                        {0, 1024, 0, 1, 3},
                        {30, 1024, 0, -5, 60},
                        {30, 1024, 0, int64_t{4} << 30, 60 + (int64_t{4} << 20)},
                        {30, 1024, 16384, int64_t{4} << 30, 60 + (int64_t{4} << 30) / 16384},
                        {30, 4096, 1024, 4096 * 10, 70}};
  for (const Case& c : cases) {
    TransferRequest r;
    r.timeoutSeconds = c.timeout;
    r.minBytesPerSecond = c.rate;
    r.wholeBytesPerSecond = c.wholeRate;
    EXPECT_EQ(transferTimeLimitSeconds(r, c.bytes), c.seconds) << c.timeout << " " << c.rate << " " << c.bytes;
  }
  // By default a 4 GiB file gets days, not weeks.
  EXPECT_LT(transferTimeLimitSeconds(TransferRequest{}, int64_t{4} << 30), 4 * 24 * 3600);
}

// The size a message states bounds its file, but never past the bound of a
// file of the file service.
TEST(TransferByteBound, TheStatedSizeIsCappedAtTheServicesBound) {
  // Read from the shared fetch limits instead of written out here, so the test still holds when
  // that limit changes.
  const int64_t service = static_cast<int64_t>(util::fetchLimit(util::FetchKind::kServiceFile).maxBytes);
  // Zero and negative sizes count as not stated and get the service's bound. A smaller size such
  // as 5000 holds as it is. One byte over the bound, or the largest value of the type, comes down
  // to it.
  const struct {
    int64_t stated;
    int64_t bound;
  } cases[] = {{0, service}, {-1, service}, {5000, 5000}, {service, service},
               {service + 1, service}, {INT64_MAX, service}};
  for (const auto& c : cases) {
    TransferRequest r;
    r.maxBytes = c.stated;
    EXPECT_EQ(downloadByteBound(r), c.bound) << c.stated;
  }
}

// A service that sends in bursts keeps every window above the slowest rate
// but would take 16 s for the file: the try ends at its whole bound (8 s)
// as timed out, and the file is not delivered.
TEST_F(FileTransferTest, AServiceSendingInBurstsEndsAtTheWholeBound) {
  const std::string key = files().putFile(randomBytes(4000, 14));
  // 25 bytes every 100 ms are 250 a second: 4000 bytes would take 16 s, and the rate stays above
  // the 100 set below, so slowness alone never ends this try.
  files().trickleDownloads(25, 100);
  TransferRequest r = slowServiceRequest(key, "bursts.bin");
  r.minBytesPerSecond = 100;
  // This gives the limit of 2 * 2 + 4000 / 1000 = 8 s, half of what the service needs.
  r.wholeBytesPerSecond = 1000;
  std::atomic<bool> cancel{false};
  TransferResult result = performTransfer(r, nullptr, cancel);
  EXPECT_TRUE(result.timedOut) << result.error;
  EXPECT_FALSE(result.ok());
  EXPECT_FALSE(fs::exists(dir() / "bursts.bin"));
  // Bytes did arrive, so it was the limit of the whole try that ended it and not a silent service.
  EXPECT_GT(result.bytes, 0) << "the bursts never came";
}

// An error page or an upload's answer that never ends: the first MiB is
// kept as the answer and the transfer stops there instead of reading on.
TEST_F(FileTransferTest, AnAnswerThatNeverEndsIsCutOnceItsKeptPartIsFull) {
  // Written on the server's thread and read by the test, hence atomic.
  std::atomic<int64_t> served{0};
  // At 256 MiB the server ends its answer by itself, so a client that reads on fails the check
  // below instead of hanging the test.
  constexpr int64_t safety = int64_t{256} << 20;
  auto endless = [&](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    // The first argument is the number of bytes sent so far, which serves as the measure of how
    // far the client let the answer run.
    res.set_chunked_content_provider("text/html", [&](size_t sent, httplib::DataSink& sink) {
      served = static_cast<int64_t>(sent);
      if (static_cast<int64_t>(sent) >= safety) {
        sink.done();
        return true;
      }
      static const std::string piece(64 * 1024, 'e');
      return sink.write(piece.data(), piece.size());
    });
  };
  httplib::Server server;
  server.Get("/file", endless);
  server.Post("/upload", endless);
  // The port is bound before the thread starts, so its number is known here and the address can be
  // built from it.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  testsupport::TestThread thread("serves an endless answer", [&] { server.listen_after_bind(); });
  const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
  while (!server.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_TRUE(server.is_running());
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const fs::path source = dir() / "up.bin";
  testsupport::writeFile(source, "bytes");
  for (const auto kind : {TransferRequest::Kind::kDownload, TransferRequest::Kind::kMultipartUpload}) {
    // Download and upload share one request here: the destination fields serve the first kind, the
    // source path the second.
    TransferRequest r;
    r.kind = kind;
    r.url = base + (kind == TransferRequest::Kind::kDownload ? "/file" : "/upload");
    r.destinationPath = (dir() / "endless.bin").string();
    r.temporaryPath = partial().string();
    r.sourcePath = source.string();
    r.retriesOnTimeout = 0;
    std::atomic<bool> cancel{false};
    served = 0;
    TransferResult result = performTransfer(r, nullptr, cancel);
    EXPECT_EQ(result.status, 404);
    // Breaking off a full answer is not an error of the transfer: the status stands and the kept
    // part is the body.
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.body.size(), kKeptAnswerBytes);
    // The limit is 64 MiB and not the kept size itself, because the server can run ahead of the
    // client by whatever the socket buffers take.
    EXPECT_LT(served.load(), safety / 4) << "the answer was read on past its kept part";
    EXPECT_FALSE(fs::exists(dir() / "endless.bin"));
  }
  // The stop must come before the join, since the thread stays in its listen call until the server
  // is stopped.
  server.stop();
  thread.join();
}

TEST_F(FileTransferTest, LogLinesCarryNoTokenOrSignature) {
  const std::string key = files().putFile(randomBytes(1000, 12));
  // With the file expired the download gets an error answer, so the lines checked here include
  // those of a failed transfer.
  files().expire(key);
  download(resumableDownloadUrl(key), "x.bin");
  auto lines = services_->logLines();
  // Without any lines the loop would check nothing and the test would pass for no reason.
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(line.find("mdkey"), std::string::npos) << line;
  }
}

// The two download interfaces of the file service and the local names of a
// downloaded file.
TEST_F(FileTransferTest, DownloadUrlsOfBothInterfacesAndStoredNames) {
  const std::string base = "http://127.0.0.1:" + std::to_string(server_.port()) + "/";
  struct Url {
    std::string url, prefix, userParam;
  } urls[] = {
      {legacyDownloadUrl(downloadToken("abc_1")), base + "filedown?key=abc&uid=", "&uid=1001&t="},
      // The resumable query has two "&" before the user id, as the service knows it.
      {resumableDownloadUrl(downloadToken("abc")), base + "FilesService/download/?token=abc&&userid=",
       "&userid=1001&t="},
  };
  for (const auto& u : urls) {
    SCOPED_TRACE(u.url);
    // Only the fixed start is compared as a whole. The parameters after it are looked for by name,
    // without a check of their values.
    EXPECT_EQ(u.url.rfind(u.prefix, 0), 0u);
    EXPECT_NE(u.url.find(u.userParam), std::string::npos);
    EXPECT_NE(u.url.find("&guid="), std::string::npos);
    EXPECT_NE(u.url.find("&mdkey="), std::string::npos);
  }
  // The body goes in before the last dot, so "report.final.pdf" keeps its ending, and its own
  // suffix "_1" is dropped first. A name without a dot gets the body at its end.
  struct Name {
    const char *file, *body, *stored;
  } names[] = {{"report.final.pdf", "abc_1", "report.final_abc.pdf"}, {"README", "abc", "README_abc"}};
  for (const auto& n : names) EXPECT_EQ(storedFileName(n.file, n.body), n.stored);
}

TEST(TransferNames, PartialNamesAndTokensAndEscaping) {
  EXPECT_EQ(partialFileName(42, 4), "42_4.zip");
  EXPECT_EQ(downloadToken("abc_1"), "abc");
  EXPECT_EQ(downloadToken("abc"), "abc");
  // Escaping works on the UTF-8 bytes, so the one Chinese character becomes three groups. A space
  // turns into %20 and not "+", and the slash is escaped as well, because this is for a single
  // value and not for a path.
  EXPECT_EQ(escapeValue("a&b=c d/中"), "a%26b%3Dc%20d%2F%E4%B8%AD");
  // Letters, digits and the four marks "-", "_", "." and "~" need no escaping in a URL and pass
  // unchanged.
  EXPECT_EQ(escapeValue("A-z_0.~"), "A-z_0.~");
}

}  // namespace
}  // namespace fileassistant
