/*
 * Serves message files over HTTP in two styles: resumable uploads, where a token request comes
 * first and the token later becomes the download key, and legacy uploads, which send the file in
 * one request and get its key back. An unfinished upload waits in pending_ and moves to files_
 * once its size and MD5 match. Requests pass a path and signature check and are logged before they
 * are answered. The setters arm delays and faults that the handlers read; mutex_ guards this
 * state, and wake_ ends the waits.
 */
#include "imserver/message_files.h"

#include <openssl/rand.h>

#include <chrono>
#include <memory>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "imserver/hex_digest.h"

namespace imserver {

namespace {

// Takes plain digits only, so a sign or an empty text gives nothing. Eighteen digits always fit in
// 64 bits, so stoll cannot overflow.
std::optional<int64_t> msgFileNumberOf(const std::string& s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoll(s);
}

std::string param(const httplib::Request& req, const char* name) {
  return req.has_param(name) ? req.get_param_value(name) : std::string();
}

// The library would apply a request's "Range" to any answer; an error
// answer is sent whole.
void answerJson(const httplib::Request& req, httplib::Response& res, int status, const nlohmann::json& body) {
  const_cast<httplib::Request&>(req).ranges.clear();
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

}  // namespace

MessageFiles::MessageFiles(SignatureCheck check, std::function<bool()> require)
    : check_(std::move(check)), require_(std::move(require)) {}

// Sixteen random bytes in hex, used both as upload token and as file key; empty when the random
// source fails.
std::string MessageFiles::newKey() {
  unsigned char raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1) return "";
  return hexOf(raw, sizeof raw);
}

// The handlers keep a pointer to this object, so it must outlive the server's use of them. The
// prefix is a function because it is asked again at each request.
void MessageFiles::install(httplib::Server& server, std::function<std::string()> prefix) {
  {
    // Clears an earlier interrupt(), which would otherwise make the waits below end at once.
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = false;
  }
  // Every route checks the whole path against the prefix and the signed
  // query ("userid" in the resumable mode, "uid" in the legacy one).
  auto refused = [this, prefix](const httplib::Request& req, httplib::Response& res, const std::string& rest,
                                const char* userKey, const std::string& signedPrefix = "") {
    Request r{req.method, req.path, req.get_header_value("Range"), req.get_header_value("Content-Offset"),
              {}, static_cast<int64_t>(req.body.size()), 0, {}};
    // A parameter given twice is logged with its last value.
    for (const auto& [k, v] : req.params) r.params[k] = v;
    // The picture addresses stand at the root of the host, the others
    // under the deployment's path prefix.
    if (req.path != (rest.front() == '/' ? rest : prefix() + rest)) {
      // The route patterns accept any leading path, so this exact comparison decides: with the
      // prefix "/a/", "/a/FilesService/token/" passes while "/b/FilesService/token/" gets 404. The
      // closing slash is optional in the pattern but required here.
      r.status = 404;
      log(r);
      answerJson(req, res, 404, {{"result", "fail"}, {"msg", "not found"}});
      return true;
    }
    if (require_()) {
      std::string why =
          check_(param(req, userKey), param(req, "t"), param(req, "guid"), param(req, "mdkey"), signedPrefix);
      // The check answers with the reason for a refusal; an empty reason lets the request through.
      if (!why.empty()) {
        r.status = 403;
        log(r);
        answerJson(req, res, 403, {{"result", "fail"}, {"msg", why}});
        return true;
      }
    }
    return false;
  };

  // Answers a download for the routes below, which have already run the path and signature check.
  // It picks up the bytes and the armed fault under the lock, then leaves the sending to a
  // provider that works on its own copies.
  auto serveFile = [this](const httplib::Request& req, httplib::Response& res, const std::string& key) {
    Request r{req.method, req.path, req.get_header_value("Range"), "", {}, 0, 0, {}};
    for (const auto& [k, v] : req.params) r.params[k] = v;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted before the file is looked up, so queries and misses count too. The answer delay
      // falls inside the count, which lets parallel requests overlap in it.
      downloads_most_ = std::max(downloads_most_, ++downloads_now_);
    }
    // Lowers the count on each way out of the handler. Its destructor takes mutex_, so the handler
    // must not return while it holds that lock.
    struct Served {
      MessageFiles* files;
      ~Served() {
        std::lock_guard<std::mutex> lock(files->mutex_);
        --files->downloads_now_;
      }
    } served{this};
    // The delay comes before the lookup, so a file that expires meanwhile is answered as expired.
    waitAnswerDelay();
    std::shared_ptr<const std::string> bytes;
    int64_t budget = -1;
    bool hold = false;
    bool goOn = false;
    size_t tricklePiece = 0;
    int trickleMs = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tricklePiece = trickle_piece_;
      trickleMs = trickle_ms_;
      auto it = files_.find(key);
      // The copy keeps the bytes alive for the provider even if the file is removed or replaced
      // while it is being sent.
      if (it != files_.end() && !it->second.expired) bytes = std::make_shared<const std::string>(it->second.bytes);
      // A fault is used once, by the first real download that matches its key, or by any download
      // when no key was given. Queries ("act" is "q") and misses leave it armed.
      if (bytes && param(req, "act") != "q" && (download_fault_key_.empty() || download_fault_key_ == key)) {
        budget = drop_download_after_;
        hold = hold_download_;
        goOn = continue_held_;
        drop_download_after_ = -1;
        hold_download_ = false;
        continue_held_ = false;
        download_fault_key_.clear();
      }
    }
    if (!bytes) {
      r.status = 404;
      log(r);
      answerJson(req, res, 404, {{"result", "fail"}, {"msg", "file expired"}});
      return;
    }
    if (param(req, "act") == "q") {
      r.status = 200;
      log(r);
      answerJson(req, res, 200, {{"result", "success"}});
      return;
    }
    // Logged before the body goes out, so a download that is cut off later still stands in the log
    // as 200 or 206.
    r.status = req.ranges.empty() ? 200 : 206;
    log(r);
    if (bytes->empty()) {
      // The library's providers are not asked for an empty body.
      const_cast<httplib::Request&>(req).ranges.clear();
      r.status = 200;
      res.status = 200;
      res.set_content("", "application/octet-stream");
      return;
    }
    // The library answers a "Range" request with 206 and the slice asked for.
    auto sent = std::make_shared<int64_t>(0);
    // The library calls the provider once for each piece, after this handler has returned, so the
    // counters live on the heap and are shared by the provider's copies.
    auto paused = std::make_shared<bool>(false);  // a pause that went on is over
    res.set_content_provider(bytes->size(), "application/octet-stream",
                             [this, bytes, budget, hold, goOn, sent, paused, tricklePiece, trickleMs](
                                 size_t offset, size_t length, httplib::DataSink& sink) {
                               size_t n = std::min<size_t>(length, 256 * 1024);
                               // Trickling returns from this branch, so a byte budget has no
                               // effect on such an answer. The pace is one piece per wait: 1,000
                               // bytes and 100 ms give about 10,000 bytes a second.
                               if (tricklePiece > 0) {
                                 n = std::min(n, tricklePiece);
                                 if (!sink.write(bytes->data() + offset, n)) return false;
                                 *sent += static_cast<int64_t>(n);
                                 std::unique_lock<std::mutex> lock(mutex_);
                                 // The wait yields true only when interrupted, and the negation
                                 // then tells the library to give up the connection.
                                 return !wake_.wait_for(lock, std::chrono::milliseconds(trickleMs),
                                                        [this] { return interrupted_; });
                               }
                               // The budget counts bytes sent in this answer, not the position in
                               // the file, so a range request starts from zero. With a budget of
                               // 300,000 the first piece of 262,144 goes out whole, and of the
                               // second only 37,856 bytes. A budget equal to the length or above
                               // it does not trigger.
                               if (!*paused && budget >= 0 && *sent + static_cast<int64_t>(n) > budget) {
                                 size_t left = static_cast<size_t>(budget - *sent);
                                 if (left > 0) sink.write(bytes->data() + offset, left);
                                 bool interrupted = false;
                                 // Holds the answer open, and the server thread with it, until
                                 // releaseHeldDownload() or interrupt().
                                 if (hold) {
                                   std::unique_lock<std::mutex> lock(mutex_);
                                   wake_.wait(lock, [this] { return released_ || interrupted_; });
                                   interrupted = interrupted_;
                                 }
                                 if (!goOn || interrupted) return false;  // the connection drops here
                                 *paused = true;
                                 // After a pause the rest of the same piece must follow, because
                                 // the library takes the next piece from behind all bytes written.
                                 // The flag set above keeps the spent budget from stopping the
                                 // answer again.
                                 if (n > left) sink.write(bytes->data() + offset + left, n - left);
                                 *sent += static_cast<int64_t>(n);
                                 return true;
                               }
                               sink.write(bytes->data() + offset, n);
                               *sent += static_cast<int64_t>(n);
                               return true;
                             });
  };

  // Chooses the first answer that fits: the scripted body, a refusal, the token of a file already
  // held, the token of an unfinished upload, or a new token. The uploadsize in the answer tells
  // the client where to go on.
  server.Get(R"(.*/FilesService/token/?)", [this, refused](const httplib::Request& req, httplib::Response& res) {
    if (refused(req, res, "FilesService/token/", "userid")) return;
    Request r{req.method, req.path, "", "", {}, 0, 200, {}};
    for (const auto& [k, v] : req.params) r.params[k] = v;
    waitAnswerDelay();
    std::string forced;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      forced = token_answer_body_;
    }
    if (!forced.empty()) {
      log(r);
      res.status = 200;
      res.set_content(forced, "application/json");
      return;
    }
    auto size = msgFileNumberOf(param(req, "filesize"));
    std::string md5 = param(req, "filemd5");
    std::string userid = param(req, "userid");
    nlohmann::json answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (refuse_tokens_) {
        answer = {{"result", "fail"}, {"msg", "token refused"}};
      } else if (!size || md5.size() != 32) {
        answer = {{"result", "fail"}, {"msg", "bad file description"}};
      } else {
        for (const auto& [key, held] : files_) {
          // The size is compared first, so the MD5 is computed only for files of the right length.
          // A match reports the full size, which leaves nothing to upload; expired files do not
          // count.
          if (!held.expired && static_cast<int64_t>(held.bytes.size()) == *size && md5Hex(held.bytes) == md5) {
            answer = {{"result", "success"}, {"token", key}, {"uploadsize", *size}};
            break;
          }
        }
        if (answer.is_null()) {
          for (const auto& [token, p] : pending_) {
            // An upload is resumed only for the same user, digest and size. The file name is not
            // compared, and the name from the first request stays.
            if (p.userid == userid && p.filemd5 == md5 && p.filesize == *size) {
              answer = {{"result", "success"}, {"token", token}, {"uploadsize", p.bytes.size()}};
              break;
            }
          }
        }
        if (answer.is_null()) {
          std::string token = newKey();
          pending_[token] = Pending{md5, param(req, "filename"), *size, userid, {}};
          answer = {{"result", "success"}, {"token", token}, {"uploadsize", 0}};
        }
      }
    }
    log(r);
    answerJson(req, res, 200, answer);
  });

  // Appends one piece to a pending upload. The body is received without the lock, so a slow client
  // does not hold up the other requests.
  server.Post(R"(.*/FilesService/upload/?)", [this, refused](const httplib::Request& req, httplib::Response& res,
                                                              const httplib::ContentReader& reader) {
    if (refused(req, res, "FilesService/upload/", "userid")) return;
    Request r{req.method, req.path, "", req.get_header_value("Content-Offset"), {}, 0, 200, {}};
    for (const auto& [k, v] : req.params) r.params[k] = v;
    std::string token = param(req, "token");
    auto offset = msgFileNumberOf(req.get_header_value("Content-Offset"));
    int64_t budget;
    int64_t held = -1;
    bool refuse;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      refuse = refuse_tokens_;
      // The drop is used up by this upload even if the token or the offset is refused below.
      budget = drop_upload_after_;
      drop_upload_after_ = -1;
      auto it = pending_.find(token);
      if (it != pending_.end()) held = static_cast<int64_t>(it->second.bytes.size());
    }
    auto finish = [&](int status, const nlohmann::json& body) {
      r.status = status;
      log(r);
      answerJson(req, res, status, body);
    };
    if (held < 0 || refuse) {
      // The body has not been read at this point, so the connection cannot be kept for another
      // request; the same holds for the offset refusal below.
      res.set_header("Connection", "close");
      return finish(403, {{"result", "fail"}, {"msg", "unknown token"}});
    }
    // An offset past the bytes held would leave a gap. A smaller one is accepted and overwrites
    // from there; a missing or malformed header is refused.
    if (!offset || *offset > held) {
      res.set_header("Connection", "close");
      return finish(416, {{"result", "fail"}, {"uploadsize", held}});
    }
    std::string body;
    bool dropped = false;
    reader([&](const char* data, size_t len) {
      // Takes only what the budget still allows: with a budget of 100 and 60 bytes received, a
      // block of 70 adds 40 and ends the reading.
      if (budget >= 0 && static_cast<int64_t>(body.size() + len) > budget) {
        body.append(data, static_cast<size_t>(budget) - body.size());
        dropped = true;
        return false;
      }
      body.append(data, len);
      return true;
    });
    r.bodyBytes = static_cast<int64_t>(body.size());
    waitAnswerDelay();
    nlohmann::json answer;
    int status = 200;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The token is looked up again because the lock was free during the transfer and another
      // request may have finished or discarded the upload.
      auto it = pending_.find(token);
      if (it == pending_.end()) {
        answer = {{"result", "fail"}, {"msg", "unknown token"}};
      } else {
        Pending& p = it->second;
        // Cuts back to the client's offset before appending: 500 bytes held, offset 300 and a body
        // of 400 give 700.
        p.bytes.resize(static_cast<size_t>(*offset));
        p.bytes += body;
        int64_t now = static_cast<int64_t>(p.bytes.size());
        // The bytes of a cut or short upload are kept, so the client can resume with the same
        // token.
        if (dropped || now < p.filesize) {
          answer = {{"result", "incomplete"}, {"uploadsize", now}};
        } else if (now > p.filesize || md5Hex(p.bytes) != p.filemd5) {
          // A wrong digest or too many bytes discard the whole upload, and its token is unknown
          // from then on.
          pending_.erase(it);
          answer = {{"result", "fail"}, {"msg", "digest or size mismatch"}};
        } else {
          // The bytes are moved out before the entry is erased, since p refers into it.
          files_[token] = Held{std::move(p.bytes), p.filename, false};
          pending_.erase(it);
          answer = {{"result", "success"}, {"token", token}};
          // Changes only the HTTP status: the file is stored and the body still reports success.
          if (upload_status_ != 0) status = upload_status_;
        }
      }
    }
    if (dropped) {
      res.set_header("Connection", "close");
      status = 500;
    }
    finish(status, answer);
  });

  server.Get(R"(.*/FilesService/download/?)",
             [refused, serveFile](const httplib::Request& req, httplib::Response& res) {
               // Pictures are fetched from the root of the host, the other
               // kinds under the path prefix.
               const bool rootPicture = req.path == "/FilesService/download/";
               if (refused(req, res, rootPicture ? "/FilesService/download/" : "FilesService/download/", "userid")) {
                 return;
               }
               serveFile(req, res, param(req, "token"));
             });

  server.Get(R"(.*/filedown)", [refused, serveFile](const httplib::Request& req, httplib::Response& res) {
    if (refused(req, res, "filedown", "uid")) return;
    serveFile(req, res, param(req, "key"));
  });

  // Legacy pictures: "type" 0 the picture, 1 its small picture (the same
  // bytes: the client scales what it shows).
  server.Get(R"(.*/image/download)", [refused, serveFile](const httplib::Request& req, httplib::Response& res) {
    if (refused(req, res, "/image/download", "uid")) return;
    serveFile(req, res, param(req, "key"));
  });

  // Legacy uploads: files and clips, and pictures ("image/upload").
  auto legacyUpload = [this, refused](const httplib::Request& req, httplib::Response& res) {
    // The legacy upload signs the uploaded file's name too.
    std::string name = req.files.empty() ? std::string() : req.files.begin()->second.filename;
    // The leading slash makes the check expect the picture address at the root of the host;
    // "fileupload" is looked for under the prefix.
    const char* what = req.path.find("image/upload") != std::string::npos ? "/image/upload" : "fileupload";
    if (refused(req, res, what, "uid", name)) return;
    Request r{req.method, req.path, "", "", {}, static_cast<int64_t>(req.body.size()), 200, {}};
    for (const auto& [k, v] : req.params) r.params[k] = v;
    waitAnswerDelay();
    if (req.files.empty()) {
      r.status = 400;
      log(r);
      res.status = 400;
      res.set_content("", "text/plain");
      return;
    }
    // Only the first part of the form is taken.
    const auto file = req.files.begin()->second;
    r.partType = file.content_type;
    std::string forced;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      forced = forced_upload_key_;
    }
    std::string key = forced;
    // Both calls take mutex_ themselves, so they must stay outside the locked blocks. A forced key
    // is reused for each upload and replaces the file held under it.
    if (forced.empty()) {
      key = putFile(file.content, file.filename);
    } else {
      putFileAs(forced, file.content, file.filename);
    }
    int status = 200;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // With a scripted status the file is stored all the same, and its key is recorded and
      // returned.
      if (upload_status_ != 0) status = upload_status_;
      upload_keys_.push_back(key);
    }
    r.status = status;
    log(r);
    res.status = status;
    res.set_content(key, "text/plain");
  };
  server.Post(R"(.*/fileupload)", legacyUpload);
  server.Post(R"(.*/image/upload)", legacyUpload);
}

