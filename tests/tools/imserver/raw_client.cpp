/*
 * Builds and reads the IM wire format by hand over a blocking loopback socket. A packet, with an
 * 8-byte header, travels inside a frame with a 5-byte header, and the frame type decides whether
 * the packet is encrypted. Building a login frame stores the session key that later encrypted
 * requests and answers depend on, so connecting and logging in come first. Logins and requests
 * draw their sequence numbers from one counter.
 */
#include "tools/imserver/raw_client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rawclient {

// Numbers go out high byte first, and the wider writers are built on this one: put32 of 1 gives 0,
// 0, 0, 1.
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v >> 16));
  put16(b, static_cast<uint16_t>(v));
}
void put64(Bytes& b, uint64_t v) {
  put32(b, static_cast<uint32_t>(v >> 32));
  put32(b, static_cast<uint32_t>(v));
}
// The checked access throws when the body is too short, so a truncated answer ends the test
// instead of giving a stray value.
uint16_t get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1)); }
uint32_t get32(const Bytes& b, size_t at) { return uint32_t{get16(b, at)} << 16 | get16(b, at + 2); }
uint64_t get64(const Bytes& b, size_t at) { return uint64_t{get32(b, at)} << 32 | get32(b, at + 4); }

// The length field counts its own 8 header bytes: a 16-byte body gives 24. It has 16 bits, so a
// body may hold at most 65527 bytes.
Bytes packet(uint16_t command, uint32_t sequence, const Bytes& body) {
  Bytes p;
  put16(p, static_cast<uint16_t>(8 + body.size()));
  put16(p, command);
  put32(p, sequence);
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

// Here the length covers the type byte and the four length bytes as well, so a payload of 16 gives
// 21.
Bytes frame(uint8_t type, const Bytes& payload) {
  Bytes f{type};
  put32(f, static_cast<uint32_t>(5 + payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// Needs a key of at least 16 bytes, and input in whole 16-byte blocks because padding is off.
static Bytes ecb(bool encrypt, const std::string& key, const Bytes& in) {
  Bytes out(in.size() + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                    encrypt);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0, tail = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

// Fills the last block with zeros and puts the size modulo 16 in front, so the reader can tell
// data from filling. For 20 bytes the lead byte is 4 and 32 encrypted bytes follow, 33 in total.
Bytes aesEncryptPayload(const std::string& key, const Bytes& plain) {
  Bytes padded = plain;
  padded.resize((plain.size() + 15) / 16 * 16, 0);
  Bytes out{static_cast<uint8_t>(plain.size() % 16)};
  Bytes blocks = ecb(true, key, padded);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

Bytes aesDecryptPayload(const std::string& key, const Bytes& payload) {
  // A valid payload is one lead byte plus whole blocks; other sizes give an empty result.
  if (payload.empty() || (payload.size() - 1) % 16 != 0) return {};
  Bytes plain = ecb(false, key, Bytes(payload.begin() + 1, payload.end()));
  size_t r = payload[0];
  // A lead byte of 0 means the last block is full. Otherwise it counts the bytes used there: 33 -
  // 17 + 4 gives back 20.
  plain.resize(r == 0 ? payload.size() - 1 : payload.size() - 17 + r);
  return plain;
}

// Square and multiply, with 128-bit products so that 64-bit factors cannot overflow. For 3^5 mod 7
// the result goes from 3 to 3 * 4 mod 7 = 5.
uint64_t powMod(uint64_t base, uint64_t exp, uint64_t mod) {
  __extension__ typedef unsigned __int128 U128;
  U128 result = 1, b = base % mod;
  for (; exp; exp >>= 1) {
    if (exp & 1) result = result * b % mod;
    b = b * b % mod;
  }
  return static_cast<uint64_t>(result);
}

RawClient::~RawClient() { close(); }

bool RawClient::connect(uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

void RawClient::close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting the descriptor lets the destructor run after an explicit close without closing it
  // twice.
  fd_ = -1;
}

bool RawClient::send(const Bytes& bytes) {
  // A partial send counts as failure. The flag turns a write to a closed connection into an error
  // instead of a SIGPIPE that would end the process.
  return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

Bytes RawClient::read(size_t n, milliseconds wait) {
  Bytes out;
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (n == 0 || out.size() < n) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    uint8_t buf[4096];
    // Asks for no more than is still missing, so the bytes of the next frame stay in the socket.
    size_t want = n == 0 ? sizeof buf : std::min(sizeof buf, n - out.size());
    ssize_t r = ::recv(fd_, buf, want, 0);
    if (r <= 0) break;
    out.insert(out.end(), buf, buf + r);
  }
  return out;
}

std::optional<Frame> RawClient::readFrame(milliseconds wait) {
  Bytes header = read(5, wait);
  if (header.size() < 5) return std::nullopt;
  uint32_t length = get32(header, 1);
  // A smaller length would wrap round in the unsigned subtraction below.
  if (length < 5) return std::nullopt;
  Bytes payload = read(length - 5, wait);
  if (payload.size() != length - 5) return std::nullopt;
  return Frame{header[0], payload};
}

std::optional<Answer> RawClient::readAnswer(milliseconds wait) {
  auto f = readFrame(wait);
  if (!f) return std::nullopt;
  Answer a;
  a.frameType = f->type;
  Bytes plain;
  switch (f->type) {
    case 100:
    case 102: plain = aesDecryptPayload(key_, f->payload); break;
    case 105: plain = f->payload; break;
    // These payloads come without a packet header, so one is put in front with a set command and
    // sequence 0, and the common parsing below serves them too.
    case 107: plain = packet(25, 0, f->payload); break;
    case 110: plain = packet(183, 0, f->payload); break;
    // Other types are handed over undecoded with command 0; the caller tells them by frameType.
    default: a.body = f->payload; return a;
  }
  if (plain.size() < 8) return std::nullopt;
  a.length = get16(plain, 0);
  a.command = get16(plain, 2);
  a.sequence = get32(plain, 4);
  a.body.assign(plain.begin() + 8, plain.end());
  return a;
}

bool RawClient::peerClosed(milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    uint8_t buf[4096];
    ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
    // End of stream and a receive error both count as closed; data that arrives before that is
    // thrown away.
    if (r <= 0) return true;
  }
}

Bytes RawClient::requestFrame(uint16_t command, const Bytes& body, uint8_t frameType) {
  Bytes p = packet(command, seq_++, body);
  if (frameType == 105) return frame(105, p);
  return frame(frameType, aesEncryptPayload(key_, p));
}

bool RawClient::sendRequest(uint16_t command, const Bytes& body, uint8_t frameType) {
  return send(requestFrame(command, body, frameType));
}

bool RawClient::sendLogin(uint64_t n, uint64_t e, const std::string& account, const std::string& password,
                          const std::string& sessionKey) {
  return send(loginFrame(n, e, account, password, sessionKey));
}

Bytes RawClient::loginFrame(uint64_t n, uint64_t e, const std::string& account, const std::string& password,
                            const std::string& sessionKey) {
  // Kept for the frames that follow, including the server's encrypted answer to this login.
  key_ = sessionKey;
  Bytes body(20, 0);
  std::copy_n("1.01.001", 8, body.begin());
  body.push_back(static_cast<uint8_t>(account.size()));
  body.insert(body.end(), account.begin(), account.end());
  body.push_back(2);  // client type
  // The field is 16 bytes, filled up with zeros; the password must not be longer, as the copy sets
  // no limit itself.
  Bytes pw(16, 0);
  std::copy(password.begin(), password.end(), pw.begin());
  body.insert(body.end(), pw.begin(), pw.end());
  Bytes device{'m', 'a', 'c', 0, 0, 0};
  body.insert(body.end(), device.begin(), device.end());
  body.push_back(0);  // no token
  Bytes payload;
  // Each key character is encrypted as a number of its own and written low byte first, unlike the
  // other numbers here. A 16-character key takes 128 bytes, and the encrypted login packet follows
  // directly.
  for (unsigned char c : sessionKey) {
    uint64_t v = powMod(c, e, n);
    for (int i = 0; i < 8; ++i) payload.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  Bytes aes = aesEncryptPayload(key_, packet(21, seq_++, body));
  payload.insert(payload.end(), aes.begin(), aes.end());
  return frame(101, payload);
}

}  // namespace rawclient
