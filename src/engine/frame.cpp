/*
 * Turns packets into typed, length-prefixed frames on a socket, and arriving frames back into
 * packets. Outgoing data runs from CLIENT_SendFrame through buildFrame into a stack buffer and on
 * to CLIENT_SendAll. Incoming data is peeked at by CLIENT_RecvFrame until a whole frame is there,
 * then taken off the socket and given to CLIENT_DecodeFrame. Both directions pass the common AES
 * frames straight to the cipher functions and the rest to a separate function. A partial incoming
 * frame is not stored here between calls: it stays in the socket's own buffer.
 */
#include "engine/frame.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/byte_order.h"
#include "engine/cipher.h"
#include "engine/engine_config.h"
#include "engine/waiter.h"
#include "platform/debug_log.h"
#include "platform/private_files.h"

namespace engine {

namespace {

// The login frame: the session key under RSA, then the packet under AES.
[[gnu::noinline]] Result buildLoginFrame(const uint8_t* packet, size_t length, uint8_t* frame) {
  // Checked first, so a login without an RSA key ends before the session key is installed.
  if (rsaModulus() == 0) return kErrNoRsaKey;
  installSessionKeyForAes();
  std::string key = currentSessionKey();
  int n = 0;
  // Exactly 16 characters are read, so the key must be at least that long. With n = 128 the AES
  // part starts at 5 + 128 = 133.
  CLIENT_RsaEncrypt(reinterpret_cast<const uint8_t*>(key.data()), 16, frame + kFrameHeaderBytes, &n);
  std::fill(key.begin(), key.end(), '\0');
  const size_t total = kFrameHeaderBytes + static_cast<size_t>(n);
  return static_cast<Result>(total + static_cast<size_t>(aesEncryptPacket(packet, length, frame + total, true)));
}

// Every frame but the AES ones.
[[gnu::noinline]] Result buildOtherFrame(uint8_t type, const uint8_t* packet, size_t length, uint8_t* frame) {
  // kMaxFrameBytes is sized from this limit: 4,096 + 17 + 128 + 5 = 4,246 bytes.
  if (length > kMaxSendPacketBytes) return kErrInvalidArgument;
  Result total = 0;
  if (type == kFrameLogin) {
    total = buildLoginFrame(packet, length, frame);
    if (total < 0) return total;
  } else if (type == kFramePlain || type == kFramePlainContainer) {
    if (length > 0) std::memcpy(frame + kFrameHeaderBytes, packet, length);
    total = static_cast<Result>(kFrameHeaderBytes + length);
  } else {
    return 0;
  }
  // The header goes in last because the total is known only once the payload is built. The total
  // counts the header too, so a plain packet of 10 bytes stores 15.
  frame[0] = type;
  storeBe32(frame + 1, static_cast<uint32_t>(total));
  return total;
}

}  // namespace

// The two common roads (AES frames out, AES frames in) are one function
// each, reached by a jump: the other frames' cases live apart, so that the
// common road saves no registers and sets up no stack on the way.
Result buildFrame(uint8_t type, const uint8_t* packet, size_t length, uint8_t* frame) {
  // Nearly every frame: the packet enciphered behind the header.
  if (type == kFrameAesRequest || type == kFrameAesContainer) [[likely]]
    return buildAesFrame(type, packet, length, frame);
  return buildOtherFrame(type, packet, length, frame);
}

Result wrapBody(uint16_t command, const uint8_t* body, size_t length, uint8_t* out, size_t capacity) {
  // A body may have at most 2,500 bytes, which is 2,508 less the header, and fewer when `capacity`
  // is smaller.
  if (length + kPacketHeaderBytes > kWrapRecordBytes || length + kPacketHeaderBytes > capacity ||
      length + kPacketHeaderBytes > 0xFFFF)
    return kErrFrameTooLong;
  // Clearing comes before the copy, so `body` must not lie inside `out`. It also gives header
  // bytes 4 to 7 their zeros. A body of 100 bytes gets length 108.
  std::memset(out, 0, capacity < kWrapRecordBytes ? capacity : kWrapRecordBytes);
  storeBe16(out, static_cast<uint16_t>(length + kPacketHeaderBytes));
  storeBe16(out + 2, command);
  if (length > 0) std::memcpy(out + kPacketHeaderBytes, body, length);
  return static_cast<Result>(length + kPacketHeaderBytes);
}

}  // namespace engine

using namespace engine;

int CLIENT_SendAll(int socket, const uint8_t* bytes, int length, Waiter* waiter) {
  int sent = 0;
  int retries = 0;
  // `send` may take just part of the bytes, so the loop goes on from `sent`. After a failure part
  // of a frame may already be out, and a new frame on the same socket would be read as the rest of
  // it.
  while (sent < length) {
    // With MSG_NOSIGNAL a closed peer shows up as an error here instead of a SIGPIPE, which by
    // default ends the process.
    ssize_t n = send(socket, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<int>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      // The count covers the whole call and is not reset by progress: after 30 waits of 100 ms,
      // about 3 seconds, the next refusal gives up.
      if (++retries > kSendRetries) return kErrSendFailed;
      if (!sleepVia(waiter, kIoRetryWait)) return kErrSendFailed;
      continue;
    }
    return kErrSendFailed;
  }
  return length;
}

