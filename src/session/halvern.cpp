/*
 * Prepares the user database, the credentials and the connection for a host application, then logs
 * in on a background queue. The calls build on each other: initServerAndPort opens the user
 * database that initUserAndPasswd searches, and initOrgData connects with what the two have
 * stored.
 */
#include "session/halvern.h"

#include "platform/dispatch_queue.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "util/LanUtil.h"
#include "util/UserDefaults.h"
#include "platform/checked_numbers.h"

Halvern::Halvern() = default;

Halvern::~Halvern() = default;  // the queue runs what it holds, then stops

void Halvern::initServerAndPort(const std::string& host, int port) {
  auto userDb = OrvixUser::getDatabase();
  userDb->initDatabase();
  ServerConfig config = userDb->getServerConfig();
  config.primaryServer = host;
  config.primaryPort = port;
  userDb->saveServerConfig(config);
}

void Halvern::initUserAndPasswd(const std::string& account, const std::string& password) {
  UserDefaults::setUserAccount(account);
  UserDefaults::setUserPassword(password);
  auto row = OrvixUser::getDatabase()->searchUserByAccountAndPasswd(account, password);
  // A user unknown to the database is no error: the settings are already stored, and only the id
  // and the IM database stay unset.
  if (!row || !row->contains("user_id")) return;
  const auto& value = (*row)["user_id"];
  const std::string id = value.is_string() ? value.get<std::string>() : platform::dumpReplacing(value);
  if (id.empty()) return;
  conn::getConn()->userId = id;
  auto db = OrvixDAO::getDatabase();
  if (db->lastUserId() != id) db->initDatabase(id);
}

void Halvern::initOrgData() {
  if (!queue_) queue_ = std::make_unique<platform::SerialQueue>("connect server and login ");
  // The task captures nothing of this object and fetches the connection itself when it runs.
  queue_->async([] {
    auto c = conn::getConn();
    if (c->initConn()) c->loginAndPasswd();
  });
}

void Halvern::initLanguage() {
  LanUtil::initUserLanguage();
  if (!LanUtil::isChinese()) LanUtil::setUserlanguage("en");
}
