// A minimal IM client for driving the test server: raw sockets, framing and
// ciphers written here again by hand, so the server's own codecs are checked
// against an independent reading of the wire format.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rawclient {

using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

void put16(Bytes& b, uint16_t v);
void put32(Bytes& b, uint32_t v);
void put64(Bytes& b, uint64_t v);
uint16_t get16(const Bytes& b, size_t at);
uint32_t get32(const Bytes& b, size_t at);
uint64_t get64(const Bytes& b, size_t at);

Bytes packet(uint16_t command, uint32_t sequence, const Bytes& body);
Bytes frame(uint8_t type, const Bytes& payload);
Bytes aesEncryptPayload(const std::string& key, const Bytes& plain);
Bytes aesDecryptPayload(const std::string& key, const Bytes& payload);
uint64_t powMod(uint64_t base, uint64_t exp, uint64_t mod);

struct Frame {
  uint8_t type = 0;
  Bytes payload;
};

struct Answer {
  uint8_t frameType = 0;
  uint16_t length = 0;
  uint16_t command = 0;
  uint32_t sequence = 0;
  Bytes body;
};

class RawClient {
 public:
  RawClient() = default;
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connect(uint16_t port);
  void close();
  bool send(const Bytes& bytes);
  // Everything that arrives within the wait (until n bytes when n > 0).
  Bytes read(size_t n, milliseconds wait = milliseconds(2000));
  std::optional<Frame> readFrame(milliseconds wait = milliseconds(2000));
  // Reads frames until one decodes to a packet (AES or plain forms).
  std::optional<Answer> readAnswer(milliseconds wait = milliseconds(2000));
  // True when the peer closes within the wait.
  bool peerClosed(milliseconds wait = milliseconds(2000));

  // Login with a fixed session key under the given public key.
  bool sendLogin(uint64_t n, uint64_t e, const std::string& account, const std::string& password,
                 const std::string& sessionKey = "ABCDEFGHIJ012349");
  Bytes loginFrame(uint64_t n, uint64_t e, const std::string& account, const std::string& password,
                   const std::string& sessionKey);
  bool sendRequest(uint16_t command, const Bytes& body, uint8_t frameType = 103);
  Bytes requestFrame(uint16_t command, const Bytes& body, uint8_t frameType = 103);

  const std::string& sessionKey() const { return key_; }

 private:
  int fd_ = -1;
  std::string key_;
  uint32_t seq_ = 0;
};

}  // namespace rawclient
