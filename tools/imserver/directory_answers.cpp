// The directory settings of the IM port and its sync-mode answer (107),
// which offers each part as packets or as a zipped file of the file service.
#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "imserver/im_server.h"

namespace imserver {

// The edit runs with mutex_ held, so it must not call an ImServer method that takes the same lock,
// which would deadlock.
void ImServer::changeDirectory(const std::function<void(Directory&)>& edit) {
  std::lock_guard<std::mutex> lock(mutex_);
  edit(directory_);
}

void ImServer::setDirectoryPageRecords(size_t records) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.directoryPageRecords = records;
}

void ImServer::setDirectoryFileMode(bool depts, bool links) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.deptsAsFile = depts;
  script_.linksAsFile = links;
}

void ImServer::setMiscountedList(uint16_t answerCommand, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    script_.miscountedLists.insert(answerCommand);
  } else {
    script_.miscountedLists.erase(answerCommand);
  }
}

// A null service makes both directory parts go by packets, whatever setDirectoryFileMode asked
// for. The pointer is used after the lock is released, so the service must outlive any answer in
// progress.
void ImServer::setFileService(FileService* service) {
  std::lock_guard<std::mutex> lock(mutex_);
  file_service_ = service;
}

// The session lock and the server lock are taken one after the other, not nested. The directory is
// copied under the lock, so the stamps sent belong to one state even if an edit follows.
void ImServer::answerOrgSyncType(const SessionPtr& s, const nlohmann::json& f) {
  uint32_t userId;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    userId = s->userId;
  }
  Directory dir;
  bool deptFile, linkFile;
  FileService* files;
  int32_t result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    result = script_.orgSyncTypeResult;
    dir = directory_;
    files = file_service_;
    deptFile = script_.deptsAsFile && files;
    linkFile = script_.linksAsFile && files;
  }
  // Mode 0 is a file, 1 packets; a part the client did not ask about goes by packets.
  deptFile = deptFile && f.value("wantDepts", 0) == 1;
  linkFile = linkFile && f.value("wantLinks", 0) == 1;
  std::string deptUrl, linkUrl, password;
  if (deptFile) deptUrl = files->directoryFileUrl(DirectoryFilePart::kDepts, userId, f.value("deptStamp", 0u));
  if (linkFile) linkUrl = files->directoryFileUrl(DirectoryFilePart::kLinks, userId, f.value("linkStamp", 0u));
  // One password serves both parts, but it is written only beside the address of a part that goes
  // as a file.
  if (deptFile || linkFile) password = files->archivePassword();
  ByteWriter w;
  w.u16(0).u32(static_cast<uint32_t>(result)).u8(1).u8(1).u8(0).u8(deptFile ? 0 : 1).u8(linkFile ? 0 : 1).u8(1);
  // A part sent by packets still fills its address and password slots, with empty text, so that
  // the stamps stay at their place.
  w.fixed(deptUrl, 100).fixed(deptFile ? password : "", 21);
  w.fixed(linkUrl, 100).fixed(linkFile ? password : "", 21);
  w.zeros(100).zeros(21);
  w.u32(dir.deptStamp).u32(dir.linkStamp).u32(0);
  sendPacketOn(s, kFrameAnswer, cmd::kOrgSyncTypeAck, w.data());
}

}  // namespace imserver
