/*
 * Chooses how the client reaches a server: straight to the address remembered from an earlier
 * access answer, or through the access server, which hands out such an address. The direct path
 * falls back to the access server when the remembered address is missing, too old or refuses. Each
 * access attempt then reads the engine's answer, which refreshes the remembered address, the
 * overload wait and the update flags on the shared conn. What must outlast one call is kept in
 * UserDefaults, so the two paths work together through those stored values.
 */
#include "session/access_conn.h"

#include <cctype>
#include <cstring>

#include "engine/engine.h"
#include "platform/clock.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "session/session_tunables.h"
#include "store/orvix_user.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

using session::logf;

namespace session {

// Compares number by number, not as text: "1.10" against "1.9" gives 10 > 9, so 1. A version that
// runs out reads as 0, so "1.2" equals "1.2.0".
int compareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    auto part = [](const std::string& s, size_t& k) {
      long long v = 0;
      while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
        // Once v reaches 1000000000 further digits are dropped, so v stays below ten billion and
        // cannot overflow.
        if (v < 1000000000LL) v = v * 10 + (s[k] - '0');
        ++k;
      }
      while (k < s.size() && s[k] != '.') ++k;  // a suffix such as "1b" counts by its number
      // Steps over the dot, so the next call starts on a digit.
      if (k < s.size()) ++k;
      return v;
    };
    const long long x = part(a, i);
    const long long y = part(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The length is bounded by the field's size, so a field filled to its end without a terminator is
// still read correctly.
std::string accessText(const char* field, size_t fieldSize) { return std::string(field, strnlen(field, fieldSize)); }

// An answer counts as present when any byte differs from zero, so the caller must pass a struct
// that was zeroed before the engine filled it.
bool hasAccessAnswer(const tagLOGINACCESSACK& ack) {
  static const tagLOGINACCESSACK zero{};
  return std::memcmp(&ack, &zero, sizeof ack) != 0;
}

}  // namespace session

std::shared_ptr<AccessConn> AccessConn::getConn() {
  static std::shared_ptr<AccessConn> shared = std::make_shared<AccessConn>();
  return shared;
}

int AccessConn::getConnectTimeout() const {
  return session::sessionManager()->netType() == 1 ? session::kConnectTimeoutCellularSeconds
                                                   : session::kConnectTimeoutWifiSeconds;
}

int AccessConn::connectServer() {
  OrvixUser::getDatabase()->getServerConfig();
  if (!session::sessionManager()->isNetworkOk()) return -1;
  return connectToAccessServer();
}

int AccessConn::connectToAccessServer() {
  LogUtil::debug("连接入管理服务器");
  std::string host;
  int port = 0;
  {
    // Copied under the lock and released at once, so the mutex is not held while the connect
    // waits.
    std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
    host = ServerConfig::shareServerConfig().primaryServer;
    port = ServerConfig::shareServerConfig().primaryPort;
  }
  const std::string account = UserDefaults::getUserAccount().value_or("");
  const std::string version = UserDefaults::getNewAppVersion();
  const std::string failedIp = UserDefaults::getFailConnIp().value_or("");
  const int failedPort = UserDefaults::getFailConnPort();
  const int timeout = getConnectTimeout();
  const int ret = conn::getConn()->withContext([&](_ConnCB* ctx) {
    return CLIENT_ConnectByAccess(ctx, host.c_str(), static_cast<uint16_t>(port), account.c_str(),
                                  failedIp.empty() ? 0 : 1, version.c_str(), session::kClientType, timeout,
                                  timeout, failedIp.c_str(), static_cast<uint16_t>(failedPort));
  });
  // Runs whatever ret is, so an answer that came with an error is still stored.
  const bool answered = processAccessAck();
  logf("%s,%s,%d,ret is %d", "-[AccessConn connectToAccessServer]", host.c_str(), port, ret);
  // Without an answer the step failed, whatever the engine said.
  if (!answered && ret == 0) return engine::kErrRecvTimeout;
  return ret;
}

