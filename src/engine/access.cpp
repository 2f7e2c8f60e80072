/*
 * Asks an access server which IM server to use, then connects to that server.
 * CLIENT_ConnectByAccess runs the whole sequence under the connection's connect mutex: it builds
 * the request, has CLIENT_QueryAccessServer exchange it over a short-lived socket, and opens a
 * second socket to the address in the answer. The query packs the request, receives one
 * length-prefixed packet, unpacks it, and stores the answer in the connection object before
 * turning its result into an error code. Packing and unpacking touch no socket and work on plain
 * buffers.
 */
#include "engine/access.h"

#include <errno.h>
#include <sys/socket.h>

#include <cstring>

#include "engine/byte_order.h"
#include "engine/conn_cb.h"
#include "engine/engine_config.h"
#include "engine/frame.h"
#include "engine/packet.h"
#include "engine/socket_util.h"
#include "engine/waiter.h"

namespace engine {

AccessRequest makeAccessRequest(const char* account, uint8_t failed_flag, const char* client_version,
                                uint8_t client_type, const char* failed_address, uint16_t failed_port) {
  AccessRequest r{};
  r.failedServerFlag = failed_flag;
  copyText(r.clientVersion, client_version, sizeof r.clientVersion);
  r.clientType = client_type;
  size_t account_length = account ? strlen(account) : 0;
  // The length field is one byte, so it stops at 255; without the limit 256 would become 0. It is
  // kept even when the text is too long to copy: 40 characters give length 40 and an empty
  // account.
  r.accountLength = static_cast<uint8_t>(account_length > 255 ? 255 : account_length);
  if (account_length < 33) copyText(r.account, account, sizeof r.account);
  size_t address_length = failed_address ? strlen(failed_address) : 0;
  // A failed address that does not fit is not reported.
  if (address_length < 65) {
    r.failedAddressLength = static_cast<uint8_t>(address_length);
    copyText(r.failedAddress, failed_address, sizeof r.failedAddress);
  }
  r.failedPort = failed_port;
  return r;
}

}  // namespace engine

using namespace engine;

// Writes a two-byte length and then the body, and returns the body's length without those two
// bytes. An account of 3 characters and no failed address give 1 + 20 + 1 + 1 + 3 + 1 + 0 + 2 =
// 29. The output needs room for the longest case, 2 + 122 = 124 bytes.
int CLIENT_PackAccessReq(const AccessRequest* request, uint8_t* output) {
  if (request == nullptr || output == nullptr) return kErrInvalidArgument;
  // The limited lengths are also the ones written before the texts, so the receiver's count
  // matches the bytes that follow.
  const size_t account = request->accountLength < 32 ? request->accountLength : 32;
  const size_t address = request->failedAddressLength < 64 ? request->failedAddressLength : 64;
  uint8_t* p = output + 2;
  *p++ = request->failedServerFlag;
  std::memcpy(p, request->clientVersion, 20);
  p += 20;
  *p++ = request->clientType;
  *p++ = static_cast<uint8_t>(account);
  std::memcpy(p, request->account, account);
  p += account;
  *p++ = static_cast<uint8_t>(address);
  std::memcpy(p, request->failedAddress, address);
  p += address;
  storeBe16(p, request->failedPort);
  p += 2;
  const uint16_t body = static_cast<uint16_t>(p - output - 2);
  // This length is in the host's byte order, unlike the port. It stays local: the query sends the
  // body from behind it.
  std::memcpy(output, &body, 2);
  return body;
}

namespace {

// Reads the parts of the access answer, never past its end.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  uint8_t byte() {
    // The comma expression clears ok and returns 0. A short body thus yields zeros and the parsing
    // runs on, with ok, which is never set back, tested once at the end.
    if (left < 1) return ok = false, 0;
    --left;
    return *p++;
  }
  uint16_t be16() {
    if (left < 2) return ok = false, 0;
    uint16_t v = loadBe16(p);
    p += 2;
    left -= 2;
    return v;
  }
  void bytes(char* out, size_t n) {
    if (left < n) {
      ok = false;
      return;
    }
    std::memcpy(out, p, n);
    p += n;
    left -= n;
  }
  template <class LV>
  void text(LV& field) {
    // A text is one length byte and then that many characters. A length larger than the field
    // fails instead of being cut, because the fields after it would be read from the wrong place.
    uint8_t n = byte();
    if (!ok || n > sizeof field.text) {
      ok = false;
      return;
    }
    field.length = n;
    bytes(field.text, n);
  }
};

}  // namespace

