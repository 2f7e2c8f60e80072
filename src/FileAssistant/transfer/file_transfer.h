// The HTTP client of the file service: one upload or download per request,
// over libcurl, on a thread of its own, with byte progress and resume.
//
// A download writes into a temporary file and, on a 2xx answer, renames it
// to its destination. With resume allowed an existing temporary file is
// continued: the request asks "Range: bytes=<its length>-" and a 206 answer
// is appended; a 200 answer (the server ignored the range) starts the file
// again. Whatever ends a download early (a dropped connection, a time-out,
// a cancel, a full disk) leaves the temporary file for the next attempt.
// Answers other than 2xx never touch it.
//
// Uploads are either the legacy multipart form of one file or the resumable
// post of a file's bytes from an offset ("Content-Offset", body
// "application/octet-stream"), streamed from the file.
//
// Time-outs: a connection that carries less than `minBytesPerSecond` for
// `timeoutSeconds`, or a try that outlasts transferTimeLimitSeconds, fails
// as timed out; a timed-out request is tried again `retriesOnTimeout` times
// (a download continues from its temporary file). Redirects are not
// followed. URLs with their query (tokens, signatures) never reach a log:
// log lines carry the URL without its query.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "FileAssistant/transfer/transfer_tunables.h"

namespace fileassistant {

struct TransferRequest {
  enum class Kind { kDownload, kMultipartUpload, kOffsetUpload };
  Kind kind = Kind::kDownload;
  std::string url;
  // Carried back with every answer ("MSG_ID" and the like).
  std::map<std::string, std::string> userInfo;
  int timeoutSeconds = 30;
  int retriesOnTimeout = 3;
  // The slowest rate a try may keep for `timeoutSeconds` before it times
  // out; with the bytes to move it bounds the try's whole time
  // (transferTimeLimitSeconds).
  int64_t minBytesPerSecond = kTransferMinBytesPerSecond;
  // The rate a whole try must average (if above the slowest rate): with the
  // bytes to move it bounds the try's whole time.
  int64_t wholeBytesPerSecond = kTransferWholeBytesPerSecond;

  // Downloads.
  std::string destinationPath;
  std::string temporaryPath;
  bool allowResume = true;
  // The most the file may hold: the size its message states, where it
  // states one, but never more than the bound of a file of the file
  // service (util::FetchKind::kServiceFile), which 0 stands for. A file announced or growing past it
  // fails as a local failure, and its partial file goes.
  int64_t maxBytes = 0;

  // Uploads: the file, the offset the body starts at (offset uploads), the
  // form field and the file name the form announces (multipart uploads).
  std::string sourcePath;
  int64_t offset = 0;
  std::string formField = "file";
  std::string formFileName;
  std::string formContentType;  // empty: the client's own choice
};

struct TransferResult {
  int status = 0;            // HTTP status; 0 when no answer came
  std::string body;          // an upload's answer, or a refused download's
  std::string error;         // empty when an answer came and was stored
  bool timedOut = false;     // the last attempt ran out of time
  bool localFailure = false; // the local file could not be read or written
  int64_t resumedFrom = 0;   // bytes a download continued from
  int64_t bytes = 0;         // bytes moved by the last attempt

  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

// The whole time one try of the request may take when it has `bytes` to
// move: twice its time-out plus the bytes at the whole rate (the slowest
// rate where that is higher).
int64_t transferTimeLimitSeconds(const TransferRequest& request, int64_t bytes);
// The most a download may hold: its stated size capped at the file
// service's bound.
int64_t downloadByteBound(const TransferRequest& request);

// Bytes done (for an offset upload: offset + bytes sent) and the whole.
using TransferProgress = std::function<void(int64_t done, int64_t total)>;

// Runs the request on the calling thread until it ends; `cancel` set from
// another thread ends it early with the error "cancelled".
TransferResult performTransfer(const TransferRequest& request, const TransferProgress& progress,
                               const std::atomic<bool>& cancel);

// One request running on its own thread; start() once. Progress and the end are handed to
// the main run loop; after cancel() neither is delivered any more.
class FileTransfer {
 public:
  using Finished = std::function<void(const TransferResult&)>;

  explicit FileTransfer(TransferRequest request);
  ~FileTransfer();  // cancels
  FileTransfer(const FileTransfer&) = delete;
  FileTransfer& operator=(const FileTransfer&) = delete;

  // Set before start().
  TransferProgress onProgress;
  Finished onFinished;

  void start();
  // Stops the request without callbacks; a download keeps its temporary
  // file. Safe from the main thread at any time.
  void cancel();
  bool isRunning() const;
  // True once the request's thread has let go of its files (after the end
  // or a cancel); a new transfer of the same file waits for it.
  bool hasStopped() const;
  // Runs fn on the main run loop once the request's thread has let go of
  // its files (at once when it has): a new transfer of the same file waits
  // for this rather than asking again and again.
  void whenStopped(std::function<void()> fn);
  const TransferRequest& request() const { return request_; }
  // The owner's per-request values ("MSG_ID", "Start_Index" ...); the
  // running request never reads them.
  std::map<std::string, std::string>& userInfo() { return request_.userInfo; }

 private:
  struct Shared;
  TransferRequest request_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace fileassistant
