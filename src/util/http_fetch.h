// One blocking HTTP GET through libcurl, for the file service's downloads.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace util {

// What a fetch of outside bytes carries; it sets the most the fetch takes.
enum class FetchKind {
  kServiceLogo,        // a public service's logo
  kAppIcon,            // an application's icon
  kAppPicture,         // an application's summary picture
  kAvatar,             // an employee's avatar
  kBigAvatar,          // an employee's avatar at full size
  kChatThumbnail,      // the small picture of a chat picture
  kChatPicture,        // a chat picture at full size, for the viewer
  kServiceAnswer,      // the file service's answer to a check (token, existence)
  kUploadAnswer,       // a service's answer to an upload
  kServiceFile,        // a file received through the file service
  kDirectoryFile,      // a directory file archive (departments, memberships)
  kDirectoryDatabase,  // the directory's database archive
  kUnpackedArchive,    // all that one directory archive unpacks to
  kPage,               // a web page, or a portal's or service's answer
  kDocument,           // a document a page or a list offers for download
};

// The bounds of each kind. Bytes are counted as they reach the caller, that
// is once a compressed answer is inflated: a small gzip answer that
// inflates past the bound ends the transfer like a long one. A fetch over
// its bound stops at once and fails as a failed fetch does (nothing is
// written), whatever came before. `maxSeconds` bounds a whole request of
// the kind where the caller gives only a stall time-out; 0: the caller's
// time-out is the whole request's.
struct FetchLimit {
  FetchKind kind;
  const char* carries;
  size_t maxBytes;
  int maxSeconds;
};
inline constexpr size_t kMiB = 1024u * 1024u;
inline constexpr FetchLimit kFetchLimits[] = {
    {FetchKind::kServiceLogo, "a public service's logo", 2 * kMiB, 0},
    {FetchKind::kAppIcon, "an application's icon", 2 * kMiB, 0},
    {FetchKind::kAppPicture, "an application's summary picture", 8 * kMiB, 0},
    {FetchKind::kAvatar, "an employee's avatar", 4 * kMiB, 0},
    {FetchKind::kBigAvatar, "an employee's full-size avatar", 16 * kMiB, 0},
    {FetchKind::kChatThumbnail, "a chat picture's small picture", 4 * kMiB, 0},
    // A camera's picture is a few MiB, a panorama a few more; the viewer
    // holds it whole to decode it. Ten minutes in all is what a weak line
    // needs for the largest, and frees the viewer's lane from a server that
    // sends a byte now and then.
    {FetchKind::kChatPicture, "a chat picture at full size", 32 * kMiB, 600},
    {FetchKind::kServiceAnswer, "a file service's check answer", 64 * 1024, 0},
    {FetchKind::kUploadAnswer, "a service's answer to an upload", 64 * 1024, 0},
    // The largest file a phone keeps whole.
    {FetchKind::kServiceFile, "a file of the file service", 4096 * kMiB, 0},
    // A large company's directory takes long on a slow line: an hour in
    // all, however steadily the bytes come.
    {FetchKind::kDirectoryFile, "a directory file archive", 512 * kMiB, 3600},
    {FetchKind::kDirectoryDatabase, "the directory's database archive", 512 * kMiB, 3600},
    {FetchKind::kUnpackedArchive, "what a directory archive unpacks to", 2048 * kMiB, 0},
    // Pages and answers of a few MiB are usual; a whole company's list still
    // fits, while a small gzip answer inflating past it stops long before
    // the phone's memory runs short.
    {FetchKind::kPage, "a page or a portal's answer", 64 * kMiB, 0},
    // Held whole in memory before it is written: any office file, PDF or
    // clip a notice carries fits, a bomb does not.
    {FetchKind::kDocument, "a document downloaded to a file", 256 * kMiB, 0},
};
const FetchLimit& fetchLimit(FetchKind kind);

// Collects a body up to a bound: `append` takes a piece while the whole
// stays within `maxBytes` and otherwise keeps nothing more and answers
// false (the transfer then ends).
class LimitedBody {
 public:
  explicit LimitedBody(size_t maxBytes) : max_bytes_(maxBytes) {}
  bool append(const char* data, size_t size);
  bool over() const { return over_; }
  std::string& text() { return body_; }
  // A curl write callback over a LimitedBody.
  static size_t curlWrite(char* data, size_t size, size_t count, void* body);

 private:
  std::string body_;
  size_t max_bytes_;
  bool over_ = false;
};

// The body of a successful (2xx) answer of at most the kind's bytes;
// nullopt on a network error, an error status, an empty URL or a body over
// the bound. The whole request takes at most `timeoutSeconds`.
// Certificates are checked as usual.
std::optional<std::string> httpGet(const std::string& url, FetchKind kind, int timeoutSeconds);

// A GET whose answer counts whatever its status: the status and the body;
// nullopt when no answer came (no connection, time-out) or the body passed
// the kind's bound. The connection and any stall may take `timeoutSeconds`,
// and so may the whole request: a service that trickles bytes holds no
// caller past it.
struct HttpAnswer {
  int status = 0;
  std::string body;
};
std::optional<HttpAnswer> httpRequest(const std::string& url, FetchKind kind, int timeoutSeconds);

// A long download (a whole database): the body of a 2xx answer, or
// nullopt. A transfer fails when no byte arrives for `idleTimeoutSeconds`
// or when the whole passes the kind's `maxSeconds`, and such a time-out is
// tried again up to `retriesOnTimeout` times; any other failure is final.
// A body larger than `maxBytes` (the kind's bound unless smaller) ends the
// transfer. `progress` is told the part received, 0.0 to 1.0, whenever it
// grows by a whole percent (only when the server gives the length), on the
// calling thread.
struct DownloadOptions {
  FetchKind kind = FetchKind::kDirectoryDatabase;
  int idleTimeoutSeconds = 30;
  int retriesOnTimeout = 0;
  bool acceptCompressed = true;
  size_t maxBytes = 0;  // 0: the kind's bound
  std::function<void(float)> progress;
};
std::optional<std::string> httpDownload(const std::string& url, const DownloadOptions& options);

// The URL as a log line may show it: scheme, host, port and path, without
// the query (tokens, signatures) or fragment.
std::string urlWithoutQuery(const std::string& url);

}  // namespace util

namespace util {

// One blocking multipart POST of a file (form part `field`, content type
// "multipart/form-data"); the answer's body on a 2xx status, else nullopt
// (also for an answer past the bound of an upload's answer).
std::optional<std::string> httpPostFile(const std::string& url, const std::string& field,
                                        const std::string& fileName, const std::string& bytes,
                                        int timeoutSeconds);

}  // namespace util
