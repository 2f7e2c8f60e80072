#include "engine/socket_util.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "engine/engine_config.h"

namespace engine {

int createSocket() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kErrNoSocket;
  if (fd == 0) {  // 0 means "no socket" in the context: keep descriptors above it
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    if (moved < 0) return kErrNoSocket;
    fd = moved;
  }
  return fd;
}

void closeSocket(int fd) {
  if (fd > 0) close(fd);
}

static bool resolve(const char* host, in_addr* out) {
  if (std::isalpha(static_cast<unsigned char>(host[0]))) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || list == nullptr) return false;
    *out = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
    freeaddrinfo(list);
    return true;
  }
  return inet_pton(AF_INET, host, out) == 1;
}

Result connectWithTimeout(int fd, const char* host, uint16_t port, int timeout_s, const ConnectCodes& codes) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (host == nullptr || !resolve(host, &addr.sin_addr)) return codes.resolveFailed;

  linger lg{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  int size = kSocketBufferBytes;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  // Every frame goes out when it is written: the link carries small
  // requests and acknowledgements one after another, and waiting for the
  // peer's delayed acknowledgement of the first (40 ms and more) held each
  // next one back.
  int noDelay = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return kOk;
  if (errno != EINPROGRESS) return kErrConnectFailed;
  pollfd p{fd, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&p, 1, timeout_s * 1000);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return codes.timedOut;
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return kErrConnectFailed;
  return kOk;
}

}  // namespace engine
