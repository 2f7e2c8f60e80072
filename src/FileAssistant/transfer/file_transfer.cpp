/*
 * Moves one file over HTTP with curl: a download through a temporary file, or an upload from an
 * offset or as a form. performTransfer blocks its caller and repeats runOnce after a time-out or a
 * 416; runOnce sets up one curl handle, whose callbacks share an Attempt that says where the bytes
 * go and why a try was stopped. FileTransfer runs this on a detached thread and posts progress,
 * result and stop notices to the main loop. Its Shared state is held by thread and posts as well,
 * so the object may be destroyed while a try is still ending.
 */
#include "FileAssistant/transfer/file_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "FileAssistant/transfer/transfer_tunables.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "util/LogUtil.h"
#include "util/http_fetch.h"

namespace fileassistant {

using util::urlWithoutQuery;

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A file descriptor closed once.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    close();
    fd_ = fd;
  }
  // 0, or the errno of a failed close.
  int close() {
    // A closed or never opened descriptor counts as success, so runOnce can close early to see the
    // error and the destructor then does nothing.
    if (fd_ < 0) return 0;
    int rc = ::close(fd_);
    // Forgotten even when the close fails: the number may already belong to another file, and a
    // second close would hit that one.
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// "/tmp/a.part" gives "a.part", and a path without a slash comes back whole. The error texts use
// it to leave the directories out.
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The state of one try, shared by runOnce and the curl callbacks. It holds references to the
// caller's request, progress and cancel flag, so it must not outlive the call.
struct Attempt {
  Attempt(const TransferRequest& r, const TransferProgress& p, const std::atomic<bool>& c)
      : request(r), progress(p), cancel(c) {}
  const TransferRequest& request;
  const TransferProgress& progress;
  const std::atomic<bool>& cancel;
  CURL* curl = nullptr;

  // Downloads.
  int fd = -1;
  // The length of the partial file when the try starts; decide() sets it to 0 when the server
  // sends the whole file instead.
  int64_t startOffset = 0;
  // Still false after the transfer when no body byte arrived, which runOnce uses to recognise an
  // empty answer.
  bool decided = false;
  bool toFile = false;
  int64_t rangeStart = -1;  // from "Content-Range"
  int64_t rangeTotal = -1;
  std::string localError;
  int64_t maxBytes = 0;
  bool overBound = false;
  // The kept part of an answer that is not the file is full: the rest is
  // not read.
  bool answerFull = false;

  // Uploads.
  std::FILE* source = nullptr;
  int64_t fileSize = 0;

  std::string body;  // an upload's answer, a refused download's body
  // Bytes the download-write and upload-read callbacks handled in this try; the part kept from
  // earlier tries is not in it.
  int64_t moved = 0;
  // Starts at -1 so that a first report of 0 bytes counts as a change.
  int64_t lastDone = -1;
};

// curl's header data has no terminating zero, so the line is copied before it is parsed. Returning
// less than the full length would make curl fail the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* context) {
  auto* a = static_cast<Attempt*>(context);
  std::string line(data, size * count);
  if (line.size() > 14 && strncasecmp(line.c_str(), "Content-Range:", 14) == 0) {
    long long from = -1, to = -1, total = -1;
    // "bytes 500-999/1000" gives start 500 and total 1000. Two matches are enough, because an
    // unknown total is sent as "*" and then stays -1.
    if (std::sscanf(line.c_str() + 14, " bytes %lld-%lld/%lld", &from, &to, &total) >= 2) {
      a->rangeStart = from;
      a->rangeTotal = total;
    }
  }
  return size * count;
}

