/*
 * Edits the directory in memory so that an incremental sync can find each change, and generates
 * large directories. An edit takes a stamp above all three list stamps, writes it into the row and
 * raises the stamps of the lists it touches. Removed rows move to the deleted lists, and
 * directory_pages.cpp later picks the rows whose stamp is above the client's. Nothing here locks,
 * so a shared directory has to be edited under its owner's lock, as ImServer::changeDirectory
 * does.
 */
#include <algorithm>
#include <functional>

#include "imserver/directory_sync.h"

namespace imserver {

namespace {

// One sequence serves all three lists: from 100, 100, 100 a department edit gets 101, and a link
// edit after it gets 102 although the link list was still at 100.
uint32_t nextStamp(const Directory& dir) { return std::max({dir.deptStamp, dir.empStamp, dir.linkStamp}) + 1; }

bool sameLink(const EmpEntry& a, uint32_t empId, uint32_t deptId) { return a.id == empId && a.deptId == deptId; }

// Moves the links that match into the deleted rows, marked with the stamp.
size_t removeLinks(Directory& dir, uint32_t stamp, const std::function<bool(const EmpEntry&)>& match) {
  size_t removed = 0;
  for (auto it = dir.emps.begin(); it != dir.emps.end();) {
    if (!match(*it)) {
      ++it;
      continue;
    }
    EmpEntry gone = *it;
    gone.updateType = kRowDeleted;
    gone.stamp = stamp;
    // A link keeps at most one deleted row, the newest, so a client is not told twice of the same
    // removal.
    std::erase_if(dir.deletedLinks, [&](const EmpEntry& e) { return sameLink(e, gone.id, gone.deptId); });
    dir.deletedLinks.push_back(gone);
    it = dir.emps.erase(it);
    ++removed;
  }
  return removed;
}

}  // namespace

// Inserts or replaces by id and sets the stamp and update type itself, overwriting the caller's.
// The deleted row of the same id is dropped, or a client would receive the department as both live
// and removed.
uint32_t putDept(Directory& dir, DeptEntry dept) {
  uint32_t stamp = nextStamp(dir);
  dept.stamp = stamp;
  std::erase_if(dir.deletedDepts, [&](const DeptEntry& d) { return d.id == dept.id; });
  auto it = std::find_if(dir.depts.begin(), dir.depts.end(), [&](const DeptEntry& d) { return d.id == dept.id; });
  if (it == dir.depts.end()) {
    dept.updateType = kRowAdded;
    dir.depts.push_back(std::move(dept));
  } else {
    dept.updateType = kRowChanged;
    *it = std::move(dept);
  }
  dir.deptStamp = stamp;
  return stamp;
}

// An unknown id changes nothing and returns the current stamp. Only the department's own row goes:
// child departments and links that name it stay.
uint32_t deleteDept(Directory& dir, uint32_t deptId) {
  auto it = std::find_if(dir.depts.begin(), dir.depts.end(), [&](const DeptEntry& d) { return d.id == deptId; });
  if (it == dir.depts.end()) return dir.deptStamp;
  uint32_t stamp = nextStamp(dir);
  DeptEntry gone = *it;
  gone.updateType = kRowDeleted;
  gone.stamp = stamp;
  dir.depts.erase(it);
  dir.deletedDepts.push_back(std::move(gone));
  dir.deptStamp = stamp;
  return stamp;
}

// A row is identified by employee and department together, so the employee's other links keep
// their old data and stamps. The link and user lists are both built from these rows, which is why
// both stamps rise.
uint32_t putLink(Directory& dir, EmpEntry link) {
  uint32_t stamp = nextStamp(dir);
  link.stamp = stamp;
  std::erase_if(dir.deletedLinks, [&](const EmpEntry& e) { return sameLink(e, link.id, link.deptId); });
  auto it = std::find_if(dir.emps.begin(), dir.emps.end(),
                         [&](const EmpEntry& e) { return sameLink(e, link.id, link.deptId); });
  if (it == dir.emps.end()) {
    link.updateType = kRowAdded;
    dir.emps.push_back(std::move(link));
  } else {
    link.updateType = kRowChanged;
    *it = std::move(link);
  }
  dir.linkStamp = stamp;
  dir.empStamp = stamp;
  return stamp;
}

// The new stamp is stored only if a link was removed; otherwise the lists stay where they were.
// Presence is kept, unlike in deleteEmployee.
uint32_t deleteLink(Directory& dir, uint32_t empId, uint32_t deptId) {
  uint32_t stamp = nextStamp(dir);
  if (removeLinks(dir, stamp, [&](const EmpEntry& e) { return sameLink(e, empId, deptId); }) == 0) {
    return dir.linkStamp;
  }
  dir.linkStamp = stamp;
  dir.empStamp = stamp;
  return stamp;
}

// All links go under one stamp. For Alice (1002) that leaves two deleted rows, which userPages
// folds into one record.
uint32_t deleteEmployee(Directory& dir, uint32_t empId) {
  uint32_t stamp = nextStamp(dir);
  if (removeLinks(dir, stamp, [&](const EmpEntry& e) { return e.id == empId; }) == 0) return dir.linkStamp;
  dir.linkStamp = stamp;
  dir.empStamp = stamp;
  dir.presence.erase(empId);
  return stamp;
}

Directory generatedDirectory(size_t employees, size_t departments) {
  Directory d = Directory::demo();
  // The department count is a divisor below, so it must not be zero.
  if (departments == 0) departments = 1;
  for (size_t i = 0; i < departments; ++i) {
    DeptEntry dept;
    dept.id = static_cast<uint32_t>(101 + i);
    // A tree: the first ten under the company, the others under one of them.
    dept.parentId = i < 10 ? 1 : static_cast<uint32_t>(101 + i % 10);
    dept.name = "部门" + std::to_string(dept.id);
    dept.nameEng = "Department " + std::to_string(dept.id);
    dept.sort = static_cast<uint16_t>(i + 1);
    dept.tel = "010-2" + std::to_string(dept.id);
    d.depts.push_back(std::move(dept));
  }
  for (size_t i = 0; i < employees; ++i) {
    EmpEntry e;
    e.id = static_cast<uint32_t>(100001 + i);
    e.deptId = static_cast<uint32_t>(101 + i % departments);
    e.account = "user" + std::to_string(e.id);
    e.password = "demo";
    e.code = e.account;
    e.name = "员工" + std::to_string(e.id);
    e.nameEng = "Employee " + std::to_string(e.id);
    e.sex = static_cast<uint8_t>(i % 2);
    e.sort = static_cast<uint16_t>(i % 1000);
    e.title = i % 7 == 0 ? "Manager" : "Staff";
    e.mobile = "139" + std::to_string(10000000 + i);
    e.mail = e.account + "@demo.example";
    d.emps.push_back(e);
    // Every tenth employee also joins the next department: with 4 departments, i = 10 gives 103
    // and then 104. With a single department both links would be the same, hence the second
    // condition.
    if (i % 10 == 0 && departments > 1) {
      e.deptId = static_cast<uint32_t>(101 + (i + 1) % departments);
      d.emps.push_back(std::move(e));
    }
  }
  return d;
}

}  // namespace imserver