// The order of the reads is the order on the wire, so it must not change. Bytes left after the
// last field are accepted; the return value tells how many were used.
int CLIENT_UnpackAccessAck(tagLOGINACCESSACK* answer, const uint8_t* body, size_t body_length) {
  if (answer == nullptr || body == nullptr) return kErrInvalidArgument;
  tagLOGINACCESSACK a{};
  Reader r{body, body_length};
  // The result is signed: a byte of 0xFF becomes -1, which CLIENT_AccessErrorCode reports as
  // unknown.
  a.result = static_cast<int8_t>(r.byte());
  r.text(a.message);
  a.overloadWait = static_cast<int16_t>(r.be16());
  r.text(a.serverAddress);
  a.serverPort = r.be16();
  a.updateType = static_cast<int8_t>(r.byte());
  a.reserved327 = r.be16();
  a.reserved329 = static_cast<int8_t>(r.byte());
  r.bytes(a.newestVersion, sizeof a.newestVersion);
  r.text(a.updateAddress);
  r.text(a.reserved606);
  *answer = a;  // zero-filled record with whatever was read
  if (!r.ok) return kErrFrameShort;
  return static_cast<int>(body_length - r.left);
}

// Maps the server's result to a client code. The shifts close gaps in the numbering: 17 gives
// 0xE0030011, 20 gives 0xE0030012, 41 gives 0xE0030027 and 60 gives 0xE0030028. Result 4 stands
// apart at 0xE0030033. Results in the gaps, such as 12, 18 or 42, and negative ones are unknown.
int CLIENT_AccessErrorCode(int result) {
  if (result == 0) return 0;
  if (result >= 1 && result <= 3) return code(0xE0030000u + unsigned(result));
  if (result == 4) return code(0xE0030033u);
  if (result >= 5 && result <= 11) return code(0xE0030000u + unsigned(result));
  if (result >= 13 && result <= 17) return code(0xE0030000u + unsigned(result));
  if (result >= 20 && result <= 41) return code(0xE0030000u + unsigned(result - 2));
  if (result >= 60 && result <= 66) return code(0xE0030000u + unsigned(result - 20));
  return kErrAccessUnknown;
}

// Collects one packet and returns its full length, header included. Until two bytes are in, total
// is 0 and the read may fill the buffer; after that only the rest is asked for, so 60 of 100 bytes
// leave 40.
int CLIENT_RecvAccessAck(int socket, uint8_t* buffer, size_t buffer_size, int timeout_s) {
  size_t count = 0;
  size_t total = 0;
  int failures = 0;
  while (true) {
    size_t want = total ? total - count : buffer_size - count;
    if (want == 0) return kErrFrameTooLong;
    ssize_t n = recv(socket, buffer + count, want, MSG_DONTWAIT);
    if (n == 0) return kErrPeerClosed;
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kErrRecvFailed;
      // Failed tries are added up over the whole answer and not reset when data arrives, so a
      // server sending in small pieces cannot extend the wait without end. An interrupted call
      // counts as a try too.
      if (++failures >= kAccessTriesPerSecond * timeout_s) return kErrRecvTimeout;
      sleepVia(nullptr, kIoRetryWait);
      continue;
    }
    count += static_cast<size_t>(n);
    if (total == 0 && count >= 2) {
      total = loadBe16(buffer);
      // The length counts the header as well. Refusing anything shorter here lets the query
      // subtract the header size without wrapping.
      if (total < kPacketHeaderBytes) return kErrFrameShort;
      if (total > buffer_size) return kErrFrameTooLong;
    }
    if (total != 0 && count >= total) return static_cast<int>(total);
  }
}