void MessageFiles::setUploadKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  forced_upload_key_ = key;
}

std::vector<std::string> MessageFiles::uploadKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return upload_keys_;
}

// Ends answer delays, trickling and held downloads. The flag stays set, so later waits end at once
// too, until install() or setAnswerDelayMillis() clears it.
void MessageFiles::interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  interrupted_ = true;
  wake_.notify_all();
}

int MessageFiles::maxDownloadsAtOnce() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return downloads_most_;
}

// Must be called without mutex_ held. The wait releases the lock, so other requests and the
// setters go on meanwhile.
void MessageFiles::waitAnswerDelay() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (delay_ms_ <= 0 || interrupted_) return;
  wake_.wait_for(lock, std::chrono::milliseconds(delay_ms_), [this] { return interrupted_; });
}

std::string MessageFiles::putFile(std::string bytes, const std::string& name) {
  std::string key = newKey();
  std::lock_guard<std::mutex> lock(mutex_);
  files_[key] = Held{std::move(bytes), name, false};
  return key;
}

void MessageFiles::putFileAs(const std::string& key, std::string bytes, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[key] = Held{std::move(bytes), name, false};
}

// Returns a copy, and also finds files marked as expired, which the download routes refuse.
std::optional<std::string> MessageFiles::fileBytes(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(key);
  if (it == files_.end()) return std::nullopt;
  return it->second.bytes;
}

