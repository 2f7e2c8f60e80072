// Halvern: a thin entry to the IM in four calls: the access server, the
// user, the connection with its login, and the language.
#pragma once

#include <memory>
#include <string>

namespace platform {
class SerialQueue;
}

class Halvern {
 public:
  Halvern();
  // Waits for a connection and login still under way on its queue.
  ~Halvern();
  Halvern(const Halvern&) = delete;
  Halvern& operator=(const Halvern&) = delete;

  // Opens the user database and stores the host and port as the access
  // server of the server configuration.
  void initServerAndPort(const std::string& host, int port);
  // Stores the account and password in the settings; when the user
  // database knows that user, the connection takes its id and that user's
  // IM database is opened (unless it already is).
  void initUserAndPasswd(const std::string& account, const std::string& password);
  // Connects and, once connected, logs in, on the serial queue "connect
  // server and login " (returns at once).
  void initOrgData();
  // The user's language; English when it is not Chinese.
  void initLanguage();

 private:
  // The queue of initOrgData, made on first use; kept so that the work
  // outlives the call.
  std::unique_ptr<platform::SerialQueue> queue_;
};
