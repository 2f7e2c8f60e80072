// The organisation the test server serves: a company, its departments and
// employees (one record per employee-department link), and the list pages in
// which the directory reaches the client.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imserver/byte_io.h"

namespace imserver {

struct DeptEntry {
  uint32_t id = 0;
  std::string name;
  std::string nameEng;
  uint32_t parentId = 0;
  uint8_t updateType = 1;
  uint16_t sort = 0;
  std::string tel;
  uint32_t stamp = 0;  // directory stamp of the row's last change (0: from the start)
};

struct EmpEntry {
  uint32_t id = 0;
  uint32_t deptId = 0;
  std::string account;
  std::string password;
  std::string code;
  std::string name;
  std::string nameEng;
  uint8_t sex = 0;
  uint16_t sort = 0;
  uint8_t rankId = 0;
  uint8_t professionId = 0;
  uint16_t areaId = 0;
  uint8_t updateType = 1;
  std::string title;
  std::string tel;
  std::string mobile;
  std::string mail;
  std::string signature;
  uint32_t birthday = 0;
  uint32_t stamp = 0;  // directory stamp of the link's last change (0: from the start)
};

// A rank, profession or area of the attribute lists (117, 119, 121).
struct AttrEntry {
  uint32_t id = 0;
  std::string name;
};

struct Directory {
  uint32_t companyId = 1;
  std::string companyName = "Demo Company";
  uint32_t deptStamp = 1;
  uint32_t empStamp = 1;
  uint32_t linkStamp = 1;
  std::vector<DeptEntry> depts;
  std::vector<EmpEntry> emps;
  // Rows removed since the start, kept with update type 3 so that an
  // incremental sync learns of them (directory_pages.cpp).
  std::vector<DeptEntry> deletedDepts;
  std::vector<EmpEntry> deletedLinks;
  // Server-side presence by user id, as the grouped form's group (0 online,
  // 1 away, 2 offline, 3 away on a computer).
  std::map<uint32_t, uint8_t> presence;
  // The attribute lists by request command (117 ranks, 119 professions,
  // 121 areas), with the stamp each list is at.
  std::map<uint16_t, std::vector<AttrEntry>> attrs;
  std::map<uint16_t, uint32_t> attrStamps;
  // A robot that answers every text it receives with the same text (0: none).
  uint32_t echoUserId = 0;

  const EmpEntry* findAccount(const std::string& account) const;
  const EmpEntry* findUser(uint32_t id) const;

  // A small company of a few departments and people, an echo robot among them.
  static Directory demo();
};

constexpr size_t kAnswerAreaBytes = 1904;

// Records on the wire.
Bytes encodeDeptRecord(const DeptEntry& d);
Bytes encodeLinkRecord(const EmpEntry& e);
Bytes encodeUserRecord(uint32_t id, uint8_t digit);
// An attribute record: 16-bit length, 32-bit id, the change kind digit (1),
// the name with 3 digits of length.
Bytes encodeAttrRecord(const AttrEntry& a);
// A user-information record carrying the fields named by `presenceMap`.
Bytes encodeUserInfoRecord(const EmpEntry& e, uint32_t presenceMap = 0x003807FF);

// Packs records into answer areas of at most 1,904 bytes: four ASCII digits of
// used length (themselves included), then the records. Always one area at
// least, so an empty list is one area "0004". A record too big for any area
// is left out.
struct AnswerArea {
  Bytes bytes;
  size_t records = 0;
};
std::vector<AnswerArea> packAnswerAreas(const std::vector<Bytes>& records, size_t areaBytes = kAnswerAreaBytes);

}  // namespace imserver
