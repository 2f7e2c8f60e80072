/*
 * Makes a TCP connection without blocking the caller. open() checks its arguments, makes a
 * non-blocking socket and a wake pipe, and starts a thread that runs connectOn(). That thread
 * waits for the outcome and posts it to the run loop, where the callback runs. close() raises the
 * closed flag, wakes the thread through the pipe and joins it.
 */
#include "platform/socket_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

// Held jointly by the client, its thread and the queued report, so a report that runs after the
// client is gone still finds valid memory. The loop is a bare pointer and must outlive the
// connecting thread.
struct SocketClient::Shared {
  ConnectCallback callback;
  RunLoop* loop = nullptr;
  std::atomic<bool> connected{false};
  std::atomic<bool> closed{false};
};

std::shared_ptr<SocketClient> SocketClient::open(const std::string& ipv4, int port, ConnectCallback callback,
                                                 RunLoop& loop) {
  if (port < 1 || port > 65535) return nullptr;
  in_addr address{};
  if (::inet_pton(AF_INET, ipv4.c_str(), &address) != 1) return nullptr;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto client = std::make_shared<SocketClient>(Token{});
  client->fd_ = fd;
  client->wake_[0] = wake[0];
  client->wake_[1] = wake[1];
  client->shared_ = std::make_shared<Shared>();
  client->shared_->callback = std::move(callback);
  client->shared_->loop = &loop;
  client->thread_ = std::thread(connectOn, fd, wake[0], address.s_addr, static_cast<uint16_t>(port), client->shared_);
  return client;
}

void SocketClient::connectOn(int fd, int wakeFd, uint32_t address, uint16_t port,
                             const std::shared_ptr<Shared>& shared) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;  // already in network byte order
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  if (!ok && errno == EINPROGRESS) {
    pollfd waits[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    const int limit = static_cast<int>(std::chrono::milliseconds(kConnectLimit).count());
    int ready;
    do {
      ready = ::poll(waits, 2, limit);
    } while (ready < 0 && errno == EINTR);
    // Looked at before the socket, so a close wins over a connection that finished during the same
    // wait.
    if (waits[1].revents != 0 || shared->closed.load()) return;  // closed meanwhile: no report
    if (ready > 0 && (waits[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      int error = 0;
      socklen_t len = sizeof error;
      // A refused connection also makes the socket ready; SO_ERROR tells it from success. On a
      // timeout ready is 0 and ok stays false.
      ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
  }
  if (shared->closed.load()) return;
  shared->connected = ok;
  shared->loop->post([shared, ok] {
    // Checked again because close() may come between the post and this turn of the loop.
    if (!shared->closed.load() && shared->callback) shared->callback(ok);
  });
}

bool SocketClient::isConnected() const { return shared_ && shared_->connected.load() && !shared_->closed.load(); }

void SocketClient::close() {
  if (!shared_ || shared_->closed.exchange(true)) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  // Joined before the descriptors are closed, or the thread could poll a number the system has
  // since given to another file.
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
  fd_ = wake_[0] = wake_[1] = -1;
}

SocketClient::~SocketClient() { close(); }

}  // namespace platform
