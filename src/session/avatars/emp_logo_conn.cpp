/*
 * Keeps the employee avatar files up to date and answers the portal's request for one avatar. A
 * sync compares two stamps held by the connection, sends the older one, gathers the ids of the
 * answer pages in one list and, after the last page, starts a background fetch for those whose
 * picture is on the device. The flag sync_open_ marks the time between request and last page;
 * pages outside it are dropped. Both ways of fetching share one download pool and the same store
 * step. Failed refreshes are kept in a separate list under its own mutex.
 */
#include "session/avatars/emp_logo_conn.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/commands/directory.h"
#include "engine/commands/directory_lists.h"
#include "platform/atomic_file.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/roaming/roaming_tunables.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/background_tasks.h"
#include "util/http_fetch.h"
#include "util/image_codec.h"
#include "util/tunables.h"

namespace {

// Present means that the file loads as an image, so a damaged file counts as missing, not just an
// absent one.
bool avatarOnDisk(const std::string& empId) {
  return util::loadImageFile(StringUtil::getLogoFilePathByAndLogo(empId, "0")).has_value();
}

void postPortrait(const std::string& path) {
  session::postNotification("com_tormi_orvix_im_getportrait", {{"logo_path", path}});
}

// The fetched avatar as the device's JPEG; empty when the answer is no
// picture (the old files then stay).
struct Fetched {
  // jpeg is filled only when image is set; storeAvatar relies on this when it dereferences image.
  std::optional<util::Image> image;
  std::string jpeg;
};

Fetched fetchAvatar(const std::string& empId) {
  Fetched out;
  auto body = util::httpGet(ServerConfig::getLogoUrlByEmpId(empId), util::FetchKind::kAvatar,
                            StringUtil::getRequestTimeout());
  // No answer and an empty body are treated alike: both fields stay empty.
  if (!body || body->empty()) return out;
  out.image = util::decodeImage(*body);
  if (out.image) out.jpeg = util::encodeJpeg(*out.image, util::kDownloadedLogoJpegQuality);
  return out;
}

// Writes the new avatar in place of the old one, then drops the
// employee's big and micro avatars made from the old picture.
bool storeAvatar(const std::string& empId, const Fetched& f) {
  if (f.jpeg.empty()) return false;
  const std::string path = StringUtil::getLogoFilePathByAndLogo(empId, "0");
  // The new file is written before anything is removed, so a failed write returns with the big and
  // micro avatars still in place.
  if (!platform::writeFileAtomically(path, f.jpeg)) return false;
  std::error_code ec;
  for (const std::string& other : {StringUtil::getBigLogoFilePathByAndLogo(empId, "0"),
                                   StringUtil::getMicroLogoFilePathByAndLogo(empId, "0")}) {
    // If a helper returns the main path itself, the picture just written must not be deleted. The
    // error code form keeps a failed removal from throwing and ending the store.
    if (other != path) std::filesystem::remove(other, ec);
  }
  // Runs after the removal, so the micro avatar made here from the new picture is not deleted
  // again.
  StringUtil::createAndSaveMicroLogoAndEmpIdAndLogo(*f.image, empId, "0");
  return true;
}

}  // namespace

std::shared_ptr<EmpLogoConn> EmpLogoConn::getConn() {
  static std::shared_ptr<EmpLogoConn> shared = std::make_shared<EmpLogoConn>();
  return shared;
}

bool EmpLogoConn::syncEmpLogo() {
  auto c = conn::getConn();
  const int32_t oldStamp = c->oldEmpLogoUpdateTime.load();
  const int32_t newStamp = c->newEmpLogoUpdateTime.load();
  session::logf("%s,old time is %d, new time is %d", "-[EmpLogoConn syncEmpLogo]", oldStamp, newStamp);
  if (oldStamp == 0) {
    // First sync of this user here: avatars are fetched when first shown.
    OrvixUser::getDatabase()->saveEmpLogoUpdateTime();
    return false;
  }
  // Equal stamps mean nothing is due. With old 100 and new 100 it stops here; with new 101 the
  // request goes out carrying 100.
  if (oldStamp >= newStamp) return false;
  {
    // Open before the request leaves: its answer may be handled on the
    // message thread before the send call returns here.
    std::lock_guard<std::mutex> lock(sync_mutex_);
    // A second sync would clear the list while pages of the first are still being added, so it is
    // refused.
    if (sync_open_) {
      session::logf("%s,a sync is still receiving its pages", "-[EmpLogoConn syncEmpLogo]");
      return false;
    }
    updateEmpLogoArray.clear();
    listed_.clear();
    empLogoPage = 0;
    sync_open_ = true;
  }
  // Without an engine context the result is -1, which takes the same path as a failed send.
  const int ret = c->withContext([&](_ConnCB* ctx) {
    return ctx ? CLIENT_SyncUserLogo(ctx, static_cast<uint32_t>(oldStamp), session::kClientType) : -1;
  });
  if (ret != 0) {
    std::lock_guard<std::mutex> lock(sync_mutex_);
    // No answer will come for a request that was not sent; left open, the flag would block the
    // next sync.
    sync_open_ = false;
    return false;
  }
  return true;
}