int CLIENT_QueryAccessServer(_ConnCB* ctx, const char* host, uint16_t port, const AccessRequest* request,
                             tagLOGINACCESSACK* answer, int connect_timeout_s, int answer_timeout_s) {
  if (ctx == nullptr || request == nullptr || answer == nullptr || host == nullptr) return kErrInvalidArgument;
  int fd = createSocket();
  if (fd < 0) {
    logLine(ctx, "create socket error %s, err:%d\n", host, errno);
    return kErrNoSocket;
  }
  Result r = connectWithTimeout(fd, host, port, connect_timeout_s, kAccessConnectCodes);
  if (r != kOk) {
    if (r == kAccessConnectCodes.resolveFailed) logLine(ctx, "cannot get host by hostname %s, err:%d\n", host, errno);
    closeSocket(fd);
    return r;
  }

  uint8_t out[3 + kPacketHeaderBytes + 2 + sizeof(AccessRequest)] = {'r', 'e', 'q'};
  uint8_t body[2 + sizeof(AccessRequest)];
  int body_length = CLIENT_PackAccessReq(request, body);
  // The header's length covers itself and the body, but not the three letters "req" sent ahead of
  // it.
  PacketHeader header{static_cast<uint16_t>(body_length + kPacketHeaderBytes), 9, 0};
  toNetwork(header);
  std::memcpy(out + 3, &header, sizeof header);
  std::memcpy(out + 3 + kPacketHeaderBytes, body + 2, static_cast<size_t>(body_length));
  const int length = 3 + static_cast<int>(kPacketHeaderBytes) + body_length;
  int sent = CLIENT_SendAll(fd, out, length);
  if (sent != length) {
    // Logged before the socket is closed, since closing may change errno.
    logLine(ctx, "send fail, nRet:%d, errno:%d\n", sent, errno);
    closeSocket(fd);
    return kErrSendFailed;
  }

  uint8_t buffer[kAccessAnswerBufferBytes] = {};
  int got = CLIENT_RecvAccessAck(fd, buffer, sizeof buffer, answer_timeout_s);
  if (got < 0) {
    logLine(ctx, "recv fail, nSocket:%d, nRet:%d, errno:%d\n", fd, got, errno);
    closeSocket(fd);
    return got;
  }
  closeSocket(fd);
  tagLOGINACCESSACK parsed{};
  int used = CLIENT_UnpackAccessAck(&parsed, buffer + kPacketHeaderBytes,
                                    static_cast<size_t>(got) - kPacketHeaderBytes);
  if (used < 0) {
    logLine(ctx, "access answer malformed, length:%d", got);
    return used;
  }
  *answer = parsed;
  {
    // Only an answer that parsed completely gets here, but it may still be a refusal. It is stored
    // and handed to the caller either way, so the server's message can be read beside the error
    // code.
    std::lock_guard<std::mutex> lock(ctx->accessAckMutex);
    ctx->accessAck = parsed;
  }
  return CLIENT_AccessErrorCode(parsed.result);
}

int CLIENT_ConnectByAccess(_ConnCB* ctx, const char* access_host, uint16_t access_port, const char* account,
                           uint8_t failed_server_flag, const char* client_version, uint8_t client_type,
                           int connect_timeout_s, int answer_timeout_s, const char* failed_address,
                           uint16_t failed_port) {
  if (ctx == nullptr) return kErrInvalidArgument;
  // Held through both network exchanges, so a second caller waits for this attempt to end and only
  // then tests `connected`.
  std::lock_guard<std::mutex> lock(ctx->connectMutex);
  if (ctx->connected) {
    logLine(ctx, "repeat connect,nowsocket%d,flagconnect:%u,flaglogin:%u,flagkick:%u,flagforbidden:%u",
            ctx->socket.load(), unsigned(ctx->connected.load()), unsigned(ctx->loggedIn.load()),
            unsigned(ctx->kicked.load()), unsigned(ctx->forbidden.load()));
    return kErrAlreadyConnected;
  }
  // The flags of the previous session are cleared before the attempt, and stay cleared if it
  // fails.
  ctx->loggedIn = false;
  ctx->kicked = false;
  ctx->forbidden = false;
  if (account != nullptr && strlen(account) > 32) return kErrTooLong;
  AccessRequest request =
      makeAccessRequest(account, failed_server_flag, client_version, client_type, failed_address, failed_port);
  tagLOGINACCESSACK answer{};
  int r = CLIENT_QueryAccessServer(ctx, access_host, access_port, &request, &answer, connect_timeout_s,
                                   answer_timeout_s);
  if (r != 0) return r;

  char host[65] = {};
  // The address comes with a length rather than an end mark; the zeroed array makes it a C string.
  std::memcpy(host, answer.serverAddress.text, answer.serverAddress.length);
  int fd = createSocket();
  if (fd < 0) return kErrNoSocket;
  Result c = connectWithTimeout(fd, host, answer.serverPort, connect_timeout_s, kServerConnectCodes);
  if (c == kServerConnectCodes.timedOut) logLine(ctx, "1-connect error,socket:%d,renturn:%d", fd, c);
  if (c == kErrConnectFailed) logLine(ctx, "2-connect error,socket:%d,renturn:%d", fd, c);
  if (c != kOk) {
    closeSocket(fd);
    return c;
  }
  logLine(ctx, "connect succuss,socket:%d", fd);
  // The socket is left open from here on, for the connection object; on the failure path above it
  // is closed in this function.
  adoptLink(ctx, fd);
  return 0;
}
