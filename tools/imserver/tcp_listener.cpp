/*
 * One accept thread polls the listening socket and an eventfd, and gives each connection a Worker
 * thread that runs the handler. The accept loop, the workers and shutdownConnections() share
 * open_fds_ under mutex_, and finished workers are joined as the loop goes round.
 */
#include "imserver/tcp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace imserver {

TcpListener::~TcpListener() { stop(); }

bool TcpListener::start(uint16_t port, Handler handler) {
  if (running_) return false;
  handler_ = std::move(handler);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return false;
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  // Read back through getsockname(), since a request for port 0 learns its real port only after
  // bind().
  port_ = ntohs(addr.sin_port);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
  running_ = true;
  accept_thread_ = std::thread([this] { acceptLoop(); });
  return true;
}

void TcpListener::stop() {
  // The exchange lets one caller do the teardown; the destructor can therefore follow an explicit
  // stop().
  if (!running_.exchange(false)) return;
  uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
    // The accept loop also polls with a time-out, so it ends regardless.
  }
  // Joined before connections are shut down, so no connection can be accepted afterwards and leave
  // an unwoken handler to wait for.
  if (accept_thread_.joinable()) accept_thread_.join();
  ::close(listen_fd_);
  listen_fd_ = -1;
  shutdownConnections();
  std::list<std::unique_ptr<Worker>> workers;
  {
    // Workers are moved out and joined without the lock, because each needs mutex_ to drop its
    // descriptor; joining under it would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) {
    if (w->thread.joinable()) w->thread.join();
  }
  ::close(wake_fd_);
  wake_fd_ = -1;
}

void TcpListener::shutdownConnections() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
}

void TcpListener::reapFinished() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = workers_.begin(); it != workers_.end();) {
    // done is set after the worker's last use of mutex_, so joining under the lock cannot block on
    // it.
    if ((*it)->done) {
      (*it)->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void TcpListener::acceptLoop() {
  while (running_) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    int r = ::poll(fds, 2, 200);
    reapFinished();
    if (r <= 0 || !(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A peer that stops reading makes a send fail after two seconds, and sendAllBytes() then
    // returns false.
    timeval sendTimeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    uint64_t id = next_id_++;
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    // Held until the worker is in the list: a quick handler cannot remove its descriptor or set
    // done before then.
    std::lock_guard<std::mutex> lock(mutex_);
    open_fds_.insert(fd);
    raw->thread = std::thread([this, fd, id, raw] {
      handler_(fd, id);
      {
        // Erase and close share one lock, so shutdownConnections() cannot hit a descriptor number
        // already reused by another socket.
        std::lock_guard<std::mutex> inner(mutex_);
        open_fds_.erase(fd);
        ::close(fd);
      }
      raw->done = true;
    });
    workers_.push_back(std::move(worker));
  }
}

bool sendAllBytes(int fd, const uint8_t* data, size_t n) {
  size_t sent = 0;
  while (sent < n) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that could end the
    // process.
    ssize_t r = ::send(fd, data + sent, n - sent, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return true;
}

bool waitReadable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  int r = ::poll(&p, 1, timeout_ms);
  // Hang-up and error events count too, so true may mean that the next read reports a closed peer.
  return r > 0;
}

}  // namespace imserver
