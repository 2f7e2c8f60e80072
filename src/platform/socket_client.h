// An asynchronous TCP client socket of a run loop: opening it returns at
// once, the connection is made by a thread of the socket's own, and its
// outcome is reported on the run loop the socket was opened for. The socket
// reuses its local address (SO_REUSEADDR). Closing it (or letting it go)
// stops a connection still under way; no report comes after that.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/run_loop.h"

namespace platform {

class SocketClient {
  struct Token {};  // only open() makes sockets

 public:
  // Called on the socket's run loop with true once connected, or false
  // when the connection failed (refused, unreachable, or no answer within
  // the connect limit).
  using ConnectCallback = std::function<void(bool connected)>;

  // How long a connection may take before it counts as failed.
  static constexpr std::chrono::seconds kConnectLimit{75};

  // Null when the address is not a dotted IPv4 address, the port is not
  // 1..65535, or no socket could be made.
  static std::shared_ptr<SocketClient> open(const std::string& ipv4, int port, ConnectCallback callback,
                                            RunLoop& loop);
  explicit SocketClient(Token) {}
  ~SocketClient();
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  bool isConnected() const;
  // Stops a connection under way and closes the socket (idempotent).
  void close();

 private:
  struct Shared;
  static void connectOn(int fd, int wakeFd, uint32_t address, uint16_t port, const std::shared_ptr<Shared>& shared);

  int fd_ = -1;
  int wake_[2] = {-1, -1};  // a pipe that ends the connecting thread's wait
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace platform
