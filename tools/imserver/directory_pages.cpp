/*
 * Turns the directory rows a client lacks into numbered answer pages. The row functions select by
 * stamp, the page functions encode the rows, and listPages packs the records into areas and puts a
 * header before each. Client stamp 0 means a full load without deletions, while a stamp at or
 * above the list's selects nothing. Even then one page goes out, since packAnswerAreas returns at
 * least one area.
 */
#include <algorithm>
#include <set>

#include "imserver/directory_sync.h"

namespace imserver {

namespace {

// Up to `pageRecords` records per group, each group packed into areas.
std::vector<AnswerArea> pageAreas(const std::vector<Bytes>& records, size_t pageRecords) {
  // Zero means no limit on records per page; the area size alone then splits the list.
  if (pageRecords == 0 || records.size() <= pageRecords) return packAnswerAreas(records);
  std::vector<AnswerArea> areas;
  for (size_t at = 0; at < records.size(); at += pageRecords) {
    size_t end = std::min(records.size(), at + pageRecords);
    std::vector<Bytes> group(records.begin() + static_cast<long>(at), records.begin() + static_cast<long>(end));
    for (AnswerArea& a : packAnswerAreas(group)) areas.push_back(std::move(a));
  }
  return areas;
}

}  // namespace

std::vector<Bytes> listPages(const std::vector<Bytes>& records, size_t pageRecords) {
  std::vector<AnswerArea> areas = pageAreas(records, pageRecords);
  std::vector<Bytes> pages;
  for (size_t i = 0; i < areas.size(); ++i) {
    bool last = i + 1 == areas.size();
    ByteWriter w;
    // Three pages carry numbers 1, 2, 3, last flags 0, 0, 1 and remaining counts 2, 1, 0. The
    // record count comes from the area, so records left out as too big are not counted.
    w.u16(static_cast<uint16_t>(i + 1)).u8(last ? 1 : 0).u32(0);
    w.u16(static_cast<uint16_t>(areas.size() - i - 1)).u16(static_cast<uint16_t>(areas[i].records));
    w.bytes(areas[i].bytes);
    pages.push_back(w.take());
  }
  return pages;
}

std::vector<DeptEntry> deptRowsSince(const Directory& dir, uint32_t clientStamp) {
  std::vector<DeptEntry> rows;
  if (clientStamp >= dir.deptStamp) return rows;
  for (const auto& d : dir.depts) {
    // Rows from the start have stamp 0, which is not above a client's 0, so a full load needs its
    // own condition.
    if (clientStamp == 0 || d.stamp > clientStamp) rows.push_back(d);
  }
  if (clientStamp == 0) return rows;
  for (const auto& d : dir.deletedDepts) {
    if (d.stamp > clientStamp) rows.push_back(d);
  }
  return rows;
}

std::vector<EmpEntry> linkRowsSince(const Directory& dir, uint32_t clientStamp) {
  std::vector<EmpEntry> rows;
  if (clientStamp >= dir.linkStamp) return rows;
  for (const auto& e : dir.emps) {
    if (clientStamp == 0 || e.stamp > clientStamp) rows.push_back(e);
  }
  // A client that starts from nothing has no links to remove, so deleted rows are skipped.
  if (clientStamp == 0) return rows;
  for (const auto& e : dir.deletedLinks) {
    if (e.stamp > clientStamp) rows.push_back(e);
  }
  return rows;
}

std::vector<Bytes> deptPages(const Directory& dir, uint32_t clientStamp, size_t pageRecords) {
  std::vector<Bytes> records;
  for (const auto& d : deptRowsSince(dir, clientStamp)) records.push_back(encodeDeptRecord(d));
  return listPages(records, pageRecords);
}

std::vector<Bytes> userPages(const Directory& dir, uint32_t clientStamp, size_t pageRecords) {
  std::vector<Bytes> records;
  if (clientStamp < dir.empStamp) {
    // One record per employee: deleted only when no live link is left.
    std::set<uint32_t> live;
    for (const auto& e : dir.emps) live.insert(e.id);
    std::set<uint32_t> seen;
    for (const auto& e : dir.emps) {
      // The stamp is tested before the id is inserted, so an unchanged link does not mark the
      // employee as seen. If only Alice's second link changed, her first is passed over and the
      // second still yields her record.
      if ((clientStamp == 0 || e.stamp > clientStamp) && seen.insert(e.id).second) {
        records.push_back(encodeUserRecord(e.id, e.updateType));
      }
    }
    for (const auto& e : dir.deletedLinks) {
      // Someone who lost one link but has another left is not reported as deleted. Several deleted
      // links of one person give a single record.
      if (clientStamp != 0 && e.stamp > clientStamp && !live.count(e.id) && seen.insert(e.id).second) {
        records.push_back(encodeUserRecord(e.id, kRowDeleted));
      }
    }
  }
  return listPages(records, pageRecords);
}

std::vector<Bytes> linkPages(const Directory& dir, uint32_t clientStamp, size_t pageRecords) {
  std::vector<Bytes> records;
  for (const auto& e : linkRowsSince(dir, clientStamp)) records.push_back(encodeLinkRecord(e));
  return listPages(records, pageRecords);
}

}  // namespace imserver
