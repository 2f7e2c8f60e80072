// How the directory reaches a client that synchronises it: the list pages
// of commands 38, 42 and 44 filtered by the client's update stamp, the edits
// that move the directory's stamps on (so that a second sync sees only what
// changed), and a generated directory of any size for tests.
//
// Stamps: every edit takes the next value of one counter shared by the three
// lists, marks the rows it touched with it and makes it the stamp of every
// list it changed. A client that sends stamp S gets the rows marked after S;
// a client at the list's stamp or newer gets one empty page. Update types of
// the rows: 1 added, 2 changed, 3 deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imserver/directory.h"

namespace imserver {

constexpr uint8_t kRowAdded = 1, kRowChanged = 2, kRowDeleted = 3;

// Page bodies of commands 38, 42 and 44: a 16-bit page number, a last-page
// byte, the result, a 16-bit continuation value (the pages still to come,
// 0 on the last page), the record count, then the area. At most
// `pageRecords` records go on a page (0: as many as the area holds).
std::vector<Bytes> listPages(const std::vector<Bytes>& records, size_t pageRecords = 0);

// The pages of each list for a client at `clientStamp`.
std::vector<Bytes> deptPages(const Directory& dir, uint32_t clientStamp, size_t pageRecords = 0);
std::vector<Bytes> userPages(const Directory& dir, uint32_t clientStamp, size_t pageRecords = 0);
std::vector<Bytes> linkPages(const Directory& dir, uint32_t clientStamp, size_t pageRecords = 0);

// The rows a client at `clientStamp` is sent: live rows changed after it
// and, for a client that has synchronised before (stamp above 0), the rows
// deleted after it.
std::vector<DeptEntry> deptRowsSince(const Directory& dir, uint32_t clientStamp);
std::vector<EmpEntry> linkRowsSince(const Directory& dir, uint32_t clientStamp);

// Edits. Each returns the new stamp.
// Adds a department or replaces the one with its id.
uint32_t putDept(Directory& dir, DeptEntry dept);
uint32_t deleteDept(Directory& dir, uint32_t deptId);
// Adds an employee-department link or replaces the one of the same employee
// and department; the employee list changes with it.
uint32_t putLink(Directory& dir, EmpEntry link);
uint32_t deleteLink(Directory& dir, uint32_t empId, uint32_t deptId);
// Removes every link of the employee.
uint32_t deleteEmployee(Directory& dir, uint32_t empId);

// The demo directory grown to `employees` more people (ids from 100001,
// accounts "user<id>", password "demo") in `departments` more departments
// below the company (ids from 101), each employee in one of them and every
// tenth also in a second. Deterministic.
Directory generatedDirectory(size_t employees, size_t departments = 40);

}  // namespace imserver
