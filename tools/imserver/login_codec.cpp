/*
 * Decodes the body of the client's login request and encodes the server's login answer. Both walk
 * their fields strictly in wire order, so the sequence of calls is itself the layout, and moving
 * one call shifts the fields after it.
 */
#include "imserver/login_codec.h"

namespace imserver {

namespace {
constexpr size_t kAppTypeBytes = 20;
constexpr size_t kPasswordBytes = 16;
constexpr size_t kDeviceBytes = 6;
}  // namespace

std::optional<LoginRequest> decodeLoginRequest(const Bytes& body) {
  ByteReader r(body);
  LoginRequest out;
  out.appType = r.fixedText(kAppTypeBytes);
  out.account = r.text(r.u8());
  out.clientType = r.u8();
  out.password = r.fixedText(kPasswordBytes);
  std::string device = r.text(kDeviceBytes);
  out.device.assign(device.begin(), device.end());
  out.token = r.text(r.u8());
  // The single reads are not checked; the reader's state is tested once here, and bytes left over
  // refuse the body too.
  if (!r.ok() || r.remaining() != 0) return std::nullopt;
  return out;
}

Bytes encodeLoginAnswer(const LoginReply& reply) {
  ByteWriter w;
  w.u8(static_cast<uint8_t>(reply.result))
      .lengthByteText(reply.message)
      .lengthByteText(reply.secondText)
      .lengthByteText(reply.userName)
      .lengthByteText(reply.userEnglishName);
  // From loginValue to robotStamp the block comes to 407 bytes, as kLoginAnswerFixedBytes says, so
  // a field added here must be taken out of the zeros. A sex still at -1 goes out as 0.
  w.u32(reply.loginValue).u32(reply.companyId).u32(reply.userId).u8(static_cast<uint8_t>(reply.sex < 0 ? 0 : reply.sex));
  for (uint32_t stamp : reply.stamps) w.u32(stamp);
  w.u16(reply.authority);
  for (const auto& [key, value] : reply.purview) w.u32(key).u32(value);
  w.u32(reply.displayFlags).u32(reply.editFlags).u8(static_cast<uint8_t>(reply.languageDisplay));
  w.u16(reply.maxGroupMembers).u16(0).u8(reply.maxSendFileSize).u8(0).u8(0).u8(reply.statusPollInterval);
  w.u16(0).u16(reply.maxUsersPerStatusQuery).u16(0).u16(reply.aliveInterval).u16(0).u16(0);
  w.u8(reply.serverValidityHours).u16(reply.maxUsersPerContactStatusQuery).u16(0);
  w.u8(reply.infoAuditPeriod).u8(reply.messageReceiveFlag).zeros(200).u32(reply.robotStamp);
  return w.take();
}

}  // namespace imserver