// Decides at the first body byte where the answer goes: a 206 continues the
// temporary file at its length, another 2xx starts it again, anything else
// is kept in memory and leaves the file alone.
bool decide(Attempt& a) {
  a.decided = true;
  long code = 0;
  curl_easy_getinfo(a.curl, CURLINFO_RESPONSE_CODE, &code);
  curl_off_t announced = -1;
  curl_easy_getinfo(a.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  // A file announced larger than it may be is refused before its first byte.
  auto announcedOver = [&](int64_t before) {
    // The announced length covers only this answer, so the part already on disk is taken off
    // first: with a bound of 1000 and 600 kept, 400 passes and 401 is refused. A length of -1 is
    // unknown and is left to the count in onDownloadWrite.
    if (announced < 0 || announced <= a.maxBytes - before) return false;
    a.overBound = true;
    a.localError = "the file passes its bound of " + std::to_string(a.maxBytes) + " bytes";
    return true;
  };
  if (code == 206) {
    // A 206 without a readable Content-Range has the start -1 and is refused here too; appending
    // it could silently spoil the file.
    if (a.rangeStart != a.startOffset) {
      a.localError = "the answer continues at another offset than the partial file";
      return false;
    }
    if (announcedOver(a.startOffset)) return false;
    a.toFile = true;
    return true;
  }
  if (code >= 200 && code < 300) {
    if (announcedOver(0)) return false;
    a.toFile = true;
    if (a.startOffset > 0) {
      // Both calls are needed: truncating does not move the write position, and writing on at the
      // old one would leave a gap of zeros at the front.
      if (::ftruncate(a.fd, 0) != 0 || ::lseek(a.fd, 0, SEEK_SET) != 0) {
        a.localError = std::string("cannot restart the partial file: ") + std::strerror(errno);
        return false;
      }
      a.startOffset = 0;
    }
  }
  return true;
}

// Keeps an answer up to kKeptAnswerBytes; once that is full the transfer
// ends, since the rest is never looked at (an error page that never ends
// holds no connection).
size_t keepAnswer(Attempt& a, const char* data, size_t len) {
  // The inner minimum keeps the unsigned subtraction from wrapping below zero.
  const size_t room = kKeptAnswerBytes - std::min(kKeptAnswerBytes, a.body.size());
  a.body.append(data, std::min(len, room));
  if (len < room) return len;
  a.answerFull = true;
  // An exact fit is accepted, and the next piece then finds no room and returns 0. curl takes a
  // short count as a write error, which endedByFullAnswer turns back into success.
  return len == room ? len : 0;
}

size_t onDownloadWrite(char* data, size_t size, size_t count, void* context) {
  auto* a = static_cast<Attempt*>(context);
  const size_t len = size * count;
  // A refusal returns 0 to stop curl; the reason is already in localError.
  if (!a->decided && !decide(*a)) return 0;
  if (!a->toFile) {
    return keepAnswer(*a, data, len);
  }
  // Checked for each piece, so the bound also holds when no length was announced. With a bound of
  // 1000, 600 kept and 300 moved, a piece of 101 bytes is refused whole.
  if (static_cast<int64_t>(len) > a->maxBytes - a->startOffset - a->moved) {
    a->overBound = true;
    a->localError = "the file passes its bound of " + std::to_string(a->maxBytes) + " bytes";
    return 0;
  }
  if (!platform::writeAll(a->fd, data, len)) {
    a->localError = "cannot write " + baseName(a->request.temporaryPath) + ": " + std::strerror(errno);
    return 0;
  }
  a->moved += static_cast<int64_t>(len);
  return len;
}

size_t onAnswerWrite(char* data, size_t size, size_t count, void* context) {
  return keepAnswer(*static_cast<Attempt*>(context), data, size * count);
}

size_t onUploadRead(char* buffer, size_t size, size_t count, void* context) {
  auto* a = static_cast<Attempt*>(context);
  size_t n = std::fread(buffer, 1, size * count, a->source);
  // fread returns 0 both at the end and on an error. Passing an error on as 0 would tell curl that
  // the file had ended, so it aborts instead.
  if (n == 0 && std::ferror(a->source)) {
    a->localError = "cannot read " + baseName(a->request.sourcePath) + ": " + std::strerror(errno);
    return CURL_READFUNC_ABORT;
  }
  a->moved += static_cast<int64_t>(n);
  return n;
}

int onProgress(void* context, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  auto* a = static_cast<Attempt*>(context);
  // A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK. This is how cancel() reaches
  // a running try, and it comes before the check for a listener so that it works without one.
  if (a->cancel.load()) return 1;
  if (!a->progress) return 0;
  int64_t done = 0, total = 0;
  switch (a->request.kind) {
    case TransferRequest::Kind::kDownload:
      // The body of a refused download is not the file and is not reported as progress.
      if (!a->toFile) return 0;
      // curl counts this try only: with 400 bytes kept and 100 received, the report is 500. The
      // total comes from Content-Range when known, else 400 plus the length of this answer.
      done = a->startOffset + dlnow;
      total = a->rangeTotal > 0 ? a->rangeTotal : a->startOffset + dltotal;
      break;
    case TransferRequest::Kind::kOffsetUpload:
      done = a->request.offset + ulnow;
      total = a->fileSize;
      break;
    case TransferRequest::Kind::kMultipartUpload:
      // curl's own numbers include the form's framing, so the total is somewhat larger than the
      // file.
      done = ulnow;
      total = ultotal;
      break;
  }
  // Repeated numbers are dropped, and so is a total of 0, which is what an unknown length gives.
  if (done != a->lastDone && total > 0) {
    a->lastDone = done;
    a->progress(done, total);
  }
  return 0;
}

void commonOptions(CURL* c, const TransferRequest& r, Attempt& a) {
  curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
  // Transfers run on threads of their own, where curl must not use signals for its time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed: its 3xx status and body come back to the caller like any other
  // answer that is not 2xx.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(r.timeoutSeconds));
  // Slower than the floor for a whole time-out is the time-out: a long file
  // on a slow line is never cut while it still moves at a usable rate.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max<int64_t>(1, r.minBytesPerSecond)));
  // Works together with the speed limit above, which is kept at 1 or more because 0 would switch
  // the check off.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.timeoutSeconds));
  // Without this curl never calls onProgress, and cancelling would stop working along with the
  // reports.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &a);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &a);
}

// The whole time of a try with `bytes` to move.
void limitWholeTime(CURL* c, const TransferRequest& r, int64_t bytes) {
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(transferTimeLimitSeconds(r, bytes)));
}

