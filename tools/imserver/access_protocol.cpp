/*
 * Turns received bytes into an AccessRequest, and an AccessReply into the packet that answers it.
 * A caller passes what has arrived so far to parseAccessRequest, tries again with more bytes on
 * kNeedMore, and uses the request only on kOk. Replies come from the factory methods and are
 * encoded with the same fields whatever their kind.
 */
#include "imserver/access_protocol.h"

#include <cstring>

#include "imserver/packet.h"

namespace imserver {

namespace {
constexpr size_t kVersionBytes = 20;
// Flag 1, version 20, client type 1, two length bytes and port 2 add up to 26.
constexpr size_t kMinBodyBytes = 26;  // every field with empty texts
}  // namespace

AccessParse parseAccessRequest(const uint8_t* data, size_t n, AccessRequest& out, std::string& error) {
  // Compares only the bytes that have arrived, so "GET" is refused at once while "re" waits for
  // more.
  size_t have = std::min(n, kAccessPrefixBytes);
  if (std::memcmp(data, "req", have) != 0) {
    error = "request does not start with \"req\"";
    return AccessParse::kBad;
  }
  if (n < kAccessPrefixBytes + kPacketHeaderBytes) return AccessParse::kNeedMore;
  const uint8_t* header = data + kAccessPrefixBytes;
  uint16_t length = loadBe16(header);
  // The length covers header and body but not the prefix. This check also keeps the body size
  // computed below from wrapping under zero.
  if (length < kPacketHeaderBytes + kMinBodyBytes) {
    error = "access header length " + std::to_string(length);
    return AccessParse::kBad;
  }
  if (n < kAccessPrefixBytes + length) return AccessParse::kNeedMore;
  out = AccessRequest{};
  out.command = loadBe16(header + 2);
  out.sequence = loadBe32(header + 4);
  out.raw.assign(data, data + kAccessPrefixBytes + length);
  ByteReader r(header + kPacketHeaderBytes, length - kPacketHeaderBytes);
  out.failedServerFlag = r.u8();
  out.clientVersion = r.fixedText(kVersionBytes);
  out.clientType = r.u8();
  out.account = r.text(r.u8());
  out.failedAddress = r.text(r.u8());
  out.failedPort = r.u16();
  if (!r.ok()) {
    error = "access body fields reach past its length " + std::to_string(length);
    return AccessParse::kBad;
  }
  // The lengths must add up exactly: a 5-byte account and a 9-byte address need a body of 26 + 14
  // = 40.
  if (r.remaining() != 0) {
    error = "access body has " + std::to_string(r.remaining()) + " bytes after the port";
    return AccessParse::kBad;
  }
  if (out.command != kAccessRequestCommand) {
    error = "access command " + std::to_string(out.command);
    return AccessParse::kBad;
  }
  return AccessParse::kOk;
}

AccessReply AccessReply::assign(std::string host, uint16_t port) {
  AccessReply r;
  r.imHost = std::move(host);
  r.imPort = port;
  return r;
}

AccessReply AccessReply::overload(int16_t waitSeconds, std::string message) {
  AccessReply r;
  r.result = 2;
  r.message = std::move(message);
  r.overloadWaitSeconds = waitSeconds;
  return r;
}

// Builds on assign(), so the client gets a server along with the update details.
AccessReply AccessReply::update(int8_t type, std::string version, std::string address, std::string host,
                                uint16_t port) {
  AccessReply r = assign(std::move(host), port);
  r.updateType = type;
  r.newestVersion = std::move(version);
  r.updateAddress = std::move(address);
  return r;
}

AccessReply AccessReply::refusal(int8_t result, std::string message) {
  AccessReply r;
  r.result = result;
  r.message = std::move(message);
  return r;
}

// The order of the calls is the wire layout. Casting signed fields keeps their bits: a result of
// -1 goes out as 0xFF.
Bytes encodeAccessReply(const AccessReply& reply) {
  ByteWriter w;
  w.u8(static_cast<uint8_t>(reply.result))
      .lengthByteText(reply.message)
      .u16(static_cast<uint16_t>(reply.overloadWaitSeconds))
      .lengthByteText(reply.imHost)
      .u16(reply.imPort)
      .u8(static_cast<uint8_t>(reply.updateType))
      .u16(reply.unnamedNumber)
      .u8(static_cast<uint8_t>(reply.unnamedByte))
      .fixed(reply.newestVersion, kVersionBytes)
      .lengthByteText(reply.updateAddress)
      .lengthByteText(reply.trailingText);
  return buildPacket(kAccessAnswerCommand, 0, w.data());
}

}  // namespace imserver