void MessageFiles::removeFile(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.erase(key);
}

// Gives -1 for an unknown token and also once the upload is complete, because the entry has then
// left pending_.
int64_t MessageFiles::heldBytes(const std::string& token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pending_.find(token);
  return it == pending_.end() ? -1 : static_cast<int64_t>(it->second.bytes.size());
}

void MessageFiles::expire(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(key);
  if (it != files_.end()) it->second.expired = true;
}

void MessageFiles::dropNextDownloadAfter(int64_t bytes, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_download_after_ = bytes;
  download_fault_key_ = key;
}

// Clears released_ so that an earlier release does not let this hold pass straight through.
void MessageFiles::holdNextDownloadAfter(int64_t bytes, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_download_after_ = bytes;
  download_fault_key_ = key;
  hold_download_ = true;
  continue_held_ = false;
  released_ = false;
}

void MessageFiles::pauseNextDownloadAfter(int64_t bytes, const std::string& key) {
  // This call takes the lock itself and clears continue_held_, so the flag can only be set
  // afterwards, under a second lock.
  holdNextDownloadAfter(bytes, key);
  std::lock_guard<std::mutex> lock(mutex_);
  continue_held_ = true;
}

// Applies to downloads whose lookup comes later, until changed; a piece size of 0 turns it off.
// Answers already being sent keep their pace.
void MessageFiles::trickleDownloads(size_t pieceBytes, int millis) {
  std::lock_guard<std::mutex> lock(mutex_);
  trickle_piece_ = pieceBytes;
  trickle_ms_ = millis;
}

void MessageFiles::releaseHeldDownload() {
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  wake_.notify_all();
}

void MessageFiles::dropNextUploadAfter(int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_upload_after_ = bytes;
}

void MessageFiles::setAnswerDelayMillis(int millis) {
  std::lock_guard<std::mutex> lock(mutex_);
  delay_ms_ = millis;
  // Without this, a delay set after interrupt() would have no effect.
  interrupted_ = false;
}

void MessageFiles::setRefuseTokens(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuse_tokens_ = on;
}

// The body is sent for each token request that passes the checks until an empty text restores the
// normal answers.
void MessageFiles::setTokenAnswerBody(const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  token_answer_body_ = body;
}

void MessageFiles::setUploadStatus(int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  upload_status_ = status;
}

// Takes mutex_, so handlers call it only after their locked blocks have ended.
void MessageFiles::log(Request r) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(r));
}

std::vector<MessageFiles::Request> MessageFiles::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

}  // namespace imserver
