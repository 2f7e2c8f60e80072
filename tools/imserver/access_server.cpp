/*
 * Answers one request per connection: the listener's callback runs serve, which gathers bytes
 * until parseAccessRequest accepts or refuses them, takes a step with nextStep, records the
 * request and then plays the step out. The script, the default reply, the requests and the errors
 * are shared with the callers of the public methods, so mutex_ guards them. It is not held during
 * a receive, a send or a pause, so a slow client does not block those callers.
 */
#include "imserver/access_server.h"

#include <sys/socket.h>

#include <thread>

namespace imserver {

namespace {
constexpr int kReadWaitMs = 200;
constexpr size_t kMaxRequestBytes = 4096;
}  // namespace

bool AccessServer::start(uint16_t port) {
  return listener_.start(port, [this](int fd, uint64_t) { serve(fd); });
}

void AccessServer::setDefaultReply(AccessReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_reply_ = std::move(reply);
}

void AccessServer::enqueue(AccessStep step) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back(std::move(step));
}

std::vector<AccessRequest> AccessServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> AccessServer::errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

bool AccessServer::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

// Taking the step under the lock gives each scripted step to a single connection. The default
// reply is copied, not used up.
AccessStep AccessServer::nextStep() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (script_.empty()) return AccessStep::answer(default_reply_);
  AccessStep step = std::move(script_.front());
  script_.pop_front();
  return step;
}

void AccessServer::serve(int fd) {
  Bytes received;
  AccessRequest request;
  for (;;) {
    if (!listener_.running()) return;
    if (!waitReadable(fd, kReadWaitMs)) continue;
    uint8_t chunk[1024];
    ssize_t r = ::recv(fd, chunk, sizeof chunk, 0);
    if (r <= 0) return;
    received.insert(received.end(), chunk, chunk + r);
    std::string error;
    AccessParse status = parseAccessRequest(received.data(), received.size(), request, error);
    // Each round parses the whole buffer again from its start. A request still incomplete at 4096
    // bytes falls through to the error branch, while one that the last chunk completes is accepted
    // even past that size.
    if (status == AccessParse::kNeedMore && received.size() < kMaxRequestBytes) continue;
    if (status != AccessParse::kOk) {
      std::lock_guard<std::mutex> lock(mutex_);
      errors_.push_back(error.empty() ? "access request too long" : error);
      cv_.notify_all();
      return;
    }
    break;
  }
  // The step is taken before the request is recorded, so a step enqueued after waitForRequests
  // returns goes to a later connection. Recording comes before the answer, so a client holding its
  // answer is already in requests().
  AccessStep step = nextStep();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    cv_.notify_all();
  }
  switch (step.kind) {
    case AccessStep::Kind::kReply: {
      Bytes answer = encodeAccessReply(step.reply);
      sendAllBytes(fd, answer.data(), answer.size());
      break;
    }
    case AccessStep::Kind::kSplitReply: {
      Bytes answer = encodeAccessReply(step.reply);
      size_t offset = 0;
      for (size_t piece : step.pieces) {
        // With pieces {2, 5} a 20-byte answer goes out as 2, 5 and 13 bytes. A piece is cut to
        // what is left, and a size of 0 ends the splitting.
        size_t n = std::min(piece, answer.size() - offset);
        if (n == 0) break;
        if (!sendAllBytes(fd, answer.data() + offset, n)) return;
        offset += n;
        std::this_thread::sleep_for(step.pause);
      }
      sendAllBytes(fd, answer.data() + offset, answer.size() - offset);
      break;
    }
    case AccessStep::Kind::kSilence:
      break;
    case AccessStep::Kind::kCloseWithoutReply:
      return;
  }
  // Keep the link until the client closes it (or the server stops), as a
  // real access server would after answering.
  while (listener_.running()) {
    if (!waitReadable(fd, kReadWaitMs)) continue;
    uint8_t chunk[256];
    if (::recv(fd, chunk, sizeof chunk, 0) <= 0) return;
  }
}

}  // namespace imserver