int CLIENT_SendFrame(uint8_t type, int socket, const uint8_t* packet, int length, Waiter* waiter) {
  if (length < 0 || static_cast<size_t>(length) > kMaxSendPacketBytes) return kErrInvalidArgument;
  uint8_t frame[kMaxFrameBytes];
  Result built = buildFrame(type, packet, static_cast<size_t>(length), frame);
  if (built <= 0) return built;
  // Every frame sent has its trace line; with trace lines off that is one test.
  if (platform::debugLogEnabled()) {
    switch (type) {
      case kFrameAesRequest: platform::debugLog("CMD_ENCRYPT_SEND_DATA_REQ:%d\n", built); break;
      case kFramePlain:
      case kFramePlainContainer: platform::debugLog("CMD_SEND_OR_RECV_DATA:%d\n", built); break;
      case kFrameAesContainer: platform::debugLog("CMD_PROTOCOL_SEND_OR_RECV_DATA_ENCRYPT:%d\n", built); break;
      default: break;  // the login frame is never traced
    }
  }
  int result = CLIENT_SendAll(socket, frame, built, waiter);
  if (type == kFrameLogin) std::memset(frame, 0, static_cast<size_t>(built));
  return result == built ? 0 : result;
}

namespace {
// Every frame but the AES ones, of at least a header's length.
[[gnu::noinline]] int decodeOtherFrame(const uint8_t* frame, int frame_length, uint8_t* out, int* out_length,
                                       size_t out_capacity) {
  const uint8_t type = frame[0];
  const uint8_t* payload = frame + kFrameHeaderBytes;
  // CLIENT_DecodeFrame has checked for at least 5 bytes, so this subtraction cannot wrap.
  const size_t payload_length = static_cast<size_t>(frame_length) - kFrameHeaderBytes;
  Result result = 0;
  switch (type) {
    case kFrameNewKey: {
      if (payload_length < 20) return kErrFrameShort;
      std::string path = keyFilePath();
      FILE* file = platform::openPrivateFile(path, "w");
      if (file == nullptr) return kErrKeyFileWrite;
      size_t written = fwrite(payload, 1, 20, file);
      fclose(file);
      if (written != 20) return kErrKeyFileWrite;
      CLIENT_ReadKeyFile(path.c_str());
      return kErrNewServerKey;
    }
    case kFramePlain:
      if (payload_length > out_capacity) return kErrFrameTooLong;
      if (payload_length > 0) std::memcpy(out, payload, payload_length);
      result = static_cast<Result>(payload_length);
      break;
    case kFramePlainStatus:
      result = wrapBody(25, payload, payload_length, out, out_capacity);
      break;
    case kFrameAesContainer: {
      // Decrypted into a buffer of its own, because wrapBody clears `out` before it copies.
      uint8_t plain[kPeekBufferBytes];
      Result n = aesDecryptPayload(payload, static_cast<int>(payload_length), plain, sizeof plain);
      if (n < 0) return n;
      result = wrapBody(200, plain, static_cast<size_t>(n), out, out_capacity);
      break;
    }
    case kFramePlainContainer:
      result = wrapBody(200, payload, payload_length, out, out_capacity);
      break;
    case kFrameStatusBitmap:
      result = wrapBody(183, payload, payload_length, out, out_capacity);
      break;
    default:
      return 0;  // 101, 103, 104, 106 and unknown types are consumed and ignored
  }
  if (result >= 0 && out_length) *out_length = result;
  return result;
}
}  // namespace

int CLIENT_DecodeFrame(const uint8_t* frame, int frame_length, uint8_t* out, int* out_length,
                       size_t out_capacity) {
  if (frame_length < static_cast<int>(kFrameHeaderBytes)) return kErrFrameShort;
  // Nearly every frame from the server.
  if (frame[0] == kFrameAes || frame[0] == kFrameAes2) [[likely]]
    return decodeAesFrame(frame, frame_length, out, out_length, out_capacity);
  return decodeOtherFrame(frame, frame_length, out, out_length, out_capacity);
}

namespace {
bool peerHasClosed(int socket) {
  // A zero timeout makes this a check, not a wait. POLLHUP is reported without being asked for.
  pollfd p{socket, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
}
}  // namespace

int CLIENT_RecvFrame(int socket, uint8_t* out, int out_size, Waiter* waiter) {
  if (socket < 1) return kErrNoSocket;
  uint8_t peek[kPeekBufferBytes];
  for (int attempt = 1;; ++attempt) {
    // Peeking leaves the bytes in the socket, so a frame still incomplete at the timeout is found
    // again by the next call.
    ssize_t n = recv(socket, peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kErrRecvFailed;
    if (n == 0) return kErrPeerClosed;
    if (n >= static_cast<ssize_t>(kFrameHeaderBytes)) {
      const uint32_t length = loadBe32(peek + 1);
      if (length < kFrameHeaderBytes) return kErrFrameShort;
      if (length > kPeekBufferBytes || length > static_cast<uint32_t>(out_size)) return kErrFrameTooLong;
      if (static_cast<uint32_t>(n) >= length) {
        // Takes exactly this frame; bytes of the next one that the peek also showed stay for the
        // next call.
        ssize_t got = recv(socket, peek, length, MSG_DONTWAIT);
        if (got != static_cast<ssize_t>(length)) return kErrFrameShort;
        int decoded = 0;
        return CLIENT_DecodeFrame(peek, static_cast<int>(length), out, &decoded, static_cast<size_t>(out_size));
      }
    }
    // The peek keeps showing the bytes of a partial frame even after the
    // peer has closed, so ask the socket: once the peer is gone the frame can
    // never complete.
    if (n > 0 && peerHasClosed(socket)) return kErrPeerClosed;
    // Attempts start at 1, so 10 looks have 9 waits between them, about 0.9 seconds in all.
    if (attempt >= kRecvFrameTries) return kErrRecvTimeout;
    if (!sleepVia(waiter, kIoRetryWait)) return kErrRecvTimeout;
  }
}
