// Helpers for the engine suites: a key file, a context linked to one end of
// a socket pair, and a peer that reads and decrypts frames with OpenSSL
// directly (not with the engine's own cipher code).
#pragma once

#include <openssl/evp.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

namespace enginetest {

using Bytes = std::vector<uint8_t>;

inline Bytes hex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text)
    if (isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string toHex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
inline std::string toHex(const Bytes& b) { return toHex(b.data(), b.size()); }

// The test RSA pair: n = 3233 (61 x 53), e = 17, d = 2753.
inline constexpr uint64_t kTestN = 3233, kTestE = 17, kTestD = 2753;

inline void writeKeyFile(const std::filesystem::path& path, long n = kTestN, long e = kTestE) {
  char text[21];
  snprintf(text, sizeof text, "%10ld%10ld", n, e);
  testsupport::writeFile(path, std::string(text, 20));
}

// Raw OpenSSL AES-128-ECB over whole blocks.
inline Bytes aesEcb(const std::string& key, const Bytes& in, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const uint8_t*>(key.data()), nullptr,
                    encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(in.size() + 16);
  int n = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n));
  return out;
}

// The plain packet inside an AES payload.
inline Bytes openPayload(const std::string& key, const uint8_t* payload, size_t length) {
  Bytes blocks(payload + 1, payload + length);
  Bytes plain = aesEcb(key, blocks, false);
  size_t r = payload[0];
  plain.resize(r == 0 ? blocks.size() : blocks.size() - 16 + r);
  return plain;
}

inline Bytes sealPayload(const std::string& key, const Bytes& plain) {
  Bytes padded = plain;
  padded.resize((plain.size() + 15) / 16 * 16, 0);
  Bytes out{uint8_t(plain.size() % 16)};
  Bytes enc = aesEcb(key, padded, true);
  out.insert(out.end(), enc.begin(), enc.end());
  return out;
}

inline Bytes frame(uint8_t type, const Bytes& payload) {
  Bytes f{type, 0, 0, 0, 0};
  uint32_t n = uint32_t(payload.size() + 5);
  f[1] = uint8_t(n >> 24);
  f[2] = uint8_t(n >> 16);
  f[3] = uint8_t(n >> 8);
  f[4] = uint8_t(n);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// False when the peer closes; also, with a failure, when it sends nothing
// for 20 s.
inline bool readExactly(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, int(testsupport::kWaitLimit.count())) != 1) {
      ADD_FAILURE() << "the client sent neither the bytes awaited nor a close within 20 s";
      return false;
    }
    ssize_t got = ::recv(fd, p, n, 0);
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

struct ReadFrame {
  uint8_t type = 0;
  Bytes payload;
};

inline bool readFrame(int fd, ReadFrame* out) {
  uint8_t head[5];
  if (!readExactly(fd, head, 5)) return false;
  uint32_t n = uint32_t(head[1]) << 24 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 8 | head[4];
  out->type = head[0];
  out->payload.assign(n - 5, 0);
  return readExactly(fd, out->payload.data(), n - 5);
}

// The packet a request frame carries (decrypted for 101 and 103).
inline Bytes packetOf(const ReadFrame& f, const std::string& key) {
  if (f.type == 103) return openPayload(key, f.payload.data(), f.payload.size());
  if (f.type == 101) return openPayload(key, f.payload.data() + 128, f.payload.size() - 128);
  return f.payload;
}

