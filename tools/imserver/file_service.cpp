/*
 * Runs an HTTP server on its own thread and builds database copies and directory archives at the
 * moment they are asked for, from a fresh snapshot of the directory source. The constructor must
 * have made the message-file part before start() registers routes, binds and launches the loop;
 * stop() undoes this in reverse. Settings, tickets, avatars and the request log are shared between
 * handlers and callers under one non-recursive mutex, so code copies what it needs and lets go
 * before calling a helper that locks. A directory file takes two steps: directoryFileUrl stores a
 * ticket under a random token, and a later download looks it up.
 */
#include "imserver/file_service.h"

#include <unistd.h>

#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <httplib.h>

#include "imserver/directory_sync.h"
#include "imserver/hex_digest.h"
#include "imserver/org_files.h"
#include "platform/deployment_settings.h"
#include "util/digest.h"

namespace imserver {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseArchive = "Orvix_encrypt.zip";
constexpr const char* kUserDatabase = "orvix_user.sqlite";
constexpr size_t kTokenBytes = 16;

// Gathers the differences of the whole text instead of stopping at the first, so for equal lengths
// the time does not tell where two digests part.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Accepts plain digits, without sign or space. The limit of 18 digits keeps stoll from throwing,
// since 999999999999999999 still fits in 64 signed bits.
std::optional<int64_t> numberOf(const std::string& s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoll(s);
}

// A folder of its own for the files of one request.
class ScratchDir {
 public:
  // The process id keeps two servers apart and the counter keeps apart requests handled at the
  // same time. A failure to create the folder goes to ec_ instead of throwing, and shows when a
  // file is written into it.
  ScratchDir() {
    static std::atomic<uint64_t> counter{0};
    path_ = fs::temp_directory_path() /
            ("imserver-files-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(path_, ec_);
  }
  // Deletes the folder with its contents, so a handler must hold the finished body in memory
  // before its ScratchDir goes out of scope.
  ~ScratchDir() { fs::remove_all(path_, ec_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::error_code ec_;
};

bool writeText(const fs::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write; its
  // result counts because buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Keeps httplib out of the header. A non-null impl_ also serves as the mark that the service is
// started.
struct FileService::Impl {
  httplib::Server server;
};

FileService::FileService(DirectorySource source) : source_(std::move(source)) {
  const auto& settings = platform::DeploymentSettings::current();
  constant_ = settings.fileServiceConstant;
  password_ = settings.archivePassword;
  // MessageFiles gets callbacks instead of copies of the settings, so a constant, age limit or
  // signature switch changed later holds for its requests too. Both callbacks take mutex_, so they
  // must not be called with it held.
  message_files_ = std::make_unique<MessageFiles>(
      [this](const std::string& uid, const std::string& t, const std::string& guid, const std::string& mdkey,
             const std::string& signedPrefix) { return checkSignature(uid, t, guid, mdkey, signedPrefix); },
      [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return require_signature_;
      });
}

// The handlers capture this, so the thread has to be joined before the members go away.
FileService::~FileService() { stop(); }

// Returns false when already started or when the port cannot be bound; port 0 lets the system
// choose a free one.
bool FileService::start(uint16_t port) {
  if (impl_) return false;
  impl_ = std::make_unique<Impl>();
  // httplib tries handlers in the order they were added, so the routes installed here come before
  // the catch-all GET below.
  message_files_->install(impl_->server, [this] { return pathPrefix(); });
  // A user's new portrait: the whole body is the picture, named by the
  // timestamp t and checked by rc, the CRC-8 text of the user id followed by
  // t; a good one is served from then on by headdown.
  impl_->server.Post(".*/FilesService/headupload", [this](const httplib::Request& req, httplib::Response& res) {
    auto param = [&](const char* name) { return req.has_param(name) ? req.get_param_value(name) : std::string(); };
    auto answer = [&](int status, const std::string& body, const std::string& reason) {
      res.status = status;
      res.set_content(body, "text/plain");
      record(req.path, status, reason);
    };
    // The route pattern lets anything stand before FilesService; the exact comparison holds the
    // request to the prefix in force now, which may change while the server runs.
    if (req.path != pathPrefix() + "FilesService/headupload") return answer(404, "fail", "not found");
    const auto userId = numberOf(param("userid"));
    const auto stamp = numberOf(param("t"));
    // The upper bound matters because the id is narrowed to 32 bits below: 4294967297 would
    // otherwise be stored as employee 1.
    if (!userId || *userId == 0 || *userId > UINT32_MAX || !stamp) return answer(400, "fail", "bad query");
    // The check covers the parameters as sent, not the parsed numbers: userid "007" is checked as
    // "007" but stored under 7.
    if (param("rc") != CRCUtil::getCrc8(param("userid") + param("t"))) return answer(403, "fail", "bad check");
    if (req.body.empty()) return answer(400, "fail", "no picture");
    setAvatar(static_cast<uint32_t>(*userId), req.body);
    answer(200, "success", "");
  });
  impl_->server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    auto param = [&](const char* name) { return req.has_param(name) ? req.get_param_value(name) : std::string(); };
    auto refuse = [&](int status, const std::string& reason) {
      res.status = status;
      res.set_content(reason, "text/plain");
      record(req.path, status, reason);
    };
    std::string prefix = pathPrefix();
    if (req.path.rfind(prefix, 0) != 0) return refuse(404, "not found");
    // With prefix "/a/", the path "/a/FilesService/headdown" leaves "FilesService/headdown", which
    // the branches below compare.
    std::string rest = req.path.substr(prefix.size());
    bool database = rest == std::string("download/") + kDatabaseArchive;
    bool userDatabase = rest == std::string("download/") + kUserDatabase;
    if (database || userDatabase) {
      int faultStatus;
      bool require;
      bool damaged;
      {
        // The flags are copied in a block of their own because checkSignature locks the same
        // mutex; holding it across that call would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        faultStatus = database_status_;
        require = require_signature_;
        damaged = database_damaged_;
      }
      // Comes before the signature check, so the scripted fault shows whatever the query holds.
      if (faultStatus != 0) return refuse(faultStatus, "scripted status");
      if (require) {
        std::string why = checkSignature(param("uid"), param("t"), param("guid"), param("mdkey"));
        if (!why.empty()) return refuse(403, why);
      }
      // With signatures switched off the uid may be missing or malformed; it then becomes 0, and a
      // user the directory does not know gets his number as account name.
      uint32_t userId = static_cast<uint32_t>(numberOf(param("uid")).value_or(0));
      // One snapshot fills both databases, so an edit made meanwhile cannot leave them at
      // different states.
      Directory dir = source_();
      const EmpEntry* user = dir.findUser(userId);
      std::string account = user ? user->account : std::to_string(userId);
      ScratchDir scratch;
      fs::path userDb = scratch.path() / kUserDatabase;
      std::string error;
      // Needed on both paths: it is the answer itself for the user database and a member of the
      // archive for the other.
      if (!writeUserDatabase(dir, userId, account, userDb, &error)) return refuse(500, error);
      std::optional<std::string> body;
      if (userDatabase && damaged) {
        body = std::string(4096, 'x');
      } else if (userDatabase) {
        std::ifstream in(userDb, std::ios::binary);
        body.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      } else {
        fs::path orgDb = scratch.path() / "orvix.sqlite";
        if (!writeOrgDatabase(dir, orgDb, &error)) return refuse(500, error);
        // Replaces the organisation database after it was written and before it is zipped; the
        // user database beside it in the archive stays intact.
        if (damaged) {
          std::ofstream(orgDb, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
        }
        body = zipArchiveBytes(scratch.path() / kDatabaseArchive, archivePassword(),
                               {{"orvix.sqlite", orgDb}, {kUserDatabase, userDb}});
      }
      if (!body) return refuse(500, "cannot build the file");
      res.set_content(*body, "application/octet-stream");
      record(req.path, 200, "");
      return;
    }
    if (rest == "FilesService/headdown") {
      auto avatar = takeAvatar(param("dstid"));
      if (!avatar) return refuse(404, "no avatar");
      res.set_content(*avatar, "image/jpeg");
      record(req.path, 200, "");
      return;
    }
    // "orgfile/" has 8 characters and ".zip" has 4, so more than 12 means a token of at least one.
    // For "orgfile/ab.zip", 14 long, the cut takes 2 characters from position 8.
    if (rest.rfind("orgfile/", 0) == 0 && rest.size() > 12 && rest.ends_with(".zip")) {
      std::string token = rest.substr(8, rest.size() - 12);
      // The ticket is not used up: the same URL can be fetched again until its age runs out.
      std::optional<Ticket> ticket = ticketFor(token);
      if (!ticket) return refuse(403, "unknown or expired file token");
      // The ticket holds just the client's stamp; the rows are chosen now, so edits made after the
      // URL was handed out are included.
      Directory dir = source_();
      bool depts = ticket->part == DirectoryFilePart::kDepts;
      std::string text = depts ? deptFileText(deptRowsSince(dir, ticket->sinceStamp))
                               : linkFileText(linkRowsSince(dir, ticket->sinceStamp));
      // For company 7 with both lists at stamp 12 the names are "7_dept_12.txt" and
      // "7_deptuser_12.txt". The stamp comes from the same snapshot as the rows.
      std::string name = std::to_string(dir.companyId) + (depts ? "_dept_" : "_deptuser_") +
                         std::to_string(depts ? dir.deptStamp : dir.linkStamp) + ".txt";
      ScratchDir scratch;
      fs::path file = scratch.path() / name;
      if (!writeText(file, text)) return refuse(500, "cannot write the file");
      auto body = zipArchiveBytes(scratch.path() / (depts ? "dept.zip" : "emp_dept.zip"), archivePassword(),
                                  {{name, file}});
      if (!body) return refuse(500, "cannot build the archive");
      res.set_content(*body, "application/zip");
      record(req.path, 200, "");
      return;
    }
    refuse(404, "not found");
  });
  // A connection closes after one request, so an idle client does not keep a worker busy while
  // stop() waits.
  impl_->server.set_keep_alive_max_count(1);
  int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                        : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    // Clearing impl_ lets start() be tried again, perhaps with another port.
    impl_.reset();
    return false;
  }
  port_ = static_cast<uint16_t>(bound);
  // The thread uses the bare pointer, which stays valid because stop() joins it before freeing
  // Impl.
  Impl* impl = impl_.get();
  thread_ = std::thread([impl] { impl->server.listen_after_bind(); });
  // A stop before the loop runs would be lost; wait until it serves.
  for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) {
    // The wait is bounded: 5000 sleeps of a millisecond, about five seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The order matters: message files are interrupted while the server still runs, then the loop is
// stopped and joined, and Impl is freed last because the thread uses it. Without a running server
// the call does nothing.
void FileService::stop() {
  if (!impl_) return;
  message_files_->interrupt();
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
  impl_.reset();
  port_ = 0;
}

void FileService::setPathPrefix(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefix_ = prefix;
  // "im" becomes "/im/" and an empty prefix becomes "/". Putting the front slash in first also
  // ensures that back() has a character to read.
  if (prefix_.empty() || prefix_.front() != '/') prefix_.insert(0, "/");
  if (prefix_.back() != '/') prefix_.push_back('/');
}

std::string FileService::pathPrefix() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return prefix_;
}

void FileService::setRequireSignature(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  require_signature_ = on;
}

void FileService::setMaxAgeSeconds(int64_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  max_age_ = seconds;
}

void FileService::setClock(std::function<int64_t()> nowSeconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ = std::move(nowSeconds);
}

void FileService::setSigningConstant(const std::string& constant) {
  std::lock_guard<std::mutex> lock(mutex_);
  constant_ = constant;
}

void FileService::setArchivePassword(const std::string& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  password_ = password;
}

std::string FileService::archivePassword() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return password_;
}

void FileService::setDatabaseDamaged(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  database_damaged_ = on;
}

void FileService::setDatabaseStatus(int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  database_status_ = status;
}

int64_t FileService::now() const {
  std::function<int64_t()> clock;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The clock is copied and called after unlocking, so a test's clock may itself use this
    // service. Callers of now() must not hold mutex_.
    clock = clock_;
  }
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

// Call after start(): until then port_ is 0 and the URL leads nowhere.
std::string FileService::databaseUrl() const {
  return "http://" + host() + ":" + std::to_string(port_) + pathPrefix() + "download/" + kDatabaseArchive;
}

std::string FileService::userDatabaseUrl() const {
  return "http://" + host() + ":" + std::to_string(port_) + pathPrefix() + "download/" + kUserDatabase;
}

// Must join the values in the same order as checkSignature. For user 7, t 100 and guid "g" the
// digest is taken over "7100g" followed by the constant.
std::string FileService::signedQuery(uint32_t userId, int64_t t, const std::string& guid) const {
  std::string constant;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    constant = constant_;
  }
  std::string uid = std::to_string(userId);
  std::string ts = std::to_string(t);
  return "uid=" + uid + "&t=" + ts + "&guid=" + guid + "&mdkey=" + md5Hex(uid + ts + guid + constant);
}

std::string FileService::checkSignature(const std::string& uid, const std::string& t, const std::string& guid,
                                        const std::string& mdkey, const std::string& signedPrefix) const {
  std::string constant;
  int64_t maxAge;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    constant = constant_;
    maxAge = max_age_;
  }
  auto stamp = numberOf(t);
  if (!numberOf(uid) || !stamp || mdkey.empty()) return "missing signature";
  // Digests the texts as received, so "07" and "7" sign differently. It precedes the age check, so
  // an old query with a wrong digest is reported as bad, not stale.
  if (!sameText(mdkey, md5Hex(signedPrefix + uid + t + guid + constant))) return "bad signature";
  int64_t age = now() - *stamp;
  // The limit works both ways and includes its end: at 300 seconds, a stamp 300 old or 300 ahead
  // passes and 301 is stale.
  if (age > maxAge || age < -maxAge) return "stale signature";
  return "";
}

