// A loopback listener that serves each accepted connection on its own thread.
// It owns the descriptors: a handler reads and writes its socket and returns,
// and the listener closes it. stop() shuts every open connection down (which
// wakes its handler) and joins every thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace imserver {

class TcpListener {
 public:
  // Runs on the connection's thread; `id` numbers connections from 1.
  using Handler = std::function<void(int fd, uint64_t id)>;

  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and starts accepting.
  bool start(uint16_t port, Handler handler);
  void stop();
  uint16_t port() const { return port_; }
  bool running() const { return running_; }
  uint64_t acceptedCount() const { return next_id_ - 1; }
  // Shuts every open connection down without stopping the listener.
  void shutdownConnections();

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void acceptLoop();
  void reapFinished();

  Handler handler_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> next_id_{1};
  std::thread accept_thread_;
  std::mutex mutex_;
  std::set<int> open_fds_;
  std::list<std::unique_ptr<Worker>> workers_;
};

// Sends every byte (blocking socket); false on error or a closed peer.
bool sendAllBytes(int fd, const uint8_t* data, size_t n);
// Waits up to timeout_ms for the socket to be readable; true when it is.
bool waitReadable(int fd, int timeout_ms);

}  // namespace imserver
