/*
 * Reads packed directory records out of an answer area, one for each call, and moves the caller's
 * cursor past them. The list parsers go through parseRecord, which lets openArea find the used
 * part and then runs a small function that reads the fields in wire order. CLIENT_ParseUserInfo
 * does the same work itself, because its record has no used-length prefix and its fields depend on
 * a bit map. Results are written to the caller only after the whole record has been read and
 * checked.
 */
#include "engine/commands/directory_lists.h"

#include <cstring>

#include "engine/result_codes.h"

using namespace engine;

namespace {

// A cursor over [begin, end) that never reads past end.
struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;

  // A failure sticks: once ok is false, later reads return 0 or do nothing and p no longer moves.
  // Field readers can therefore run to the end and ok is tested once.
  bool need(size_t n) {
    if (!ok || static_cast<size_t>(end - p) < n) ok = false;
    return ok;
  }
  uint32_t digits(size_t n) {
    if (!need(n)) return 0;
    uint32_t v = 0;
    // A non-digit still takes up a decimal place, so "1x2" gives 102.
    for (size_t i = 0; i < n; ++i) v = v * 10 + (p[i] >= '0' && p[i] <= '9' ? uint32_t(p[i] - '0') : 0);
    p += n;
    return v;
  }
  uint16_t be16() {
    if (!need(2)) return 0;
    uint16_t v = loadBe16(p);
    p += 2;
    return v;
  }
  uint32_t be32() {
    if (!need(4)) return 0;
    uint32_t v = loadBe32(p);
    p += 4;
    return v;
  }
  void raw(void* out, size_t n) {
    if (!need(n)) return;
    std::memcpy(out, p, n);
    p += n;
  }
  // `count_digits` digits of length, then the text, kept up to `limit`.
  void text(char* out, size_t count_digits, size_t limit) {
    // If the digits cannot be read, n is 0 and need still fails because ok is already false.
    size_t n = digits(count_digits);
    if (!need(n)) return;
    // The limits passed in are one less than the field sizes and the records start zeroed, so a
    // cut text keeps its final zero. A 300-byte name with limit 255 stores 255 bytes and moves p
    // by 300.
    std::memcpy(out, p, n < limit ? n : limit);
    p += n;
  }
};

// Steps 1 to 3 shared by the page parsers: the used length and the cursor.
int openArea(const uint8_t* area, int* cursor, const void* record, size_t area_size, Cursor* out) {
  if (area == nullptr || cursor == nullptr || record == nullptr) return kErrInvalidArgument;
  if (area_size < 4) return kErrRecordLength;
  Cursor head{area, area + 4};
  size_t used = head.digits(4);
  if (used > area_size) return kErrRecordLength;
  // The first record follows the 4 digits, so 0 and 4 name the same place. With "0014" and 5-byte
  // records, the cursor goes 4, 9, 14 and the next call returns kListEnd.
  if (*cursor == 0) *cursor = 4;
  // An empty list, "0004", ends here on the first call.
  if (*cursor < 0 || static_cast<size_t>(*cursor) >= used) return kListEnd;
  *out = Cursor{area + *cursor, area + used};
  return kOk;
}

// With has_length, a record starts with a 16-bit length that counts its own two bytes, since start
// is taken before it is read. Record and cursor are changed only on success, so a failed call
// leaves the caller's record as it was.
template <class Record, class Body>
int parseRecord(const uint8_t* area, int* cursor, Record* record, size_t area_size, bool has_length, Body body) {
  Cursor c{nullptr, nullptr};
  if (int r = openArea(area, cursor, record, area_size, &c)) return r;
  Record parsed{};
  const uint8_t* start = c.p;
  size_t length = has_length ? c.be16() : 0;
  body(c, parsed);
  if (!c.ok) return kErrRecordLength;
  size_t read = static_cast<size_t>(c.p - start);
  // Catches a body function that reads too few or too many fields for the record, before the
  // cursor could land inside the next one.
  if (has_length && read != length) return kErrRecordLength;
  *record = parsed;
  *cursor += static_cast<int>(read);
  return kOk;
}

}  // namespace

// The reads must stay in wire order. With three empty texts the record takes 29 bytes, its length
// field included; a 5-byte name makes it 34.
int CLIENT_ParseDeptList(const uint8_t* area, int* cursor, DeptListItem* record, size_t area_size) {
  return parseRecord(area, cursor, record, area_size, true, [](Cursor& c, DeptListItem& r) {
    r.deptId = c.be32();
    r.reserved4 = c.be32();
    c.text(r.name, 3, 255);
    c.text(r.englishName, 3, 255);
    r.parentId = c.be32();
    r.reserved524 = c.be32();
    r.updateType = static_cast<uint8_t>(c.digits(1));
    r.sort = c.be16();
    c.text(r.telephone, 2, 64);
  });
}

