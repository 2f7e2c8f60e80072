// TCP sockets of the engine: IPv4, linger 0 (close resets), 1 MiB buffers,
// non-blocking, connect with a time-out.
#pragma once

#include <cstdint>

#include "engine/result_codes.h"

namespace engine {

struct ConnectCodes {
  Result resolveFailed;
  Result timedOut;
};
inline constexpr ConnectCodes kAccessConnectCodes{code(0xE003006Eu), code(0xE003006Fu)};
inline constexpr ConnectCodes kServerConnectCodes{code(0xE0030072u), code(0xE0030073u)};

// Creates a socket; returns the descriptor (> 0) or kErrNoSocket.
int createSocket();
// Resolves `host` (a name when it begins with a letter, else a dotted
// address) and connects `fd` within `timeout_s`. 0, codes.resolveFailed,
// codes.timedOut, or kErrConnectFailed. The caller closes fd on failure.
Result connectWithTimeout(int fd, const char* host, uint16_t port, int timeout_s, const ConnectCodes& codes);
void closeSocket(int fd);

}  // namespace engine
