/*
 * Pins the byte layouts of the test server's codecs, from access, login, message, directory and
 * presence bodies to the frames and packets that carry them. Encoders are checked by reading their
 * output at fixed offsets, with integers big-endian; decoders are fed bodies written field by
 * field or built by the matching encoder. Many tests then cut the bytes short or falsify a length,
 * which must be refused or, on a stream, waited out.
 */
#include <gtest/gtest.h>

#include "imserver/access_protocol.h"
#include "imserver/directory.h"
#include "imserver/directory_sync.h"
#include "imserver/frame.h"
#include "imserver/login_codec.h"
#include "imserver/message_codec.h"
#include "imserver/packet.h"
#include "imserver/presence_codec.h"
#include "imserver/request_log.h"

namespace imserver {
namespace {

Bytes accessRequestBytes(const std::string& account, const std::string& address) {
  ByteWriter body;
  body.u8(1).fixed("2.0.1", 20).u8(2).u8(static_cast<uint8_t>(account.size())).bytes(account);
  body.u8(static_cast<uint8_t>(address.size())).bytes(address).u16(9002);
  ByteWriter w;
  // The length counts the 8 header bytes and the body, but not the "req" before them.
  w.bytes("req").u16(static_cast<uint16_t>(8 + body.size())).u16(9).u32(0).bytes(body.data());
  return w.take();
}

TEST(ImServerAccessCodec, ParsesARequestAndWaitsForTheRestOfIt) {
  Bytes req = accessRequestBytes("alice", "10.0.0.7");
  // Prefix 3, header 8, then 26 fixed body bytes (flag 1, version 20, client type 1, two text
  // lengths of 1, port 2), the account 5 and the address 8.
  ASSERT_EQ(req.size(), 3u + 8u + 26u + 5u + 8u);
  AccessRequest r;
  std::string error;
  // The cuts fall inside the prefix, one byte before the end of the header, and one byte before
  // the end of the request.
  for (size_t cut : {size_t{2}, size_t{10}, req.size() - 1}) {
    EXPECT_EQ(parseAccessRequest(req.data(), cut, r, error), AccessParse::kNeedMore) << cut;
  }
  ASSERT_EQ(parseAccessRequest(req.data(), req.size(), r, error), AccessParse::kOk) << error;
  EXPECT_EQ(r.failedServerFlag, 1);
  EXPECT_EQ(r.clientVersion, "2.0.1");
  EXPECT_EQ(r.clientType, 2);
  EXPECT_EQ(r.account, "alice");
  EXPECT_EQ(r.failedAddress, "10.0.0.7");
  EXPECT_EQ(r.failedPort, 9002);
}

TEST(ImServerAccessCodec, RefusesMalformedRequests) {
  AccessRequest r;
  std::string error;
  Bytes wrongPrefix = accessRequestBytes("a", "");
  wrongPrefix[0] = 'x';
  EXPECT_EQ(parseAccessRequest(wrongPrefix.data(), wrongPrefix.size(), r, error), AccessParse::kBad);
  // An account length byte that reaches past the body.
  Bytes longAccount = accessRequestBytes("abc", "");
  // Past prefix and header, the account length follows the flag, version and client type: 1 + 20 +
  // 1 = 22. Only 6 bytes remain after it, so 40 cannot fit.
  longAccount[3 + 8 + 22] = 40;
  EXPECT_EQ(parseAccessRequest(longAccount.data(), longAccount.size(), r, error), AccessParse::kBad);
  EXPECT_FALSE(error.empty());
  Bytes shortHeader = accessRequestBytes("abc", "");
  // A length of 8 covers the header alone and leaves no body to hold the fields.
  storeBe16(shortHeader.data() + 3, 8);
  EXPECT_EQ(parseAccessRequest(shortHeader.data(), shortHeader.size(), r, error), AccessParse::kBad);
}

TEST(ImServerAccessCodec, AnswerBytes) {
  AccessReply reply = AccessReply::update(3, "7.1.0", "http://u", "127.0.0.1", 9002);
  reply.message = "hi";
  reply.overloadWaitSeconds = -2;
  Bytes a = encodeAccessReply(reply);
  // header, result, "hi", wait, address, port, update type, 16-bit, byte, version, url, text
  size_t body = 1 + 3 + 2 + 10 + 2 + 1 + 2 + 1 + 20 + 9 + 1;
  ASSERT_EQ(a.size(), 8 + body);
  EXPECT_EQ(loadBe16(a.data()), 8 + body);
  EXPECT_EQ(loadBe16(a.data() + 2), kAccessAnswerCommand);
  // Result 00, a one-byte length 2 with "hi", the wait of -2 as fffe, length 9 with the address,
  // port 9002 as 232a, and update type 3.
  EXPECT_EQ(hex(Bytes(a.begin() + 8, a.begin() + 8 + 19)), "00" "026869" "fffe" "093132372e302e302e31" "232a" "03");
  // The version starts at 8 + 19 + 3 = 30, after the 16-bit value and the byte. Its field is 20
  // wide, which puts the URL's length at 50.
  EXPECT_EQ(std::string(a.begin() + 30, a.begin() + 35), "7.1.0");
  EXPECT_EQ(a[50], 8);
  EXPECT_EQ(std::string(a.begin() + 51, a.begin() + 59), "http://u");
  EXPECT_EQ(a.back(), 0);
}

TEST(ImServerLoginCodec, AnswerWithEmptyTextsIs412BytesWithParametersInPlace) {
  LoginReply reply;
  reply.loginValue = 0x01020304;
  reply.companyId = 7;
  reply.userId = 1001;
  reply.stamps[kStampServerTime] = 0xAABBCCDD;
  reply.aliveInterval = 300;
  reply.maxGroupMembers = 200;
  reply.serverValidityHours = 12;
  reply.robotStamp = 99;
  Bytes a = encodeLoginAnswer(reply);
  ASSERT_EQ(a.size(), 412u);
  // Offsets of the queued record minus 771 plus the 5 bytes of result and texts.
  auto at = [&](size_t recordOffset) { return a.data() + 5 + recordOffset - 771; };
  EXPECT_EQ(loadBe32(at(771)), 0x01020304u);
  EXPECT_EQ(loadBe32(at(775)), 7u);
  EXPECT_EQ(loadBe32(at(779)), 1001u);
  // The stamps are 4 bytes each from record offset 784, with the server time at index 17.
  EXPECT_EQ(loadBe32(at(784 + 17 * 4)), 0xAABBCCDDu);
  EXPECT_EQ(loadBe16(at(947)), 200);
  EXPECT_EQ(loadBe16(at(961)), 300);
  EXPECT_EQ(*at(967), 12);
  // Offset 1174 maps to byte 408, so this stamp is the last four of the 412 bytes.
  EXPECT_EQ(loadBe32(at(1174)), 99u);
}

TEST(ImServerLoginCodec, DecodesTheLoginBody) {
  ByteWriter w;
  // The explicit count of 6 keeps the zero bytes after "mac", which a plain C string would lose.
  // The fixed fields come to 20 + 1 + 1 + 16 + 6 + 1 = 45.
  w.fixed("1.01.001", 20).u8(3).bytes("abc").u8(2).fixed("secret", 16).bytes("mac\0\0\0", 6).u8(2).bytes("tk");
  auto login = decodeLoginRequest(w.data());
  ASSERT_TRUE(login);
  EXPECT_EQ(w.size(), 45u + 3 + 2);
  EXPECT_EQ(login->account, "abc");
  EXPECT_EQ(login->password, "secret");
  EXPECT_EQ(login->token, "tk");
  Bytes truncated = w.data();
  // The token length still says 2 while only one byte of it is left.
  truncated.pop_back();
  EXPECT_FALSE(decodeLoginRequest(truncated));
}

TEST(ImServerMessageCodec, NoticeLayoutAndSendDecode) {
  MsgNotice n;
  n.senderId = 7;
  n.receiverId = 9;
  n.msgId = 4611686705622155521ULL;
  n.convKind = 4;
  n.time = 1375100001;
  n.netId = 55;
  n.content = textContent("hi");
  Bytes b = encodeMsgNotice(n);
  // The fixed part ends with the net id at 65 to 68. The content is 12 bytes because textContent
  // puts 10 bytes ahead of "hi".
  ASSERT_EQ(b.size(), 69u + 12);
  EXPECT_EQ(hex(b.data() + 28, 8), "400000a000000101");
  EXPECT_EQ(b[36], 4);
  EXPECT_EQ(loadBe16(b.data() + 59), 12);
  EXPECT_EQ(loadBe32(b.data() + 61), 1375100001u);
  EXPECT_EQ(loadBe32(b.data() + 65), 55u);
  EXPECT_EQ(std::string(b.end() - 2, b.end()), "hi");

  ByteWriter s;
  // The fixed part is 56 bytes: the message id is at 28, the receipt flag is the 1 at byte 39, and
  // the content length is the 16-bit value at 54.
  s.u32(5).u32(9).zeros(20).u64(42).u8(0).u8(0).u8(0).u8(1).u64(0).u32(1375100001).u8(0).u8(0);
  s.u16(12).bytes(textContent("hi"));
  ASSERT_EQ(s.size(), 56u + 12);
  auto m = decodeSendMsg(s.data());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->receiverId, 9u);
  EXPECT_EQ(m->msgId, 42u);
  EXPECT_EQ(m->receiptFlag, 1);
  EXPECT_EQ(textOfContent(m->content), "hi");
  Bytes lying = s.data();
  storeBe16(lying.data() + 54, 13);  // content length beyond the body
  EXPECT_FALSE(decodeSendMsg(lying));
}

TEST(ImServerDirectoryCodec, DepartmentRecordAndAreas) {
  DeptEntry d{12, "Dev", "Development", 1, 1, 3, "010"};
  Bytes r = encodeDeptRecord(d);
  ASSERT_EQ(r.size(), 2u + 4 + 4 + 6 + 14 + 4 + 4 + 1 + 2 + 5);
  EXPECT_EQ(loadBe16(r.data()), r.size());
  EXPECT_EQ(loadBe32(r.data() + 2), 12u);
  // The first two texts carry their length as three decimal digits, the last one as two ("03010").
  EXPECT_EQ(std::string(r.begin() + 10, r.begin() + 16), "003Dev");
  EXPECT_EQ(std::string(r.begin() + 16, r.begin() + 19), "011");
  EXPECT_EQ(r[38], '1');
  EXPECT_EQ(loadBe16(r.data() + 39), 3);
  EXPECT_EQ(std::string(r.end() - 5, r.end()), "03010");

  auto empty = packAnswerAreas({});
  ASSERT_EQ(empty.size(), 1u);
  // An area opens with its size in four decimal digits, and that size includes the digits, so an
  // empty list still gives one area of 4 bytes.
  EXPECT_EQ(std::string(empty[0].bytes.begin(), empty[0].bytes.end()), "0004");

  std::vector<Bytes> records(10, Bytes(400, 'x'));
  auto areas = packAnswerAreas(records);
  ASSERT_EQ(areas.size(), 3u);  // 4 + 4 + 2 records of 400 bytes in 1,904-byte areas
  EXPECT_EQ(areas[0].records, 4u);
  // 4 + 4 * 400 = 1604; a fifth record would make 2004, over the limit.
  EXPECT_EQ(std::string(areas[0].bytes.begin(), areas[0].bytes.begin() + 4), "1604");
  EXPECT_EQ(areas[2].records, 2u);
  auto pages = listPages(records);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(loadBe16(pages[2].data() + 9), 2);  // records on the last page
  EXPECT_EQ(pages[2][2], 1);                    // last-page byte
  EXPECT_LE(pages[0].size(), 11u + kAnswerAreaBytes);
}

TEST(ImServerDirectoryCodec, UserInfoRecordHoldsOnlyTheMappedFields) {
  EmpEntry e;
  e.id = 1001;
  e.name = "Ann";
  Bytes r = encodeUserInfoRecord(e, 0x00000003);
  // Length 16 (counting itself), the mask, id 1001, then the name with its three-digit length: 2 +
  // 4 + 4 + 3 + 3.
  EXPECT_EQ(hex(r), "0010" "00000003" "000003e9" "303033" "416e6e");
}

TEST(ImServerPresenceCodec, GroupedAndBitmapForms) {
  Bytes g = encodeGroupedStatus({std::vector<uint32_t>{1}, {2, 3}, {}, {4}});
  // Four 16-bit counts come first, 0 for the empty group, followed by all the ids in group order.
  EXPECT_EQ(hex(g), "0001000200000001" "00000001" "00000002" "00000003" "00000004");
  Bytes b = encodeStatusBitmap(1000, 1009, {{1000, 3}, {1001, 2}, {1002, 1}, {1003, 0}, {999, 3}, {1010, 3}});
  ASSERT_EQ(b.size(), 8u + 1400);
  EXPECT_EQ(loadBe32(b.data()), 1000u);
  EXPECT_EQ(loadBe32(b.data() + 4), 1009u);
  // Two bits per user, the first id in the lowest: 3 + (2 << 2) + (1 << 4) + 0 = 27 = 0x1B. Id
  // 999, below the range, must not disturb it.
  EXPECT_EQ(b[8], 0x1B);
  // Covers 1004 to 1007, which were given no status.
  EXPECT_EQ(b[9], 0);
  EXPECT_EQ(encodeForbidNotice(5).size(), 9u);
}

TEST(ImServerFrames, AssemblerCutsCoalescedAndSplitStreamsAndRefusesBadLengths) {
  Bytes one = buildFrame(103, Bytes{1, 2, 3});
  Bytes two = buildFrame(105, Bytes(20, 9));
  Bytes stream = one;
  stream.insert(stream.end(), two.begin(), two.end());
  FrameAssembler a;
  Bytes frame;
  // The bytes go in singly, but next() is first called when both frames are buffered, so it must
  // find the border between them itself.
  for (uint8_t byte : stream) {
    a.append(&byte, 1);
  }
  ASSERT_EQ(a.next(frame), FrameAssembler::Status::kFrame);
  EXPECT_EQ(frame, one);
  ASSERT_EQ(a.next(frame), FrameAssembler::Status::kFrame);
  EXPECT_EQ(frame, two);
  EXPECT_EQ(a.next(frame), FrameAssembler::Status::kNeedMore);
  a.append(two.data(), 3);
  EXPECT_EQ(a.next(frame), FrameAssembler::Status::kNeedMore);

  // Only the header is appended, so a bad length must be refused at once instead of being waited
  // for.
  for (uint32_t length : {0u, 4u, static_cast<uint32_t>(kMaxClientFrameBytes + 1)}) {
    FrameAssembler bad;
    Bytes h = frameHeader(103, length);
    bad.append(h.data(), h.size());
    EXPECT_EQ(bad.next(frame), FrameAssembler::Status::kBad) << length;
  }
}

TEST(ImServerPackets, ParseRefusesHeaderLengthsOutsideTheBytes) {
  Bytes p = buildPacket(27, 5, Bytes{0, 0, 0, 1});
  std::string error;
  auto ok = parsePacket(p.data(), p.size(), &error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->command, 27);
  EXPECT_EQ(ok->sequence, 5u);
  EXPECT_FALSE(parsePacket(p.data(), 7, &error));
  // The packet is 8 header bytes and 4 of body, so 13 claims one byte too many; the 7 below is
  // less than the header itself.
  Bytes longer = buildPacketWithLength(27, 0, 13, Bytes{0, 0, 0, 1});
  EXPECT_FALSE(parsePacket(longer.data(), longer.size(), &error));
  Bytes shorter = buildPacketWithLength(27, 0, 7, Bytes{});
  EXPECT_FALSE(parsePacket(shorter.data(), shorter.size(), &error));
}

TEST(ImServerRequestFields, DecodesRequestBodiesByCommand) {
  struct Case {
    uint16_t command;
    Bytes body;
    const char* field;
    uint64_t value;
  };
  auto bytes = [](std::initializer_list<uint8_t> b) { return Bytes(b); };
  // The checked fields mostly sit behind others, so a wrong offset shows up. In 182 the kind is
  // byte 9, after 4 + 1 + 4 bytes, followed by a 16-bit count of 1 and the id 8.
  const Case cases[] = {
      {23, bytes({0, 0, 0, 5, 3, 0, 0}), "logoutType", 3},
      {27, bytes({0, 0, 0, 5}), "userId", 5},
      {64, bytes({0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 42, 0, 0, 0, 7}), "netId", 7},
      {83, bytes({0, 0, 1, 0}), "serial", 256},
      {193, bytes({0, 0, 0, 5, 0, 0, 0, 9, 2}), "type", 2},
      {182, bytes({0, 0, 0, 1, 2, 0, 0, 0, 5, 3, 0, 1, 0, 0, 0, 8}), "kind", 3},
  };
  for (const Case& c : cases) {
    nlohmann::json f = decodeRequestFields(c.command, c.body);
    ASSERT_FALSE(f.contains("error")) << c.command << f.dump();
    EXPECT_EQ(f[c.field].get<uint64_t>(), c.value) << c.command;
  }
  // A body too short for its user id is reported through an "error" entry in the JSON.
  EXPECT_TRUE(decodeRequestFields(27, bytes({0, 0})).contains("error"));
  EXPECT_TRUE(decodeRequestFields(100, bytes({})).contains("error"));
  nlohmann::json q = decodeRequestFields(182, cases[5].body);
  EXPECT_EQ(q["ids"], nlohmann::json::array({8}));
}

}  // namespace
}  // namespace imserver