// The wire has nothing for gap304, which stays zero, and raw297 is copied without any conversion.
int CLIENT_ParseUserDeptList(const uint8_t* area, int* cursor, UserDeptItem* record, size_t area_size) {
  return parseRecord(area, cursor, record, area_size, true, [](Cursor& c, UserDeptItem& r) {
    r.deptId = c.be32();
    r.userId = c.be32();
    c.text(r.code, 2, 30);
    c.text(r.name, 3, 128);
    c.text(r.englishName, 3, 128);
    c.raw(r.raw297, sizeof r.raw297);
    r.sex = static_cast<uint8_t>(c.digits(1));
    r.sort = c.be16();
    r.rankId = static_cast<uint8_t>(c.digits(1));
    r.professionId = static_cast<uint8_t>(c.digits(1));
    r.areaId = c.be16();
    r.reserved312 = c.be32();
    r.updateType = static_cast<uint8_t>(c.digits(1));
  });
}

// These records have no length field: 4 id bytes and one digit, 5 bytes in all. Only the used
// length of the area bounds them.
static int parseIdAndDigit(const uint8_t* area, int* cursor, UserListItem* record, size_t area_size) {
  return parseRecord(area, cursor, record, area_size, false, [](Cursor& c, UserListItem& r) {
    r.userId = c.be32();
    r.mark = static_cast<uint8_t>(c.digits(1));
  });
}

int CLIENT_ParseUserList(const uint8_t* area, int* cursor, UserListItem* record, size_t area_size) {
  return parseIdAndDigit(area, cursor, record, area_size);
}

// An avatar page has a larger area than the default area_size of 1904, so pass
// kHeadIconListAreaBytes. Otherwise a page using 2000 bytes is refused with kErrRecordLength.
int CLIENT_ParseUserLogoList(const uint8_t* area, int* cursor, UserListItem* record, size_t area_size) {
  return parseIdAndDigit(area, cursor, record, area_size);
}

int CLIENT_ParseUserInfo(const uint8_t* area, int* cursor, UserInfoRecord* record, size_t area_size) {
  if (area == nullptr || cursor == nullptr || record == nullptr) return kErrInvalidArgument;
  // A cursor at the end is an error here, not kListEnd, since this area has no list to finish.
  if (*cursor < 0 || static_cast<size_t>(*cursor) >= area_size) return kErrRecordLength;
  Cursor c{area + *cursor, area + area_size};
  UserInfoRecord r{};
  const uint8_t* start = c.p;
  const size_t length = c.be16();
  const uint32_t map = c.be32();
  // Fields lie on the wire in rising bit order, so the loop order matters. A map of 3 means the
  // id, then the name; with a 4-byte name the length is 2 + 4 + 4 + 3 + 4 = 17.
  for (int bit = 0; bit < 32 && c.ok; ++bit) {
    if ((map & (1u << bit)) == 0) continue;
    switch (bit) {
      // Fills both id fields; bit 15, read later, replaces only userId1964.
      case 0: r.userId = r.userId1964 = c.be32(); break;
      case 1: c.text(r.name, 3, 128); break;
      case 2: c.text(r.englishName, 3, 128); break;
      case 3: c.text(r.code, 2, 30); break;
      case 4: r.sex = static_cast<uint8_t>(c.digits(1)); break;
      case 5: c.text(r.address, 4, 1024); break;
      case 6: c.text(r.title, 3, 255); break;
      case 7: c.text(r.telephone, 2, 64); break;
      case 8: c.text(r.mobile, 2, 64); break;
      case 9: c.text(r.mail, 2, 64); break;
      case 10: c.text(r.postcode, 2, 64); break;
      case 11: c.text(r.fax, 2, 64); break;
      case 12: r.reserved1900 = c.be32(); break;
      case 13: r.reserved1904 = static_cast<uint8_t>(c.digits(1)); break;
      case 14: r.reserved1960 = c.be32(); break;
      case 15: r.userId1964 = c.be32(); break;
      case 16: c.raw(r.raw1968, sizeof r.raw1968); break;
      case 17: c.raw(r.raw1984, sizeof r.raw1984); break;
      case 18: r.reserved1992 = c.be32(); break;
      case 19: c.text(r.signature, 2, 46); break;
      case 20: c.text(r.homeTelephone, 2, 64); break;
      case 21: c.text(r.emergencyTelephone, 2, 64); break;
      case 22: case 23: case 24: c.raw(&r.raw2173[bit - 22], 1); break;
      case 25: r.birthday = c.be32(); break;
      case 26: r.reserved2180 = c.be32(); break;
      case 27: case 28: case 29: c.raw(&r.raw2184[bit - 27], 1); break;
      case 30: r.reserved2187 = c.be16(); break;
      case 31:
        for (size_t i = 0; i < 20; ++i) r.pairs[i] = c.be32();
        break;
    }
  }
  if (!c.ok) return kErrRecordLength;
  const size_t read = static_cast<size_t>(c.p - start);
  if (read != length) return kErrRecordLength;
  *record = r;
  *cursor += static_cast<int>(read);
  return kOk;
}