bool AccessConn::processAccessAck() {
  auto c = conn::getConn();
  tagLOGINACCESSACK ack{};
  // Without a context ack stays zeroed, which the check below takes as no answer.
  c->withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_GetAccessAck(ctx, &ack) : engine::kErrInvalidArgument; });
  if (!session::hasAccessAnswer(ack)) {
    // Nothing came back: nothing is remembered and the flags stay.
    LogUtil::debug("-[AccessConn processAccessAck] no access answer");
    return false;
  }
  // Any result other than 2 clears an earlier wait.
  UserDefaults::setOverloadAutoConnectTime(ack.result == 2 ? ack.overloadWait : 0);
  const std::string address = session::accessText(ack.serverAddress.text, sizeof ack.serverAddress.text);
  if (ack.result == 0) {
    UserDefaults::setLastConnIp(address);
    UserDefaults::setLastConnPort(ack.serverPort);
    UserDefaults::setLastConnTime(static_cast<int32_t>(platform::Clock::current().wallMillis() / 1000));
  }
  const std::string newVersion = session::accessText(ack.newestVersion, sizeof ack.newestVersion);
  const std::string url = session::accessText(ack.updateAddress.text, sizeof ack.updateAddress.text);
  switch (ack.updateType) {
    case 3:
      LogUtil::debug("可选更新");
      c->forceUpdate = false;
      c->hasNewVersion = true;
      c->updateVersion = newVersion;
      c->updateUrl = url;
      // Kept so that a later answer of type 0 can still report this version.
      UserDefaults::setNewAppVersion(newVersion);
      UserDefaults::setNewVersionUrl(url);
      break;
    case 1:
      LogUtil::debug("强制更新");
      c->forceUpdate = true;
      c->hasNewVersion = true;
      c->updateVersion = newVersion;
      c->updateUrl = url;
      // With the stored version emptied, a later type 0 answer leaves hasNewVersion false.
      UserDefaults::setNewAppVersion("");
      UserDefaults::setNewVersionUrl("");
      break;
    case 0: {
      LogUtil::debug("没有更新");
      c->forceUpdate = false;
      c->hasNewVersion = false;
      const std::string stored = UserDefaults::getNewAppVersion();
      // For example, app "2.9" with "2.10" stored compares as -1, so the optional update is still
      // announced.
      if (!stored.empty() && session::compareVersions(StringUtil::getAppVersion(), stored) < 0) {
        LogUtil::debug("有可选版本");
        c->hasNewVersion = true;
      }
      break;
    }
    default: break;
  }
  return true;
}

int AccessConn::connectToServer() {
  LogUtil::debug("直接连接入服务器");
  const int64_t now = platform::Clock::current().wallMillis() / 1000;
  // Hours to seconds, widened before multiplying: 2 gives 7200, and an address exactly 7200
  // seconds old is still used.
  const int64_t validSeconds = static_cast<int64_t>(UserDefaults::getServerValidTime()) * 3600;
  const std::string ip = UserDefaults::getLastConnIp().value_or("");
  const int port = UserDefaults::getLastConnPort();
  if (now - UserDefaults::getLastConnTime() > validSeconds || ip.empty()) {
    LogUtil::debug("接入服务器已经超过了有效期，直接连接入管理");
    return connectToAccessServer();
  }
  const int timeout = getConnectTimeout();
  const int ret = conn::getConn()->withContext([&](_ConnCB* ctx) {
    return CLIENT_ConnectServer(ctx, ip.c_str(), static_cast<uint16_t>(port), timeout);
  });
  if (ret == 0) return 0;
  // Recorded before the fallback, because connectToAccessServer reads the failed address and
  // passes it on. Emptying the last address sends the next call to the access server too, unless a
  // new answer fills it.
  UserDefaults::setFailConnIp(ip);
  UserDefaults::setFailConnPort(port);
  UserDefaults::setLastConnIp("");
  UserDefaults::setLastConnPort(0);
  return connectToAccessServer();
}

// Afterwards connectToServer finds no address and goes to the access server; the failed address is
// kept.
void AccessConn::removeLastConnectData() {
  UserDefaults::setLastConnIp("");
  UserDefaults::setLastConnPort(0);
  UserDefaults::setLastConnTime(0);
}
