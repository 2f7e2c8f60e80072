// LoginConn: the login answer (command 22). It reports the result to the
// portal ("com_tormi_orvix_im_login") and to the IM screens ("LOGIN": 1
// accepted, 2 refused with {"RESULT": ConnResult::toJson()}), keeps the
// refusal flags, and for an accepted login closes the previous user's
// database when another user logs in (before "LOGIN" 1 is posted), sets
// the user online, records the user id and the server clock, and then
// hands the answer to the
// accepted handler: the post-login chain (the user's database, brief
// record, company, system parameters, stamps, and the synchronisation
// steps). Until a chain is installed, an accepted login goes straight to
// the end of the offline phase (state 4 and the check-time probe).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/commands/session.h"

class conn;

class LoginConn {
 public:
  // Runs on the message thread with the answer; the record is valid for
  // the length of the call only.
  using AcceptedHandler = std::function<void(conn& c, const _LoginAck& ack)>;

  static std::shared_ptr<LoginConn> getConn();

  // The message thread's entry for command 22.
  void processLoginAck(conn& c, const _LoginAck& ack);

  // nullptr restores the default (end of the offline phase at once).
  void setAcceptedHandler(AcceptedHandler handler);

 private:
  std::mutex mutex_;
  AcceptedHandler accepted_;
};

namespace session {
// The server's text of a login answer, up to its zero byte.
std::string loginAckText(const tagLV255& text);
}  // namespace session
