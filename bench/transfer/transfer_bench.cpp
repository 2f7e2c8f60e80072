// A 50 MB resumable download and upload through the transfer layer against
// a plain libcurl transfer of the same file from the same test file service
// on loopback, measured in the same run. Prints the ratios (layer / plain);
// the target is at least 0.8.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "../bench_options.h"
#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "imserver/file_service.h"
#include "platform/paths.h"
#include "store/records/server_config.h"
#include "util/digest.h"

namespace {

namespace fs = std::filesystem;
using fileassistant::TransferRequest;
// 52,428,800 bytes: the size of the generated file, the length declared for both uploads and the
// base of every rate printed.
constexpr size_t kFileBytes = 50u * 1024 * 1024;

// Runs the file service in this process and points the client's configuration at it, so the plain
// and the layer transfers use the same server, files and folder.
struct Setup {
  fs::path dir;
  imserver::FileService server{[] { return imserver::Directory{}; }};
  std::string bytes;
  std::string uploadMd5;  // the uploaded file differs from the downloaded one
  std::string key;
  fs::path source;

  Setup() {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("transfer_bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    platform::Paths::setHomeFolder(dir);
    server.setRequireSignature(false);
    server.start();
    {
      std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
      ServerConfig& c = ServerConfig::shareServerConfig();
      c.fileServer = "127.0.0.1";
      // The port is read from the running server, so start() has to come before this block.
      c.fileServerPort = server.port();
      c.fileServerUrl = "/";
    }
    // A fixed seed gives the same bytes in every run, so the file's MD5 doesn't change between
    // runs either.
    std::mt19937 gen(7);
    bytes.resize(kFileBytes);
    for (auto& c : bytes) c = static_cast<char>(gen() & 0xFF);
    key = server.messageFiles().putFile(bytes);
    std::string upload = bytes;
    // Flipping the lowest bit of the first byte is enough to give the upload an MD5 of its own,
    // while its size stays the same.
    upload[0] = static_cast<char>(upload[0] ^ 1);
    uploadMd5 = util::md5Hex(upload);
    source = dir / "source.bin";
    // The unnamed stream is closed at the end of this statement, so the whole file is flushed
    // before an upload opens it.
    std::ofstream(source, std::ios::binary) << upload;
  }
  ~Setup() {
    // The server stops before its folder goes; the error_code overload keeps a failed removal from
    // throwing out of the destructor.
    server.stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Built on the first call and kept until the program exits, so the benchmarks and the rounds in
// main share one server and one pair of files.
Setup& setup() {
  static Setup s;
  return s;
}

// libcurl aborts a transfer when its write callback answers a count other than the one it was
// given, so a failed or short write answers 0.
size_t toFd(char* data, size_t size, size_t count, void* context) {
  int fd = *static_cast<int*>(context);
  return ::write(fd, data, size * count) == static_cast<ssize_t>(size * count) ? size * count : 0;
}

size_t fromFile(char* buffer, size_t size, size_t count, void* context) {
  // An item size of 1 makes fread's result a count of bytes, which libcurl expects; 0 at the end
  // of the file ends the body.
  return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(context));
}

// Without a write callback libcurl would print the answer's body to stdout; claiming the full
// count lets the transfer go on.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// The baseline: one plain libcurl GET into a file.
void plainDownload() {
  Setup& s = setup();
  fs::path out = s.dir / "plain.bin";
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CURL* c = curl_easy_init();
  std::string url = fileassistant::resumableDownloadUrl(s.key);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toFd);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &fd);
  curl_easy_perform(c);
  curl_easy_cleanup(c);
  ::close(fd);
  fs::remove(out);
}

// Fetches the same URL as plainDownload, but through performTransfer, with a progress callback
// that does nothing and a cancel flag that is never set.
void layerDownload() {
  Setup& s = setup();
  TransferRequest r;
  r.url = fileassistant::resumableDownloadUrl(s.key);
  r.destinationPath = (s.dir / "layer.bin").string();
  r.temporaryPath = (s.dir / fileassistant::partialFileName(1, 4)).string();
  std::atomic<bool> cancel{false};
  auto result = fileassistant::performTransfer(r, [](int64_t, int64_t) {}, cancel);
  if (!result.ok()) std::fprintf(stderr, "download failed: %s\n", result.error.c_str());
  // Removed like the plain copy, so both downloads pay for the removal and the next one finds no
  // finished file.
  fs::remove(r.destinationPath);
}

// A fresh token for the source file (the last upload's copy removed).
std::string freshToken() {
  Setup& s = setup();
  UploadFileModel m;
  m.filemd5 = s.uploadMd5;
  m.filename = "source.bin";
  m.filesize = static_cast<int64_t>(kFileBytes);
  m.type = 2;
  auto answer = FileAssistantConn::getUploadFileToken(m);
  std::string token = answer ? answer->value("token", "") : "";
  // A size other than 0 means the service already holds data for this MD5, as after an earlier
  // upload. That copy is removed by the token just answered, then a second request gets the token
  // to use. A missing answer gives an empty token.
  if (answer && answer->value("uploadsize", 0) != 0) {
    s.server.messageFiles().removeFile(token);
    answer = FileAssistantConn::getUploadFileToken(m);
    token = answer ? answer->value("token", "") : "";
  }
  return token;
}

void plainUpload(const std::string& token) {
  Setup& s = setup();
  std::FILE* f = std::fopen(s.source.c_str(), "rb");
  CURL* c = curl_easy_init();
  std::string url = fileassistant::resumableUploadUrl(token, 2);
  curl_slist* h = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
  // Offset 0 sends the file from its first byte, so the whole 50 MB is transferred.
  h = curl_slist_append(h, "Content-Offset: 0");
  // An empty value takes out the "Expect: 100-continue" header libcurl may add to a large POST,
  // and with it the wait for the server's go-ahead.
  h = curl_slist_append(h, "Expect:");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, fromFile);
  curl_easy_setopt(c, CURLOPT_READDATA, f);
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(kFileBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_perform(c);
  curl_easy_cleanup(c);
  // libcurl doesn't copy the header list, so it is freed only after the transfer is done.
  curl_slist_free_all(h);
  std::fclose(f);
}

// Sends the same source file to the same kind of URL as plainUpload; here the layer opens the file
// itself from its path.
void layerUpload(const std::string& token) {
  Setup& s = setup();
  TransferRequest r;
  r.kind = TransferRequest::Kind::kOffsetUpload;
  r.url = fileassistant::resumableUploadUrl(token, 2);
  r.sourcePath = s.source.string();
  std::atomic<bool> cancel{false};
  auto result = fileassistant::performTransfer(r, [](int64_t, int64_t) {}, cancel);
  if (!result.ok()) std::fprintf(stderr, "upload failed: %s\n", result.error.c_str());
}

void BM_PlainDownload(benchmark::State& state) {
  for (auto _ : state) plainDownload();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
void BM_ResumableDownload(benchmark::State& state) {
  for (auto _ : state) layerDownload();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
void BM_PlainUpload(benchmark::State& state) {
  for (auto _ : state) {
    // Getting the token may also delete the last copy, so it is kept out of the measured time.
    state.PauseTiming();
    std::string token = freshToken();
    state.ResumeTiming();
    plainUpload(token);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
void BM_ResumableUpload(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string token = freshToken();
    state.ResumeTiming();
    layerUpload(token);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
// Fixed counts keep the library from choosing its own: 5 downloads move 250 MB, 3 uploads 150 MB.
BENCHMARK(BM_PlainDownload)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResumableDownload)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainUpload)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResumableUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

// Wall time of one call on a clock that never goes back; takes a plain function or a lambda.
template <typename Fn>
double seconds(Fn&& fn) {
  auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Takes the library's own flags out of argv first, so the options read below are what is left.
  benchmark::Initialize(&argc, argv);
  int rounds = 5;  // --rounds=N after the benchmark flags
  bench::readIntOptions(argc, argv, {{"--rounds=", &rounds, 1}});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Interleaved rounds, best of each, so load on a shared machine hits both alike.
  double plainDown = 1e9, layerDown = 1e9, plainUp = 1e9, layerUp = 1e9;
  for (int round = 0; round < rounds; ++round) {
    plainDown = std::min(plainDown, seconds(plainDownload));
    layerDown = std::min(layerDown, seconds(layerDownload));
    std::string t = freshToken();
    plainUp = std::min(plainUp, seconds([&] { plainUpload(t); }));
    // The upload just timed left its copy on the server, so the second one needs a token of its
    // own, again fetched outside the timing.
    t = freshToken();
    layerUp = std::min(layerUp, seconds([&] { layerUpload(t); }));
  }
  const double mb = static_cast<double>(kFileBytes) / (1024 * 1024);
  std::printf("50 MB download: plain libcurl %.0f MB/s, resumable layer %.0f MB/s\n", mb / plainDown, mb / layerDown);
  std::printf("50 MB upload:   plain libcurl %.0f MB/s, resumable layer %.0f MB/s\n", mb / plainUp, mb / layerUp);
  // Times divide the other way round from speeds: 0.10 s plain and 0.125 s through the layer give
  // 0.80, the layer at 80% of plain speed.
  std::printf("ratio download layer/plain: %.2f (target >= 0.80)\n", plainDown / layerDown);
  std::printf("ratio upload layer/plain:   %.2f (target >= 0.80)\n", plainUp / layerUp);
  return 0;
}
