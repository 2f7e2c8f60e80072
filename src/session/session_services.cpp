#include "session/session_services.h"

#include "session/avatars/emp_logo_conn.h"
#include "session/conn.h"
#include "session/directory/directory_memory.h"
#include "session/session_manager_hooks.h"
#include "store/conv/conv_wiring.h"
#include "store/conv/orvix_dao.h"
#include "store/records/server_config.h"
#include "store/side/robot_dao.h"
#include "store/side/side_services.h"
#include "store/store_env.h"
#include "util/LanUtil.h"
#include "util/UserDefaults.h"
#include "util/im_services.h"

namespace session {
namespace {

// What the utilities ask of the session.
class ConnImServices : public util::ImServices {
 public:
  // The search helpers ask for a longer text in a large directory: the
  // in-memory list starts loading when it has not, and its size now is the
  // answer (one placeholder while it loads).
  size_t loadEmployeeListCount() override {
    if (conn::isTearingDown()) return 0;
    auto directory = connDirectory();
    directory->getAllEmpArray();
    auto list = directory->allEmpArray();
    return list ? list->size() : 0;
  }
  std::string userId() const override { return conn::getConn()->userId.get(); }
  int32_t currentServerTime() const override { return conn::getConn()->getCurrentTime(); }
  // While a conn is being destroyed its lines go to the file log: asking
  // for the shared instance then would make a new one, or revive the one
  // going at exit.
  bool debug(const std::string& text) override {
    return !conn::isTearingDown() && conn::getConn()->debug(text);
  }
  std::string updateVersion() const override { return conn::getConn()->updateVersion.get(); }
  int netType() const override { return sessionManager()->netType(); }
  bool isNetworkOk() const override { return sessionManager()->isNetworkOk(); }
  std::string getLogoUrlByEmpId(const std::string& empId) override { return ServerConfig::getLogoUrlByEmpId(empId); }
  bool isDownloadLogoFailEmp(const std::string& empId) override {
    return EmpLogoConn::getConn()->isDownloadLogoFailEmp(empId);
  }
  void saveDownloadLogoFailEmp(const std::string& empId) override {
    EmpLogoConn::getConn()->saveDownloadLogoFailEmp(empId);
  }
  std::string getBigLogoUrlByEmpId(const std::string& empId) override {
    return ServerConfig::getBigLogoUrlByEmpId(empId);
  }
  void sendNewConvNotification(const nlohmann::json& info, int cmdType) override {
    OrvixDAO::getDatabase()->sendNewConvNotificationAndCmdType(info, cmdType);
  }
};

// What the storage core asks of the session.
class ConnSessionContext : public store::SessionContext {
 public:
  // An employee record made from a stored row learns here whether it is a
  // robot, so it reads as present at a computer like the in-memory ones.
  bool isRobotUser(int32_t emp_id) const override { return RobotDAO::getDatabase()->isRobotUser(emp_id); }
  std::string currentUserId() const override { return conn::getConn()->userId.get(); }
  int32_t currentServerTime() const override { return conn::getConn()->getCurrentTime(); }
  std::string storedAccount() const override { return UserDefaults::getUserAccount().value_or(""); }
  bool storedPasswordMatches(const std::string& password) const override {
    auto stored = UserDefaults::getUserPassword();
    return stored && !stored->empty() && *stored == password;
  }
  int statusIntervalSeconds() const override { return UserDefaults::getStatusTimeInterval(); }
  bool isChinese() const override { return LanUtil::isChinese(); }
  int64_t syncStamp(store::SyncStamp which) const override {
    auto c = conn::getConn();
    using S = store::SyncStamp;
    switch (which) {
      case S::Comp: return c->compUpdateTime.load();
      case S::Dept: return c->deptUpdateTime.load();
      case S::EmpDept: return c->empDeptUpdateTime.load();
      case S::Emp: return c->empUpdateTime.load();
      case S::VGroup: return c->VgroupTime.load();
      case S::Rank: return c->newRankUpdateTime.load();
      case S::Prof: return c->newProfUpdateTime.load();
      case S::Area: return c->newAreaUpdateTime.load();
      case S::DefaultCommonEmp: return c->newDefaultCommonEmpUpdateTime.load();
      case S::CommonEmp: return c->newCommonEmpUpdateTime.load();
      case S::CommonDept: return c->newCommonDeptUpdateTime.load();
      case S::CurUserInfo: return c->newCurUserInfoUpdateTime.load();
      case S::CurUserLogo: return c->newCurUserLogoUpdateTime.load();
      case S::EmpLogo: return c->newEmpLogoUpdateTime.load();
      case S::Robot: return c->newRobotUpdateTime.load();
    }
    return 0;
  }
  std::string blacklistStamp() const override { return conn::getConn()->newBlacklistUpdateTime.get(); }
  void setOldDeptUpdateTime(int32_t v) override { conn::getConn()->oldDeptUpdateTime = v; }
  void setOldEmpDeptUpdateTime(int32_t v) override { conn::getConn()->oldEmpDeptUpdateTime = v; }
};

// What the side stores ask of the session. The public-service and app-list
// synchronisations are the session's empty operations (the defaults).
class ConnSideServices : public store::SideServices {
 public:
  std::string userName() const override { return conn::getConn()->userName.get(); }
  // The session's own road: stored through the main database object, then
  // announced as a new message of the conversation.
  void saveGroupNotifyMsg(store::ConvOps&, const std::string& conv_id, const std::string& msg,
                          const std::string& time) override {
    conn::getConn()->saveGroupNotifyMsgAndMsgAndMsgTime(conv_id, msg, time);
  }
};

}  // namespace

void installSessionServices() {
  util::setImServices(std::make_shared<ConnImServices>());
  store::setSessionContext(std::make_shared<ConnSessionContext>());
  store::setSideServices(std::make_shared<ConnSideServices>());
  installMessageConvConn();
  // The main database object answers the directory from the connection's
  // in-memory tables and is joined to the side stores.
  OrvixDAO::getDatabase()->setConn(directoryConn());
  store::installConversationStore();
}

void uninstallSessionServices() {
  util::setImServices(nullptr);
  store::setSessionContext(nullptr);
  store::setSideServices(nullptr);
  uninstallMessageConvConn();
}

std::shared_ptr<ConnDirectory> connDirectory() {
  static std::shared_ptr<ConnDirectory> shared = std::make_shared<ConnDirectory>();
  return shared;
}

std::shared_ptr<store::DirectoryConn> directoryConn() { return connDirectory(); }

}  // namespace session
