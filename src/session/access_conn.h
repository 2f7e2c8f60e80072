// AccessConn: the access step before every connection. It asks the access
// server which IM server to use (the engine makes the request and the
// connection), then applies the answer: the assigned server is remembered,
// an overload wait stored, and the upgrade instruction sets the connection
// object's upgrade flags. A missing answer is a failure and changes
// nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/access_records.h"

class AccessConn {
 public:
  static std::shared_ptr<AccessConn> getConn();

  // 0 when the link to the assigned IM server is up; -1 when the network
  // is down (nothing sent); otherwise the engine's code.
  int connectServer();
  int connectToAccessServer();
  // Applies the access answer kept in the engine context; false when there
  // was no answer.
  bool processAccessAck();
  // Straight to the remembered server while it is valid, else the access
  // step reporting the failed server.
  int connectToServer();
  void removeLastConnectData();
  // Seconds: 10 on mobile data, 5 otherwise.
  int getConnectTimeout() const;
};

namespace session {
// Orders two dotted version texts by their numbers (2.9 < 2.10; a missing
// part counts as 0): negative, 0 or positive.
int compareVersions(const std::string& a, const std::string& b);
// A text field of the access answer, up to its zero byte.
std::string accessText(const char* field, size_t fieldSize);
// True when the engine stored an answer (an unanswered request leaves the
// record all zero).
bool hasAccessAnswer(const tagLOGINACCESSACK& ack);
}  // namespace session
