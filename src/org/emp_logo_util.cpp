/*
 * Uploads the user's new portrait, announces it to the server and, once that is confirmed,
 * replaces the local copies. uploadImage posts the JPEG in the background and returns to the main
 * loop; requestCommitDone then sends the change request and starts observing; handleCmd takes the
 * answer or the timeout and finishes. The timestamp and picture bytes stored at the start are
 * shared by the later steps, so they must stay unchanged until the end. Success and failure both
 * go out as the same notification.
 */
#include "org/emp_logo_util.h"

#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"
#include "util/background_tasks.h"
#include "util/http_post.h"
#include "util/image_codec.h"

// The one instance lasts until the program exits, which is why the background task and the
// observers can capture `this`.
EmpLogoUtil& EmpLogoUtil::getUtil() {
  static EmpLogoUtil util;
  return util;
}

void EmpLogoUtil::postNotification(const nlohmann::json& dic) {
  platform::NotificationCenter::defaultCenter().post(kSetPortraitNotification, dic);
}

void EmpLogoUtil::postFailure(const char* key) {
  // Listeners tell the outcome by the key: a failure carries update_logo_error_msg, a success
  // new_logo_path.
  postNotification({{"update_logo_error_msg", StringUtil::getLocalizableString(key)}});
}

void EmpLogoUtil::uploadImage() {
  auto c = conn::getConn();
  if (!c || c->userStatus.load() != 0 || !logo_image_) return postFailure("userInfo_upload_fail");
  // The picture is named after the user's own id only: the address and the
  // announcement are both built for the logged-in user.
  const std::string own = c->userId.get();
  auto jpeg = logo_image_->jpegData(0.5);
  if (own.empty() || !jpeg) return postFailure("userInfo_upload_fail");
  new_logo_timestamp_ = c->getCurrentTime();
  new_logo_data_ = std::move(*jpeg);
  platform::debugLog("更新用户头像，时间戳%d", new_logo_timestamp_);
  const std::string url = ServerConfig::getTormiLogoUploadUrlWithNewTimestamp(new_logo_timestamp_);
  if (url.empty()) return postFailure("userInfo_upload_fail");
  // Each upload takes a new number, and an answer whose number is no longer the latest is dropped.
  // If upload 2 starts while 1 is under way, the answer to 1 finds 2 here and changes nothing.
  const uint64_t serial = ++upload_serial_;
  // The task takes its own copy of the bytes, since new_logo_data_ may be replaced on another
  // upload while the request runs.
  util::BackgroundTasks::shared().run("portrait upload", [this, serial, url, data = new_logo_data_] {
    auto answer = util::httpPostBody(url, data, kUploadTimeoutSeconds);
    platform::RunLoop::main().post([this, serial, answer] {
      if (serial != upload_serial_) return;
      if (answer) {
        requestCommitDone(answer->status, answer->body);
      } else {
        requestCommitWrong("no answer");
      }
    });
  });
}

void EmpLogoUtil::requestCommitDone(int status, const std::string& body) {
  platform::debugLog("%s,response is %s", "-[EmpLogoUtil requestCommitDone:]", body.c_str());
  // Both are required: a 200 whose body lacks the word counts as a refusal.
  if (status != 200 || body.find("success") == std::string::npos) return requestCommitWrong("refused");
  auto c = conn::getConn();
  if (!c || !c->modifyUserInfoAndNewValue(kLogoTimestampField, StringUtil::getStringValue(new_logo_timestamp_))) {
    return requestCommitWrong("change request not sent");
  }
  addNotification();
}

void EmpLogoUtil::requestCommitWrong(const std::string& error) {
  platform::debugLog("-[EmpLogoUtil requestCommitWrong:] %s", error.c_str());
  postFailure("userInfo_upload_fail");
}

void EmpLogoUtil::addNotification() {
  // Registering twice would run handleCmd twice for one answer, so the flag keeps it to a single
  // registration until removeNotification clears it.
  if (observing_) return;
  observing_ = true;
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {"MODIFYUSER_NOTIFICATION", "TIMEOUT_NOTIFICATION"}) {
    std::string n = name;
    center.addObserver(this, n, [this, n](const platform::Notification& note) {
      if (auto notice = session::imNotificationOf(note.object)) handleCmd(n, notice->cmdId);
    });
  }
}

void EmpLogoUtil::removeNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  observing_ = false;
}

void EmpLogoUtil::handleCmd(const std::string& name, int cmdId) {
  // Other commands arrive under the same names and must leave the observers in place. Past this
  // test the number alone decides: 16 is a failure, 0 a timeout, and 15 carries on.
  const bool answer = (name == "MODIFYUSER_NOTIFICATION" && (cmdId == 15 || cmdId == 16)) ||
                      (name == "TIMEOUT_NOTIFICATION" && cmdId == 0);
  if (!answer) return;
  // Removed before the outcome is handled, so one upload reports one result and the next can
  // register again.
  removeNotification();
  if (cmdId == 16) return postFailure("userInfo_upload_fail");
  if (cmdId == 0) return postFailure("usual_communication_timeout");
  auto c = conn::getConn();
  // Read afresh, because the connection may have gone or lost its user while the answer was
  // awaited.
  const std::string own = c ? c->userId.get() : std::string();
  if (own.empty()) return postFailure("userInfo_upload_fail");
  const std::string logo = StringUtil::getStringValue(new_logo_timestamp_);
  if (auto db = OrvixDAO::getDatabase()) db->updateUserAvatar(logo, own);
  // The old files go before the new ones are written, so this deletion cannot take the new ones
  // with it.
  StringUtil::deleteUserLogoIfExist(own);
  const std::string path = StringUtil::getLogoFilePathByAndLogo(own, logo);
  if (auto picture = util::decodeImage(new_logo_data_)) {
    StringUtil::createAndSaveMicroLogoAndEmpIdAndLogo(*picture, own, "0");
    StringUtil::createAndSaveSmallLogoAndEmpIdAndLogo(*picture, own, "0");
  }
  // The large picture is the uploaded bytes as they are, so it is written even when they cannot be
  // decoded for the smaller sizes.
  platform::writeFileAtomically(StringUtil::getBigLogoFilePathByAndLogo(own, logo), new_logo_data_);
  c->newCurUserLogoUpdateTime = new_logo_timestamp_;
  if (auto users = OrvixUser::getDatabase()) users->saveCurUserLogoUpdateTime();
  // Sent after the database and files are updated, so whoever reloads the portrait on hearing this
  // meets the new state.
  StringUtil::sendUserlogoChangeNotification({{"emp_id", own}, {"emp_logo", logo}});
  postNotification({{"new_logo_path", path}});
}