std::string FileService::directoryFileUrl(DirectoryFilePart part, uint32_t userId, uint32_t sinceStamp) {
  unsigned char raw[kTokenBytes];
  // Without random bytes no ticket is stored and the caller gets an empty URL.
  if (RAND_bytes(raw, sizeof raw) != 1) return "";
  std::string token = hexOf(raw, sizeof raw);
  // Filled in before locking, because now() takes the same mutex; for that reason the URL below
  // reads prefix_ directly instead of through pathPrefix().
  Ticket ticket{part, userId, sinceStamp, now()};
  std::lock_guard<std::mutex> lock(mutex_);
  tickets_[token] = ticket;
  return "http://" + host() + ":" + std::to_string(port_) + prefix_ + "orgfile/" + token + ".zip";
}

std::optional<FileService::Ticket> FileService::ticketFor(const std::string& token) const {
  int64_t t = now();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tickets_.find(token);
  if (it == tickets_.end()) return std::nullopt;
  int64_t age = t - it->second.issuedAt;
  // The limit is read at lookup, so a changed maximum age also applies to tickets already issued.
  // An expired one looks the same to the caller as an unknown one.
  if (age > max_age_ || age < -max_age_) return std::nullopt;
  return it->second;
}

void FileService::record(const std::string& path, int status, const std::string& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  served_.push_back({path, status, reason});
}

std::vector<FileService::Served> FileService::served() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return served_;
}

// The chats' files live in MessageFiles; these are the chat screen tests' view of it.
std::optional<std::string> FileService::uploadedFile(const std::string& key) const {
  return message_files_->fileBytes(key);
}

std::vector<std::string> FileService::uploadKeys() const { return message_files_->uploadKeys(); }

void FileService::putFile(const std::string& key, std::string bytes) {
  message_files_->putFileAs(key, std::move(bytes), "file.bin");
}

void FileService::setUploadKey(const std::string& key) { message_files_->setUploadKey(key); }

void FileService::setUploadStatus(int status) { message_files_->setUploadStatus(status); }

}  // namespace imserver