// An answer cut once its kept part was full came all the same.
CURLcode endedByFullAnswer(CURLcode code, const Attempt& a) {
  // Both conditions count: a write error from the disk or from the byte bound leaves answerFull
  // false and stays an error.
  return code == CURLE_WRITE_ERROR && a.answerFull ? CURLE_OK : code;
}

// curl does not fill the detail buffer for every failure, so the general text for the code stands
// in.
std::string errorText(CURLcode code, const char* detail) {
  return detail[0] ? std::string(detail) : std::string(curl_easy_strerror(code));
}

// One try of the request; fills the result's status, body and error.
void runOnce(const TransferRequest& r, const TransferProgress& progress, const std::atomic<bool>& cancel,
             TransferResult& result) {
  // Clears what an earlier try left, such as timedOut, which would otherwise set off another
  // retry.
  result = TransferResult{};
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.error = "cannot start a request";
    return;
  }
  Attempt a{r, progress, cancel};
  a.curl = curl.get();
  commonOptions(curl.get(), r, a);
  char detail[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, detail);

  Fd fd;
  std::unique_ptr<std::FILE, FileCloser> source;
  // curl does not copy the header list or the form, so their owners must live until the transfer
  // has ended.
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  auto failLocal = [&](const std::string& what) {
    result.localFailure = true;
    result.error = what;
  };

  if (r.kind == TransferRequest::Kind::kDownload) {
    // With resuming allowed the old content stays and is continued; otherwise each try starts from
    // an empty file.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (r.allowResume ? 0 : O_TRUNC);
    fd.reset(::open(r.temporaryPath.c_str(), flags, 0600));
    if (fd.get() < 0) return failLocal("cannot write " + baseName(r.temporaryPath) + ": " + std::strerror(errno));
    // Gives the length to resume from and also puts the write position at the end, where a 206
    // goes on.
    off_t end = ::lseek(fd.get(), 0, SEEK_END);
    a.fd = fd.get();
    a.startOffset = end > 0 ? end : 0;
    a.maxBytes = downloadByteBound(r);
    result.resumedFrom = a.startOffset;
    std::string range;
    if (a.startOffset > 0) {
      // CURLOPT_RANGE rather than RESUME_FROM: a server that ignores the
      // range and sends the whole file is then handled here, not refused.
      range = std::to_string(a.startOffset) + "-";
      curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
    }
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    // A partial file longer than the bound makes this negative; transferTimeLimitSeconds counts
    // that as 0.
    limitWholeTime(curl.get(), r, a.maxBytes - a.startOffset);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onDownloadWrite);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &a);
    CURLcode code = endedByFullAnswer(curl_easy_perform(curl.get()), a);
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    result.bytes = a.moved;
    result.body = a.body;
    // Closed before the rename, because a close can still report a failed write, and such a file
    // must not reach the destination.
    int closeError = fd.close();
    if (a.overBound) {
      // Nothing of a file past its bound is kept: a later try would only
      // continue it.
      std::error_code ec;
      std::filesystem::remove(r.temporaryPath, ec);
    }
    // Comes before curl's code, which would only speak of a write error where localError knows the
    // cause.
    if (!a.localError.empty()) return failLocal(a.localError);
    if (closeError != 0) return failLocal("cannot write " + baseName(r.temporaryPath) + ": " + std::strerror(closeError));
    // The partial file stays in place here, so a later try that may resume goes on from it.
    if (code != CURLE_OK) {
      result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
      result.error = code == CURLE_ABORTED_BY_CALLBACK ? "cancelled" : errorText(code, detail);
      return;
    }
    // Another status leaves the error empty and moves no file; the caller has to look at the
    // status.
    if (status >= 200 && status < 300) {
      if (!a.decided) {
        // An empty 2xx body: the partial file must not stand for the file.
        if (a.startOffset > 0 && status != 206 && ::truncate(r.temporaryPath.c_str(), 0) != 0) {
          return failLocal(std::string("cannot restart the partial file: ") + std::strerror(errno));
        }
      }
      // The destination appears only now, complete and in one step. A rename does not cross file
      // systems, so both paths must lie on the same one.
      if (std::rename(r.temporaryPath.c_str(), r.destinationPath.c_str()) != 0) {
        return failLocal("cannot move the file to " + baseName(r.destinationPath) + ": " + std::strerror(errno));
      }
    }
    return;
  }

  source.reset(std::fopen(r.sourcePath.c_str(), "rb"));
  if (!source) return failLocal("cannot read " + baseName(r.sourcePath) + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fileno(source.get()), &st) != 0) return failLocal("cannot read " + baseName(r.sourcePath));
  a.fileSize = st.st_size;
  // A header name without a value removes curl's own "Expect: 100-continue", which can hold an
  // upload back while it waits for the server's go-ahead.
  headers.reset(curl_slist_append(nullptr, "Expect:"));
  if (r.kind == TransferRequest::Kind::kOffsetUpload) {
    // An offset equal to the file's size is allowed and posts an empty body.
    if (r.offset < 0 || r.offset > a.fileSize) return failLocal("the offset lies beyond the file");
    if (::fseeko(source.get(), r.offset, SEEK_SET) != 0) return failLocal("cannot read " + baseName(r.sourcePath));
    a.source = source.get();
    curl_slist_append(headers.get(), "Content-Type: application/octet-stream");
    curl_slist_append(headers.get(), ("Content-Offset: " + std::to_string(r.offset)).c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, onUploadRead);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &a);
    // Only the rest is announced: 1000 bytes from offset 400 give 600, which is what onUploadRead
    // delivers.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(a.fileSize - r.offset));
  } else {
    // The file was opened to check and measure it; curl opens it again by its path for the form.
    source.reset();
    mime.reset(curl_mime_init(curl.get()));
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, r.formField.c_str());
    if (curl_mime_filedata(part, r.sourcePath.c_str()) != CURLE_OK) {
      return failLocal("cannot read " + baseName(r.sourcePath));
    }
    // Set after curl_mime_filedata, which puts in the local file's own name.
    std::string shown = r.formFileName.empty() ? baseName(r.sourcePath) : r.formFileName;
    curl_mime_filename(part, shown.c_str());
    if (!r.formContentType.empty()) curl_mime_type(part, r.formContentType.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
  }
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  limitWholeTime(curl.get(), r, r.kind == TransferRequest::Kind::kOffsetUpload ? a.fileSize - r.offset : a.fileSize);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onAnswerWrite);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &a);
  const CURLcode code = endedByFullAnswer(curl_easy_perform(curl.get()), a);
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  result.status = static_cast<int>(status);
  result.body = a.body;
  result.bytes = a.moved;
  if (!a.localError.empty()) return failLocal(a.localError);
  if (code != CURLE_OK) {
    result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    result.error = code == CURLE_ABORTED_BY_CALLBACK ? "cancelled" : errorText(code, detail);
  }
}

}  // namespace