void EmpLogoConn::processEmpLogoSyncAck(const _GetUserHeadIconListAck& ack) {
  // Held to the end of the method, including the call of saveEmpLogo2. Nothing called from there
  // may enter syncEmpLogo or forgetOpenSync on this thread, because the mutex is not recursive.
  std::lock_guard<std::mutex> lock(sync_mutex_);
  if (!sync_open_) {
    session::logf("%s,no avatar sync waits, packet dropped", "-[EmpLogoConn processEmpLogoSyncAck:]");
    return;
  }
  if (ack.result != 0) {
    session::logf("联系人头像同步失败");
    // A failed sync leaves both stamps alone, so the next one asks again from the same old stamp.
    sync_open_ = false;
    return;
  }
  ++empLogoPage;
  session::logf("收到联系人头像同步应答 %d", empLogoPage);
  int cursor = 0;
  int read = 0;
  int ret = 0;
  engine::UserListItem item{};
  // The page is read within the area its record holds (2,492 bytes, more
  // than the other directory pages' 1,904).
  while ((ret = CLIENT_ParseUserLogoList(ack.area, &cursor, &item, sizeof ack.area)) == 0) {
    // Counted before the limit and the duplicate check, since the total is compared with the
    // page's recordCount below. A page with ids 7, 9, 7 gives read 3 but adds only 7 and 9.
    ++read;
    std::string id = std::to_string(item.userId);
    if (listed_.size() >= session::kAvatarSyncMaxIds) continue;
    if (listed_.insert(id).second) updateEmpLogoArray.push_back(std::move(id));
  }
  // kListEnd is the only regular end of a page; another code gives up the whole sync, ids of
  // earlier pages included.
  if (ret != engine::kListEnd) {
    session::logf("%s", ret == engine::kErrInvalidArgument ? "Parameter error" : "Package error");
    session::logf("解析错误");
    sync_open_ = false;
    return;
  }
  if (read != ack.recordCount) {
    session::logf("解析完成，但数据不一致");
    sync_open_ = false;
    return;
  }
  // A nonzero flag means more pages follow: the sync stays open and the list goes on growing.
  if (ack.flag != 0) return;
  sync_open_ = false;
  saveEmpLogo2();
}

void EmpLogoConn::saveEmpLogo2() {
  auto c = conn::getConn();
  session::logf("%s,%zu ids", "-[EmpLogoConn saveEmpLogo2]", updateEmpLogoArray.size());
  const std::string own = c->userId.get();
  for (const std::string& id : updateEmpLogoArray) {
    if (c->userStatus.load() == 2) {
      session::logf("用户已经离线，不再继续保存头像及头像时间戳");
      // Returns before the stamp is saved, so the employees not reached are listed again by a
      // later sync. Fetches already queued still run.
      return;
    }
    if (id == own) {
      session::logf("头像变化的用户里包含了用户自己，不在这里处理");
      continue;
    }
    if (!avatarOnDisk(id)) continue;
    // Only queues the fetch. The stamp below is saved without waiting for the downloads; one that
    // fails is noted by saveDownloadLogoFailEmp.
    refreshEmpLogo(id);
    session::logf("%s头像需要重新下载", id.c_str());
  }
  session::logf("用户头像同步完毕，保存时间戳");
  OrvixUser::getDatabase()->saveEmpLogoUpdateTime();
  c->oldEmpLogoUpdateTime = c->newEmpLogoUpdateTime.load();  // nothing more is due this login
}

