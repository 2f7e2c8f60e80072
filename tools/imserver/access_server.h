// The access port: reads one "req" exchange per connection and answers from a
// script. Each connection takes the next scripted step; when the script is
// used up the default reply (normally: assign our IM server) is sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "imserver/access_protocol.h"
#include "imserver/tcp_listener.h"

namespace imserver {

struct AccessStep {
  enum class Kind {
    kReply,             // the whole answer in one send
    kSplitReply,        // the answer in pieces, with a pause between them
    kSilence,           // read the request, answer nothing, keep the link open
    kCloseWithoutReply  // read the request and close
  };
  Kind kind = Kind::kReply;
  AccessReply reply;
  // Piece sizes for kSplitReply (the rest goes in a last piece).
  std::vector<size_t> pieces{2, 5};
  std::chrono::milliseconds pause{30};

  static AccessStep answer(AccessReply r) { return AccessStep{Kind::kReply, std::move(r), {}, {}}; }
  static AccessStep split(AccessReply r, std::vector<size_t> pieces = {2, 5},
                          std::chrono::milliseconds pause = std::chrono::milliseconds(30)) {
    return AccessStep{Kind::kSplitReply, std::move(r), std::move(pieces), pause};
  }
  static AccessStep silence() { return AccessStep{Kind::kSilence, {}, {}, {}}; }
  static AccessStep closeWithoutReply() { return AccessStep{Kind::kCloseWithoutReply, {}, {}, {}}; }
};

class AccessServer {
 public:
  AccessServer() = default;
  ~AccessServer() { stop(); }
  AccessServer(const AccessServer&) = delete;
  AccessServer& operator=(const AccessServer&) = delete;

  bool start(uint16_t port = 0);
  void stop() { listener_.stop(); }
  uint16_t port() const { return listener_.port(); }

  void setDefaultReply(AccessReply reply);
  void enqueue(AccessStep step);

  // Every request parsed, in arrival order (thread-safe copies).
  std::vector<AccessRequest> requests() const;
  // Waits (real time) until at least n requests have arrived.
  bool waitForRequests(size_t n, std::chrono::milliseconds timeout) const;
  // Reasons of refused (malformed) requests.
  std::vector<std::string> errors() const;

 private:
  void serve(int fd);
  AccessStep nextStep();

  TcpListener listener_;
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  AccessReply default_reply_ = AccessReply::assign("127.0.0.1", 0);
  std::deque<AccessStep> script_;
  std::vector<AccessRequest> requests_;
  std::vector<std::string> errors_;
};

}  // namespace imserver