// A logged-in context whose link is one end of a socket pair; the test
// plays the server on the other end. No engine threads run.
class LinkedContext {
 public:
  explicit LinkedContext(bool logged_in = true, bool threads = false) {
    writeKeyFile(dir_ / "rsa_public.key");
    CLIENT_SetKeyFilePath((dir_ / "rsa_public.key").c_str());
    ctx_ = CLIENT_Init(0, (dir_ / "client").c_str());
    ctx_->log->setEcho(false);
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    peer_ = fds[1];
    engine::installSessionKeyForAes();
    engine::adoptLink(ctx_.get(), fds[0], threads);
    ctx_->userId = 5;
    ctx_->companyId = 9;
    ctx_->loggedIn = logged_in;
    key_ = engine::currentSessionKey();
  }
  ~LinkedContext() {
    ctx_->loggedIn = false;
    ctx_ = CLIENT_UnInit(std::move(ctx_));
    close(peer_);
  }
  _ConnCB* ctx() { return ctx_.get(); }
  std::unique_ptr<_ConnCB>& owned() { return ctx_; }
  int peer() const { return peer_; }
  const std::string& key() const { return key_; }
  const testsupport::TempDir& dir() const { return dir_; }

  // The next request packet the engine sent.
  Bytes nextPacket() {
    ReadFrame f;
    if (!readFrame(peer_, &f)) return {};
    lastType_ = f.type;
    return packetOf(f, key_);
  }
  uint8_t lastType() const { return lastType_; }
  void send(const Bytes& bytes) { ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // What the engine's daily log holds so far.
  std::string engineLog() const {
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.path().extension() == ".log") log += testsupport::readFile(e.path());
    return log;
  }

 private:
  testsupport::TempDir dir_;
  std::unique_ptr<_ConnCB> ctx_;
  int peer_ = -1;
  std::string key_;
  uint8_t lastType_ = 0;
};

// A packet: header (length, command, sequence) big-endian, then the body.
inline Bytes packet(uint16_t command, const Bytes& body, uint32_t sequence = 7) {
  Bytes p{uint8_t((body.size() + 8) >> 8), uint8_t(body.size() + 8), uint8_t(command >> 8), uint8_t(command),
          uint8_t(sequence >> 24), uint8_t(sequence >> 16), uint8_t(sequence >> 8), uint8_t(sequence)};
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

// Big-endian fields and their concatenation, for building packet bodies.
inline Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Moves a ManualClock on by `step` once for every retry wait the engine
// begins (and only once that wait has started), until destroyed. Meant for
// one engine call on the test's own thread, with no engine threads running.
class ClockPump {
 public:
  ClockPump(platform::ManualClock& clock, platform::Clock::Duration step)
      : clock_(clock), base_(engine::retryWaitsBegun()) {
    thread_ = std::thread([this, step] {
      while (!stop_) {
        const bool waiting = engine::retryWaitsBegun() - base_ > uint64_t(advances_.load()) &&
                             clock_.sleepers() + engine::Waiter::sleepers() > 0;
        if (waiting) {
          ++advances_;  // counted first: the sleeper may return at once
          clock_.advance(step);
        } else {
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
      }
    });
  }
  ~ClockPump() {
    stop_ = true;
    thread_.join();
  }
  int advances() const { return advances_; }

 private:
  // The engine call the pump serves ends within the limit, or the binary
  // ends saying so.
  testsupport::Watchdog call_{"the engine call that waits on the pumped clock"};
  platform::ManualClock& clock_;
  const uint64_t base_;
  std::atomic<bool> stop_{false};
  std::atomic<int> advances_{0};
  std::thread thread_;
};

// A loopback listener on a free port; serve() runs a handler for one
// accepted connection on a thread. The client has 20 s to connect, and
// every read of the handler returns after 20 s without bytes.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 4);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~Listener() {
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }
  template <class Fn>
  void serve(Fn fn) {
    thread_ = testsupport::TestThread("serves the listener's connection", [this, fn] {
      pollfd incoming{fd_, POLLIN, 0};
      if (poll(&incoming, 1, int(testsupport::kWaitLimit.count())) != 1) {
        ADD_FAILURE() << "no client connected to the listener within 20 s";
        return;
      }
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      timeval bound{std::chrono::duration_cast<std::chrono::seconds>(testsupport::kWaitLimit).count(), 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
      fn(c);
      close(c);
    }, std::chrono::seconds(30));
  }
  void join() { thread_.join(); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  testsupport::TestThread thread_;
};

}  // namespace enginetest
