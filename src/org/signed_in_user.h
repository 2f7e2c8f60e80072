// The signed-in user's employee id as a number, 0 while nobody is signed in.
#pragma once

#include "platform/checked_numbers.h"
#include "session/session_services.h"

namespace org {

inline int signedInUserIdNumber() {
  auto dir = session::directoryConn();
  return dir ? platform::leadingInteger<int>(dir->userId(), 0) : 0;
}

}  // namespace org