void EmpLogoConn::refreshEmpLogo(const std::string& empId) {
  util::BackgroundTasks::shared().runInPool(util::kAvatarDownloadPool, util::kAvatarDownloadWorkers, [empId] {
    Fetched f = fetchAvatar(empId);
    if (!storeAvatar(empId, f)) {
      session::logf("%s,头像下载失败 %s", "-[EmpLogoConn refreshEmpLogo]", empId.c_str());
      // Reached for a failed download, an undecodable picture and a failed write alike.
      getConn()->saveDownloadLogoFailEmp(empId);
      return;
    }
    // Sent only after the files are replaced, so a receiver that reloads finds the new picture.
    StringUtil::sendUserlogoChangeNotification({{"emp_id", empId}, {"emp_logo", "0"}});
  });
}

// Turns the account into an employee id through three sources in turn: the directory table in
// memory, the user database, then the conversation database. Each is asked only while no positive
// id is known. The portrait is then posted at once if it is on the device, otherwise from the
// download task.
void EmpLogoConn::downloadLogoByUserAccount(const std::string& account) {
  const char* name = "-[EmpLogoConn downloadLogoByUserAccount:]";
  auto c = conn::getConn();
  int32_t empId = 0;
  if (!account.empty()) {
    // The table by account, not a walk of every employee.
    if (auto byAccount = session::directoryConn()->empCodeAndEmpDic()) {
      auto it = byAccount->find(account);
      if (it != byAccount->end() && it->second) empId = it->second->emp_id();
    }
    if (empId <= 0) {
      const int id = OrvixUser::getDatabase()->getUserIdByUserAccount(account);
      if (id >= 1) empId = id;
    }
    if (empId <= 0) {
      const int32_t id = OrvixDAO::getDatabase()->getEmpIdByUserAccount(account);
      if (id > 0) empId = id;
    }
  }
  if (empId <= 0 || c->userId.get().empty()) {
    session::logf("%s,没有找到用户，返回之前保存的路径", name);
    postPortrait(UserDefaults::getUserLogoPath());
    return;
  }
  const std::string id = std::to_string(empId);
  const std::string path = StringUtil::getLogoFilePathByAndLogo(id, "0");
  if (avatarOnDisk(id)) {
    session::logf("%s 用户头像已经存在 logoPath is %s", name, path.c_str());
    postPortrait(path);
    return;
  }
  // The task outlives this call, so id and path are copied; name may be a bare pointer because it
  // points to a string literal.
  util::BackgroundTasks::shared().runInPool(util::kAvatarDownloadPool, util::kAvatarDownloadWorkers, [id, path, name] {
    Fetched f = fetchAvatar(id);
    if (storeAvatar(id, f)) {
      session::logf("%s,头像下载成功保存成功 logopath is %s", name, path.c_str());
      postPortrait(path);
      return;
    }
    session::logf("%s,%s", name, f.jpeg.empty() ? "头像下载失败" : "头像下载成功保存失败");
    // An empty path reports the failure. Unlike refreshEmpLogo, this route does not add the
    // employee to the failed list.
    postPortrait("");
  });
}

void EmpLogoConn::saveDownloadLogoFailEmp(const std::string& empId) {
  if (empId.empty()) return;
  std::lock_guard<std::mutex> lock(add_mutex);
  // Repeated failures add the id again; the lookup only asks whether it occurs.
  download_fail_.push_back(empId);
}

bool EmpLogoConn::isDownloadLogoFailEmp(const std::string& empId) {
  if (empId.empty()) return false;
  std::lock_guard<std::mutex> lock(add_mutex);
  return std::find(download_fail_.begin(), download_fail_.end(), empId) != download_fail_.end();
}

void EmpLogoConn::forgetOpenSync() {
  std::lock_guard<std::mutex> lock(sync_mutex_);
  // Closing the flag is enough: late pages are dropped, and the next syncEmpLogo clears the list.
  sync_open_ = false;
}

void EmpLogoConn::clearAllDownloadLogoFailEmp() {
  std::lock_guard<std::mutex> lock(add_mutex);
  download_fail_.clear();
}

std::vector<std::string> EmpLogoConn::downloadLogoFailEmpArray() const {
  std::lock_guard<std::mutex> lock(add_mutex);
  return download_fail_;
}

namespace session {

void installAvatarHandlers() {
  registerCommandHandler(160, [](conn&, const uint8_t* body) {
    // The copied record is a temporary that lives until the call returns, so the handler must not
    // keep a reference to it.
    EmpLogoConn::getConn()->processEmpLogoSyncAck(bodyAs<_GetUserHeadIconListAck>(body));
  });
}

}  // namespace session
