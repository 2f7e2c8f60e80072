// The HTTP file service of the test IM server, on loopback. It serves
//   <prefix>download/Orvix_encrypt.zip   the organisation database archive
//   <prefix>download/orvix_user.sqlite   the user database copy
//   <prefix>orgfile/<token>.zip          a zipped directory text file
//   <prefix>FilesService/headdown?dstid=<id>&...   an employee's avatar
//   POST <prefix>FilesService/headupload?userid&t&rc   a user's new avatar
// The two database paths take the signed query of the file-service digest
// ("uid", "t", "guid", "mdkey": the MD5 of uid, t, guid and the shared
// constant); a wrong or missing digest, or a "t" further than the allowed
// age from the service's clock, is refused with 403. A directory file's
// token is handed out in the sync-mode answer of the IM port and is good
// for the same age. Archives are protected with the archive password; the
// database in Orvix_encrypt.zip is written through the client's own page
// codec and schema, filled from the directory, with the stamps in its
// user database. The chats' files in both transfer modes are MessageFiles
// (message_files.h), served on the same port.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imserver/directory.h"
#include "imserver/message_files.h"

namespace imserver {

enum class DirectoryFilePart { kDepts, kLinks };

constexpr int64_t kSignatureMaxAgeSeconds = 300;

class FileService {
 public:
  using DirectorySource = std::function<Directory()>;
  explicit FileService(DirectorySource source);
  ~FileService();
  FileService(const FileService&) = delete;
  FileService& operator=(const FileService&) = delete;

  bool start(uint16_t port = 0);
  void stop();
  uint16_t port() const { return port_; }
  std::string host() const { return "127.0.0.1"; }

  // Settings (thread-safe).
  void setPathPrefix(const std::string& prefix);  // begins and ends with "/"; default "/"
  std::string pathPrefix() const;
  // Off: the database paths are served without a signed query.
  void setRequireSignature(bool on);
  void setMaxAgeSeconds(int64_t seconds);
  // The service's clock in seconds since 1970 (default: the system clock).
  void setClock(std::function<int64_t()> nowSeconds);
  // The constant of the digest and the archive password (default: the
  // deployment settings "file_service_constant" and "archive_password").
  void setSigningConstant(const std::string& constant);
  void setArchivePassword(const std::string& password);
  std::string archivePassword() const;
  // A fault: answer the database paths with this status instead (0: off).
  void setDatabaseStatus(int status);
  // A fault: the archive is sound but its database is not a database, and
  // the user database copy is not one either.
  void setDatabaseDamaged(bool on);

  // URLs as the client builds them, without the signed query.
  std::string databaseUrl() const;
  std::string userDatabaseUrl() const;
  // The signed query "uid=..&t=..&guid=..&mdkey=.." a client appends.
  std::string signedQuery(uint32_t userId, int64_t t, const std::string& guid) const;
  // A fresh URL of the zipped file of one part, with the rows a client at
  // `sinceStamp` needs.
  std::string directoryFileUrl(DirectoryFilePart part, uint32_t userId, uint32_t sinceStamp);

  // Avatars by employee id (file_avatars.cpp): the bytes served, and how
  // often each was asked for.
  void setAvatar(uint32_t empId, std::string bytes);
  size_t avatarRequests(uint32_t empId) const;
  // The avatar held for the employee (set, or uploaded by him with
  // FilesService/headupload), without counting a request.
  std::optional<std::string> avatarOf(uint32_t empId) const;

  // Uploaded files (long messages, voice clips, files) by the key the
  // upload answered; "fileupload" takes a multipart part "body" with the
  // signed upload query (its digest begins with the file name), "filedown"
  // serves a key with the signed download query, 404 for an unknown key.
  std::optional<std::string> uploadedFile(const std::string& key) const;
  std::vector<std::string> uploadKeys() const;
  // A file another user uploaded, served under the key.
  void putFile(const std::string& key, std::string bytes);
  // A fault: uploads answer this status (0: off).
  void setUploadStatus(int status);
  // A fault: uploads answer this key instead of a fresh one (empty: off).
  void setUploadKey(const std::string& key);

  struct Served {
    std::string path;
    int status = 0;
    std::string reason;  // why a request was refused
  };
  std::vector<Served> served() const;

  // The chats' files in both transfer modes (message_files.h).
  MessageFiles& messageFiles() { return *message_files_; }

 private:
  struct Impl;
  struct Ticket {
    DirectoryFilePart part = DirectoryFilePart::kDepts;
    uint32_t userId = 0;
    uint32_t sinceStamp = 0;
    int64_t issuedAt = 0;
  };

  int64_t now() const;
  void record(const std::string& path, int status, const std::string& reason);
  // Empty when the query is good, else why not.
  // A legacy upload signs its file name in front of the other values.
  std::string checkSignature(const std::string& uid, const std::string& t, const std::string& guid,
                             const std::string& mdkey, const std::string& signedPrefix = "") const;
  std::optional<Ticket> ticketFor(const std::string& token) const;
  // The avatar of the "dstid" parameter; counted.
  std::optional<std::string> takeAvatar(const std::string& dstid);

  DirectorySource source_;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::string prefix_ = "/";
  bool require_signature_ = true;
  int64_t max_age_ = kSignatureMaxAgeSeconds;
  std::function<int64_t()> clock_;
  std::string constant_;
  std::string password_;
  int database_status_ = 0;
  bool database_damaged_ = false;
  std::map<std::string, Ticket> tickets_;
  std::vector<Served> served_;
  std::map<uint32_t, std::string> avatars_;
  std::map<uint32_t, size_t> avatar_requests_;
  std::unique_ptr<MessageFiles> message_files_;
};

}  // namespace imserver
