/*
 * Looks people up, builds a small demo company, and turns its rows into the binary records and
 * answer areas that go to the client. The encoders with a length field write a zero in its place
 * first, then the fields in wire order, and withRecordLength fills it in at the end.
 * packAnswerAreas then joins finished records into areas without splitting one. The order of the
 * writer calls is the wire format, so it can't change without the reader.
 */
#include "imserver/directory.h"

namespace imserver {

namespace {

constexpr size_t kUsedLengthDigits = 4;

// The writer must begin with a 16-bit placeholder, the u16(0) its callers write first, because
// those two bytes are overwritten here. Without it the record's first field would be lost.
Bytes withRecordLength(ByteWriter& w) {
  Bytes out = w.take();
  // The length field counts the whole record, itself included.
  storeBe16(out.data(), static_cast<uint16_t>(out.size()));
  return out;
}

// 4 becomes "0004" and 1904 stays "1904". The subtraction is unsigned, so n must not exceed 9999.
std::string fourDigits(size_t n) {
  std::string s = std::to_string(n);
  s.insert(0, kUsedLengthDigits - s.size(), '0');
  return s;
}

}  // namespace

const EmpEntry* Directory::findAccount(const std::string& account) const {
  for (const auto& e : emps) {
    if (e.account == account) return &e;
  }
  return nullptr;
}

// An employee in several departments has several rows and the first one wins: in the demo, 1002
// gives the Development row. The pointer leads into emps, so adding or removing rows can
// invalidate it.
const EmpEntry* Directory::findUser(uint32_t id) const {
  for (const auto& e : emps) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

Directory Directory::demo() {
  Directory d;
  d.companyId = 1;
  d.companyName = "Demo Company";
  // The rows below keep stamp 0 while the lists stand at 100: a client at 0 gets everything, one
  // at 100 gets nothing until an edit raises the stamp to 101.
  d.deptStamp = 100;
  d.empStamp = 100;
  d.linkStamp = 100;
  d.depts = {
      {1, "Demo Company", "Demo Company", 0, 1, 1, "010-1000"},
      {2, "研发部", "Development", 1, 1, 1, "010-1001"},
      {3, "市场部", "Marketing", 1, 1, 2, "010-1002"},
  };
  auto emp = [](uint32_t id, uint32_t dept, std::string account, std::string name, std::string eng,
                std::string title, uint16_t sort) {
    EmpEntry e;
    e.id = id;
    e.deptId = dept;
    e.account = account;
    e.password = "demo";
    e.code = account;
    e.name = std::move(name);
    e.nameEng = std::move(eng);
    e.title = std::move(title);
    e.sort = sort;
    e.mobile = "1380000" + std::to_string(1000 + id);
    e.mail = account + "@demo.example";
    return e;
  };
  d.emps = {
      emp(1001, 2, "demo", "演示用户", "Demo User", "Engineer", 1),
      emp(1002, 2, "alice", "张丽", "Alice Zhang", "Lead Engineer", 2),
      emp(1003, 3, "bob", "王波", "Bob Wang", "Sales", 1),
      emp(1004, 3, "carol", "李芳", "Carol Li", "Designer", 2),
      emp(1005, 2, "echo", "回声机器人", "Echo Robot", "Robot", 3),
  };
  // Index 1 is Alice in the list above, so a row inserted before hers would put someone else in
  // two departments.
  d.emps.push_back(d.emps[1]);
  d.emps.back().deptId = 3;  // Alice also belongs to Marketing
  d.presence = {{1002, 0}, {1003, 1}, {1004, 2}, {1005, 0}};
  d.echoUserId = 1005;
  return d;
}

Bytes encodeDeptRecord(const DeptEntry& d) {
  ByteWriter w;
  w.u16(0).u32(d.id).u32(0).digitsText(d.name, 3).digitsText(d.nameEng, 3);
  w.u32(d.parentId).u32(0).digit(d.updateType).u16(d.sort).digitsText(d.tel, 2);
  return withRecordLength(w);
}

Bytes encodeLinkRecord(const EmpEntry& e) {
  ByteWriter w;
  w.u16(0).u32(e.deptId).u32(e.id).digitsText(e.code, 2).digitsText(e.name, 3).digitsText(e.nameEng, 3);
  w.zeros(7).digit(e.sex).u16(e.sort).digit(e.rankId).digit(e.professionId).u16(e.areaId).u32(0);
  w.digit(e.updateType);
  return withRecordLength(w);
}

Bytes encodeAttrRecord(const AttrEntry& a) {
  ByteWriter w;
  w.u16(0).u32(a.id).digit(1).digitsText(a.name, 3);
  return withRecordLength(w);
}

Bytes encodeUserRecord(uint32_t id, uint8_t digit) {
  ByteWriter w;
  w.u32(id).digit(digit);
  return w.take();
}

// The map goes out ahead of the fields and tells the reader which ones follow, in ascending bit
// order. The default 0x003807FF selects bits 0 to 10 and 19 to 21.
Bytes encodeUserInfoRecord(const EmpEntry& e, uint32_t map) {
  ByteWriter w;
  w.u16(0).u32(map);
  auto has = [map](int bit) { return (map >> bit) & 1u; };
  if (has(0)) w.u32(e.id);
  if (has(1)) w.digitsText(e.name, 3);
  if (has(2)) w.digitsText(e.nameEng, 3);
  if (has(3)) w.digitsText(e.code, 2);
  if (has(4)) w.digit(e.sex);
  if (has(5)) w.digitsText("", 4);
  // EmpEntry has no value for this field, but its bit is set in the map, so an empty text must
  // still hold its place or the later fields would be misread.
  if (has(6)) w.digitsText(e.title, 3);
  if (has(7)) w.digitsText(e.tel, 2);
  if (has(8)) w.digitsText(e.mobile, 2);
  if (has(9)) w.digitsText(e.mail, 2);
  if (has(10)) w.digitsText("", 2);
  if (has(11)) w.digitsText("", 2);
  if (has(12)) w.u32(0);
  if (has(13)) w.digit(0);
  if (has(14)) w.u32(0);
  if (has(15)) w.u32(e.id);
  if (has(16)) w.zeros(16);
  if (has(17)) w.zeros(7);
  if (has(18)) w.u32(0);
  if (has(19)) w.digitsText(e.signature, 2);
  if (has(20)) w.digitsText("", 2);
  if (has(21)) w.digitsText("", 2);
  for (int bit = 22; bit <= 24; ++bit) {
    if (has(bit)) w.u8(0);
  }
  if (has(25)) w.u32(e.birthday);
  if (has(26)) w.u32(0);
  for (int bit = 27; bit <= 29; ++bit) {
    if (has(bit)) w.u8(0);
  }
  if (has(30)) w.u16(0);
  if (has(31)) w.zeros(80);
  return withRecordLength(w);
}

std::vector<AnswerArea> packAnswerAreas(const std::vector<Bytes>& records, size_t areaBytes) {
  std::vector<AnswerArea> areas;
  Bytes current;
  size_t count = 0;
  auto flush = [&] {
    AnswerArea area;
    std::string used = fourDigits(kUsedLengthDigits + current.size());
    area.bytes.assign(used.begin(), used.end());
    area.bytes.insert(area.bytes.end(), current.begin(), current.end());
    area.records = count;
    areas.push_back(std::move(area));
    current.clear();
    count = 0;
  };
  for (const Bytes& r : records) {
    if (kUsedLengthDigits + r.size() > areaBytes) continue;  // never fits; left out
    // The current area is closed before the record that would overflow it. With 1,904 bytes and
    // 100-byte records, the 19th still fits exactly (4 + 1800 + 100) and the 20th opens a new
    // area.
    if (kUsedLengthDigits + current.size() + r.size() > areaBytes) flush();
    current.insert(current.end(), r.begin(), r.end());
    ++count;
  }
  if (!current.empty() || areas.empty()) flush();
  return areas;
}

}  // namespace imserver
