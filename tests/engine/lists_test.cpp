// The directory list parsers and the presence list helpers.
#include <gtest/gtest.h>

#include "engine_test_util.h"

using namespace enginetest;

namespace {

// An answer area: 4 digits of used length, then the records.
Bytes area(const Bytes& records) {
  // The used length counts its own four digits: no records gives "0004", and one 39-byte record
  // gives "0043".
  char digits[5];
  snprintf(digits, sizeof digits, "%04zu", records.size() + 4);
  Bytes a(digits, digits + 4);
  a.insert(a.end(), records.begin(), records.end());
  // The parsers for these areas are mostly called without a size, so the buffer is filled up to
  // the full area with zeros.
  a.resize(kListAreaBytes, 0);
  return a;
}

// The digits are passed apart from the string so that a test can make the two disagree, as "999"
// with "x" does.
Bytes text(const char* digits, const std::string& s) {
  Bytes b(digits, digits + strlen(digits));
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

Bytes withLength(Bytes body, int adjust = 0) {
  // The big-endian length counts its own two bytes, so a 5-byte body gives 00 07; `adjust`
  // falsifies the number without touching the body.
  const uint16_t length = uint16_t(int(body.size()) + 2 + adjust);
  Bytes r(body.size() + 2);
  r[0] = uint8_t(length >> 8);
  r[1] = uint8_t(length);
  std::copy(body.begin(), body.end(), r.begin() + 2);
  return r;
}

// Ids, the parent and the sort value are big-endian binary, but the update type is an ASCII digit:
// '3' is read back as 3. The name and the English name have three length digits, the telephone
// two.
Bytes deptRecord(uint32_t id, const char* name_digits, const std::string& name, int adjust = 0) {
  return withLength(cat({be32(id), be32(0), text(name_digits, name), text("003", "Eng"), be32(1), be32(0), {'3'},
                         be16(8), text("02", "55")}),
                    adjust);
}

}  // namespace

TEST(DeptListTest, ReadsRecordsUntilTheUsedLength) {
  Bytes a = area(cat({deptRecord(10, "005", "Sales"), deptRecord(11, "0A5", "Legal")}));
  // The cursor is the parser's only position between calls: 0 starts a new area, and each parsed
  // record moves it on to the next.
  int cursor = 0;
  engine::DeptListItem d;
  ASSERT_EQ(CLIENT_ParseDeptList(a.data(), &cursor, &d), 0);
  EXPECT_EQ(+d.deptId, 10u);
  EXPECT_EQ(std::string(d.name), "Sales");
  EXPECT_EQ(std::string(d.englishName), "Eng");
  EXPECT_EQ(+d.parentId, 1u);
  EXPECT_EQ(+d.updateType, 3);
  EXPECT_EQ(+d.sort, 8);
  EXPECT_EQ(std::string(d.telephone), "55");
  ASSERT_EQ(CLIENT_ParseDeptList(a.data(), &cursor, &d), 0);  // "0A5": the letter counts as 0
  EXPECT_EQ(std::string(d.name), "Legal");
  // The end is found from the used length; the zero padding behind it is not taken for another
  // record.
  EXPECT_EQ(CLIENT_ParseDeptList(a.data(), &cursor, &d), engine::kListEnd);
}

TEST(DeptListTest, EmptyAreaBadLengthsAndOverruns) {
  int cursor = 0;
  engine::DeptListItem d;
  Bytes empty = area({});
  EXPECT_EQ(CLIENT_ParseDeptList(empty.data(), &cursor, &d), engine::kListEnd);
  EXPECT_EQ(CLIENT_ParseDeptList(nullptr, &cursor, &d), engine::kErrInvalidArgument);
  // The fields and the length add up to 39 bytes while the length says 38, so the record is
  // refused although its fields are readable.
  Bytes wrong = area(deptRecord(10, "005", "Sales", -1));  // length one too small
  cursor = 0;
  EXPECT_EQ(CLIENT_ParseDeptList(wrong.data(), &cursor, &d), engine::kErrRecordLength);
  // The 4 shows that the step over the used-length digits is kept even when the first record is
  // refused.
  EXPECT_EQ(cursor, 4);  // did not move past the record
  // A name length that runs past the used length is refused, not read.
  Bytes overrun = area(withLength(cat({be32(1), be32(0), text("999", "x")})));
  cursor = 0;
  EXPECT_EQ(CLIENT_ParseDeptList(overrun.data(), &cursor, &d), engine::kErrRecordLength);
  // A used length beyond the area itself.
  Bytes big = area({});
  memcpy(big.data(), "9999", 4);
  cursor = 0;
  EXPECT_EQ(CLIENT_ParseDeptList(big.data(), &cursor, &d), engine::kErrRecordLength);
}

TEST(UserDeptListTest, LinkRecord) {
  // Sex, rank, profession and update type are ASCII digits, sort and area are two-byte numbers,
  // and the seven bytes before the sex are copied through unchanged.
  Bytes rec = withLength(cat({be32(3), be32(77), text("04", "E077"), text("004", "Wang"), text("003", "Ann"),
                              Bytes{1, 2, 3, 4, 5, 6, 7}, {'1'}, be16(2), {'4'}, {'5'}, be16(6), be32(0), {'1'}}));
  Bytes a = area(rec);
  int cursor = 0;
  engine::UserDeptItem u;
  ASSERT_EQ(CLIENT_ParseUserDeptList(a.data(), &cursor, &u), 0);
  EXPECT_EQ(+u.deptId, 3u);
  EXPECT_EQ(+u.userId, 77u);
  EXPECT_EQ(std::string(u.code), "E077");
  EXPECT_EQ(std::string(u.name), "Wang");
  EXPECT_EQ(+u.raw297[6], 7);
  EXPECT_EQ(+u.sex, 1);
  EXPECT_EQ(+u.sort, 2);
  EXPECT_EQ(+u.rankId, 4);
  EXPECT_EQ(+u.professionId, 5);
  EXPECT_EQ(+u.areaId, 6);
  EXPECT_EQ(+u.updateType, 1);
  // A code longer than its field is cut; the cursor still passes all of it.
  Bytes long_code = area(withLength(cat({be32(3), be32(77), text("40", std::string(40, 'c')), text("000", ""),
                                         text("000", ""), Bytes(7, 0), {'1'}, be16(2), {'4'}, {'5'}, be16(6), be32(0),
                                         {'1'}})));
  cursor = 0;
  ASSERT_EQ(CLIENT_ParseUserDeptList(long_code.data(), &cursor, &u), 0);
  // Of the 40 characters 30 are kept. The list end on the next call proves that the cursor moved
  // by the full 40, as otherwise the rest would be parsed as a record.
  EXPECT_EQ(std::string(u.code), std::string(30, 'c'));
  EXPECT_EQ(CLIENT_ParseUserDeptList(long_code.data(), &cursor, &u), engine::kListEnd);
}

TEST(UserListTest, FiveByteRecords) {
  Bytes a = area(cat({be32(41), {'1'}, be32(42), {'3'}}));
  int cursor = 0;
  engine::UserListItem u;
  ASSERT_EQ(CLIENT_ParseUserList(a.data(), &cursor, &u), 0);
  EXPECT_EQ(+u.userId, 41u);
  EXPECT_EQ(+u.mark, 1);
  // Both parsers read the same five-byte form, a four-byte id and a digit, so the second one can
  // go on from the first one's cursor.
  ASSERT_EQ(CLIENT_ParseUserLogoList(a.data(), &cursor, &u), 0);
  EXPECT_EQ(+u.userId, 42u);
  EXPECT_EQ(+u.mark, 3);
  EXPECT_EQ(CLIENT_ParseUserList(a.data(), &cursor, &u), engine::kListEnd);
  Bytes cut = area(cat({be32(41), {'1'}, be32(42)}));  // a record cut short by the used length
  // Skips the four digits and the first five-byte record. The used length is 4 + 5 + 4 = 13, which
  // leaves four bytes, one too few for a record.
  cursor = 9;
  EXPECT_EQ(CLIENT_ParseUserList(cut.data(), &cursor, &u), engine::kErrRecordLength);
}

TEST(UserInfoTest, PresenceMapSelectsFields) {
  // This record has no used-length digits in front and starts at offset 0. Its first four bytes
  // are a bit map of the fields that follow; bits 0 and 1 select the user id and the name.
  Bytes rec = withLength(cat({be32(0x00000003), be32(88), text("003", "Liu")}));
  Bytes a = rec;
  a.resize(kListAreaBytes, 0);
  int cursor = 0;
  engine::UserInfoRecord r;
  ASSERT_EQ(CLIENT_ParseUserInfo(a.data(), &cursor, &r), 0);
  EXPECT_EQ(+r.userId, 88u);
  EXPECT_EQ(+r.userId1964, 88u);
  EXPECT_EQ(std::string(r.name), "Liu");
  // A field whose bit is not set comes back as zero.
  EXPECT_EQ(+r.sex, 0);
  EXPECT_EQ(+r.mail[0], 0);
  EXPECT_EQ(cursor, int(rec.size()));
  // More bits: code, title, mobile, signature, birthday, the pairs.
  Bytes pairs;
  for (uint32_t i = 1; i <= 20; ++i) pairs = cat({pairs, be32(i)});
  uint32_t map = (1u << 3) | (1u << 6) | (1u << 8) | (1u << 19) | (1u << 25) | (1u << 31);
  // The selected fields follow in ascending bit order; the code, mobile and signature have two
  // length digits, the title three. The birthday is one binary number, 19900101, and bit 31 brings
  // twenty numbers, 80 bytes.
  Bytes full = withLength(cat({be32(map), text("02", "E1"), text("003", "CEO"), text("03", "138"),
                               text("02", "hi"), be32(19900101), pairs}));
  full.resize(kListAreaBytes, 0);
  cursor = 0;
  ASSERT_EQ(CLIENT_ParseUserInfo(full.data(), &cursor, &r), 0);
  EXPECT_EQ(std::string(r.code), "E1");
  EXPECT_EQ(std::string(r.title), "CEO");
  EXPECT_EQ(std::string(r.mobile), "138");
  EXPECT_EQ(std::string(r.signature), "hi");
  EXPECT_EQ(+r.birthday, 19900101u);
  EXPECT_EQ(+r.pairs[19], 20u);
  // A length field one too small: refused, cursor unchanged.
  Bytes wrong = withLength(cat({be32(0x00000003), be32(88), text("003", "Liu")}), -1);
  wrong.resize(kListAreaBytes, 0);
  cursor = 0;
  EXPECT_EQ(CLIENT_ParseUserInfo(wrong.data(), &cursor, &r), engine::kErrRecordLength);
  EXPECT_EQ(cursor, 0);
  // Every field present with the area cut short: refused within the area.
  Bytes tiny = withLength(be32(0xFFFFFFFF));
  cursor = 0;
  // The explicit size limits the parser to six bytes, the length and the map, so the first
  // selected field already lies outside.
  EXPECT_EQ(CLIENT_ParseUserInfo(tiny.data(), &cursor, &r, tiny.size()), engine::kErrRecordLength);
}

TEST(StatusListTest, ParseWithAndWithoutConversion) {
  // Four two-byte counters come first, then the ids group by group: 1, 0, 1, 0 puts id 3 in the
  // first group and id 4 in the third, which reads as status 2.
  Bytes grouped = cat({be16(1), be16(0), be16(1), be16(0), be32(3), be32(4)});
  _UserStatusNoticeList list;
  ASSERT_EQ(CLIENT_ParseStatusList(1, grouped.data(), &list, grouped.size()), 0);
  ASSERT_EQ(+list.count, 2u);
  EXPECT_EQ(+list.entries[0].userId, 3u);
  EXPECT_EQ(+list.entries[1].status, 2);
  // With a first argument of 0 the counters and ids are taken in host order, so they are copied
  // here from native integers. The one id falls in the fourth group, which reads as login type 1.
  uint16_t host[4] = {0, 0, 0, 1};
  uint32_t id = 9;
  Bytes raw(reinterpret_cast<uint8_t*>(host), reinterpret_cast<uint8_t*>(host) + 8);
  raw.insert(raw.end(), reinterpret_cast<uint8_t*>(&id), reinterpret_cast<uint8_t*>(&id) + 4);
  ASSERT_EQ(CLIENT_ParseStatusList(0, raw.data(), &list, raw.size()), 0);
  EXPECT_EQ(+list.entries[0].userId, 9u);
  EXPECT_EQ(+list.entries[0].loginType, 1);
}