// A request can only lower the bound: 0 or less means it has none of its own, and a larger value
// is cut to the kind's.
int64_t downloadByteBound(const TransferRequest& request) {
  const auto kindBound = static_cast<int64_t>(util::fetchLimit(util::FetchKind::kServiceFile).maxBytes);
  return request.maxBytes > 0 ? std::min(request.maxBytes, kindBound) : kindBound;
}

// Two time-outs plus the time the bytes take at the higher of the two rates, rounded up. With a
// time-out of 30, a rate of 5000 and 12001 bytes that is 60 + 3 = 63 seconds. The lower limit of 1
// keeps the division from failing on a rate of 0.
int64_t transferTimeLimitSeconds(const TransferRequest& request, int64_t bytes) {
  const int64_t rate = std::max<int64_t>({1, request.minBytesPerSecond, request.wholeBytesPerSecond});
  const int64_t timeout = std::max(1, request.timeoutSeconds);
  return 2 * timeout + (std::max<int64_t>(0, bytes) + rate - 1) / rate;
}

TransferResult performTransfer(const TransferRequest& request, const TransferProgress& progress,
                               const std::atomic<bool>& cancel) {
  // Several transfers may start at once on their own threads, and curl's global setup must be done
  // once, before the first handle.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The query is left out of the log, here and in the lines below.
  LogUtil::debug("performTransfer url is " + urlWithoutQuery(request.url));
  TransferResult result;
  int timeoutsLeft = request.retriesOnTimeout;
  bool restartedWhole = false;
  for (;;) {
    runOnce(request, progress, cancel, result);
    // Checked before the retries, so a cancelled transfer is not started again.
    if (cancel.load()) break;
    // Only a time-out uses up a retry: with 2 allowed, the third time-out is returned. A download
    // that may resume continues its partial file.
    if (result.timedOut && timeoutsLeft-- > 0) {
      LogUtil::debug("performTransfer timed out, trying again: " + urlWithoutQuery(request.url));
      continue;
    }
    // 416: the partial file is no prefix the server can continue (longer
    // than the file, or another file); fetch it whole once.
    if (request.kind == TransferRequest::Kind::kDownload && result.status == 416 && result.resumedFrom > 0 &&
        !restartedWhole) {
      // Once only, so a server that keeps answering 416 cannot hold the loop. If the truncation
      // fails, the 416 is returned.
      restartedWhole = true;
      if (::truncate(request.temporaryPath.c_str(), 0) == 0) continue;
    }
    break;
  }
  if (!result.error.empty()) {
    LogUtil::debug("performTransfer failed, " + result.error + ": " + urlWithoutQuery(request.url));
  }
  return result;
}

