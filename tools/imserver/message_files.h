// The message files of the test file service: what chats send and receive
// (pictures, voice clips, files, long messages), in both transfer modes.
//
// Legacy mode:
//   POST <prefix>fileupload            multipart, one file part; the answer
//                                      body is the file's server key
//   GET  <prefix>filedown?key=K&uid..  the file's bytes
//   GET  /image/download?type=0|1&key=K&uid..  a picture (1: its small one)
//   POST /image/upload                 a picture, as fileupload
// Resumable mode:
//   GET  <prefix>FilesService/token/?filemd5&filename&filesize&type&userid..
//        {"result":"success","token":T,"uploadsize":bytes already held}
//   POST <prefix>FilesService/upload/?token=T&userid..&type=N
//        headers "Content-Offset" and "Content-Type: application/octet-stream";
//        the body continues the held bytes from that offset. When the file is
//        whole and its digest matches: {"result":"success","token":key}
//   GET  <prefix>FilesService/download/?token=K&&userid..   the file; a
//        "Range: bytes=N-" request gets 206 and the bytes from N; "act=q"
//        only asks whether the file is held (200) or gone (404)
//   GET  /FilesService/download/?type=1|2&token=K&userid..  a picture (2:
//        its small one), at the root of the host like the legacy pictures
// Files are kept in memory. Faults for tests: drop the connection after some
// bytes of the next download or upload, answer slowly, refuse tokens, expire
// a file, answer uploads with another status.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace imserver {

class MessageFiles {
 public:
  // Answers "" when a signed query is good, else why not (FileService's
  // digest check); `require` says whether to check at all.
  using SignatureCheck =
      std::function<std::string(const std::string& uid, const std::string& t, const std::string& guid,
                                const std::string& mdkey, const std::string& signedPrefix)>;
  MessageFiles(SignatureCheck check, std::function<bool()> require);
  MessageFiles(const MessageFiles&) = delete;
  MessageFiles& operator=(const MessageFiles&) = delete;

  // Routes under the prefix; called by FileService before its own routes.
  void install(httplib::Server& server, std::function<std::string()> prefix);
  // Wakes every slow answer (the service is stopping).
  void interrupt();

  // A held file under a new key (as if someone had uploaded it).
  std::string putFile(std::string bytes, const std::string& name = "file.bin");
  // A held file under a given key (the demo messages' files).
  void putFileAs(const std::string& key, std::string bytes, const std::string& name);
  std::optional<std::string> fileBytes(const std::string& key) const;
  void removeFile(const std::string& key);
  // Bytes of an unfinished resumable upload held for a token.
  int64_t heldBytes(const std::string& token) const;

  // Faults (thread-safe).
  void expire(const std::string& key);
  // With a key, only the next download of that file is cut: other downloads
  // the client starts meanwhile (small pictures, portraits) pass untouched.
  void dropNextDownloadAfter(int64_t bytes, const std::string& key = {});  // -1: off
  // The next download stops after the bytes and waits until released, then
  // drops its connection: a transfer caught in the middle, for stopping it.
  void holdNextDownloadAfter(int64_t bytes, const std::string& key = {});
  // The same pause, after which the download goes on to its end: a
  // transfer watched in the middle that then completes.
  void pauseNextDownloadAfter(int64_t bytes, const std::string& key = {});
  // Ends the hold or the pause.
  void releaseHeldDownload();
  void dropNextUploadAfter(int64_t bytes);    // -1: off
  // Every download from now on sends `pieceBytes` at a time with a pause of
  // `millis` after each: a service that trickles (0: off).
  void trickleDownloads(size_t pieceBytes, int millis);
  void setAnswerDelayMillis(int millis);
  void setRefuseTokens(bool on);
  // Token requests answer this body as it stands (empty: the normal answer).
  void setTokenAnswerBody(const std::string& body);
  void setUploadStatus(int status);  // 0: the normal 200
  // Legacy uploads answer this key instead of a fresh one (empty: off).
  void setUploadKey(const std::string& key);
  // The keys legacy uploads answered, oldest first.
  std::vector<std::string> uploadKeys() const;

  struct Request {
    std::string method;
    std::string path;
    std::string range;          // the "Range" header
    std::string contentOffset;  // the "Content-Offset" header
    std::map<std::string, std::string> params;
    int64_t bodyBytes = 0;
    int status = 0;
    std::string partType;  // a multipart upload's file part: its content type
  };
  std::vector<Request> requests() const;
  // The most downloads that were being served at one time.
  int maxDownloadsAtOnce() const;

 private:
  struct Held {
    std::string bytes;
    std::string name;
    bool expired = false;
  };
  struct Pending {
    std::string filemd5;
    std::string filename;
    int64_t filesize = 0;
    std::string userid;
    std::string bytes;
  };

  void waitAnswerDelay();
  void log(Request r);
  std::string newKey();

  SignatureCheck check_;
  std::function<bool()> require_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
  std::map<std::string, Held> files_;
  std::map<std::string, Pending> pending_;  // by token
  int64_t drop_download_after_ = -1;
  size_t trickle_piece_ = 0;
  int trickle_ms_ = 0;
  bool hold_download_ = false;
  bool continue_held_ = false;
  std::string download_fault_key_;  // empty: any file
  bool released_ = false;
  int64_t drop_upload_after_ = -1;
  int delay_ms_ = 0;
  int downloads_now_ = 0;   // guarded by mutex_
  int downloads_most_ = 0;  // guarded by mutex_
  bool refuse_tokens_ = false;
  std::string token_answer_body_;
  int upload_status_ = 0;
  std::string forced_upload_key_;
  std::vector<std::string> upload_keys_;
  std::vector<Request> requests_;
};

}  // namespace imserver