struct FileTransfer::Shared {
  // Nothing sets this back, so after a cancel the object delivers no more progress or results.
  std::atomic<bool> cancel{false};
  std::atomic<bool> running{false};
  std::atomic<bool> progressPending{false};
  // True before the first start, so whenStopped does not wait for a thread that was never begun.
  std::atomic<bool> stopped{true};
  std::atomic<int64_t> done{0};
  std::atomic<int64_t> total{0};
  TransferProgress onProgress;
  Finished onFinished;
  // Guards `stopped` against the waiters being added as the thread ends.
  std::mutex stop_mutex;
  std::vector<std::function<void()>> onStopped;
};

FileTransfer::FileTransfer(TransferRequest request)
    : request_(std::move(request)), shared_(std::make_shared<Shared>()) {}

FileTransfer::~FileTransfer() { cancel(); }

void FileTransfer::start() {
  // The exchange makes a second start during a run do nothing.
  if (shared_->running.exchange(true)) return;
  shared_->stopped = false;
  // The callbacks are taken over here; setting new ones on the object during a run does not affect
  // that run.
  shared_->onProgress = onProgress;
  shared_->onFinished = onFinished;
  std::shared_ptr<Shared> s = shared_;
  // The thread works on copies and never touches the FileTransfer, which may be gone before it
  // ends.
  TransferRequest request = request_;
  std::thread([s, request] {
    // Progress is coalesced: at most one report waits on the main loop,
    // and it shows the latest numbers.
    TransferProgress progress = [s](int64_t done, int64_t total) {
      // Stored before the pending flag is tested, so a report already waiting picks up these
      // numbers.
      s->done = done;
      s->total = total;
      if (s->progressPending.exchange(true)) return;
      platform::RunLoop::main().post([s] {
        // Cleared before the numbers are read, so an update that arrives during the callback posts
        // a new report and is not lost.
        s->progressPending = false;
        if (!s->cancel && s->onProgress) s->onProgress(s->done.load(), s->total.load());
      });
    };
    TransferResult result = performTransfer(request, progress, s->cancel);
    std::vector<std::function<void()>> waiting;
    {
      std::lock_guard<std::mutex> lock(s->stop_mutex);
      // Set under the same lock that takes the list: a waiter is either in the list by now or sees
      // stopped and is posted by whenStopped itself.
      s->stopped = true;
      waiting.swap(s->onStopped);
    }
    // The waiters run after a cancelled transfer too, unlike onFinished.
    for (auto& fn : waiting) platform::RunLoop::main().post(std::move(fn));
    platform::RunLoop::main().post([s, result] {
      if (s->cancel) return;
      // Cleared before the callback, so that it may start the transfer again.
      s->running = false;
      // A copy, because such a start replaces onFinished in the shared state while the function is
      // still running.
      Finished finished = s->onFinished;
      if (finished) finished(result);
    });
  }).detach();
}

// Returns at once; the thread ends when curl next calls onProgress, and may write to the temporary
// file until then. Use whenStopped before touching that file.
void FileTransfer::cancel() {
  shared_->cancel = true;
  shared_->running = false;
}

bool FileTransfer::isRunning() const { return shared_->running.load(); }

bool FileTransfer::hasStopped() const { return shared_->stopped.load(); }

void FileTransfer::whenStopped(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(shared_->stop_mutex);
    if (!shared_->stopped) {
      shared_->onStopped.push_back(std::move(fn));
      return;
    }
  }
  // Posted even when the thread has already stopped, so the function is not run inside this call.
  platform::RunLoop::main().post(std::move(fn));
}

}  // namespace fileassistant
