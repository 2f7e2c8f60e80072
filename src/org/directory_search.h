// Search of the in-memory directory by name, pinyin (full and initials) and
// account, as the contacts tab and the member picker run it.
//
// Letters match the pinyin initials, the full pinyin and the account, each
// without regard to case; any other text matches inside the name. Each
// employee ranks by his best match: the whole field, then a field that
// starts with the text, then one that holds it further in; within a rank
// the directory's order holds. Hidden employees never match, and an
// employee of several departments is listed once (his first record).
//
// The index is built once per directory snapshot, so a search does not
// compute pinyin. `firstRows` answers the first n rows of the full
// result without walking every match: exact and leading hits come from
// sorted keys, inner hits from a walk that stops once the screen is full.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "store/directory/directory_conn.h"

class Emp;

namespace org {

struct SearchAnswer {
  std::vector<std::shared_ptr<Emp>> emps;
  // Each employee's department path, to be set on the main thread.
  std::vector<std::string> deptPaths;
};

class DirectorySearch {
 public:
  static DirectorySearch& shared();

  // 0 letters, 2 other text, 3 empty or too short for the directory's
  // size (1 character, 2 above 1,000 records).
  static int searchType(const std::string& text, size_t records);

  // The first `limit` rows of the full result over the directory snapshot.
  SearchAnswer firstRows(const std::string& text, size_t limit);
  // Over a given snapshot (benchmarks and tests).
  SearchAnswer firstRowsIn(const std::shared_ptr<const store::EmpList>& snapshot, const std::string& text,
                           size_t limit);
  // The whole result, every match ranked (the reference firstRows keeps to).
  SearchAnswer allRowsIn(const std::shared_ptr<const store::EmpList>& snapshot, const std::string& text);

 private:
  // One employee's forms: his record's position in the snapshot and where
  // each of his texts starts in the index's one block of text (a field ends
  // where the next begins; the last, at the next entry's first or at the
  // block's end).
  enum Field : uint32_t { kName, kInitials, kFull, kAccount, kStoredName, kFields };
  struct Entry {
    uint32_t emp;
    uint32_t at[kFields];
  };
  struct Index {
    std::shared_ptr<const store::EmpList> snapshot;
    std::vector<Entry> entries;
    // name: lower-cased ASCII; initials, full pinyin, account: lower case;
    // the stored name as it is (what the pinyin was made from).
    std::string text;
    // Letters keys (initials, full pinyin, account) and name keys, sorted
    // by their text, then by position; each is an entry's position times
    // kFields plus the field.
    std::vector<uint32_t> letterKeys;
    std::vector<uint32_t> nameKeys;

    std::string_view field(uint32_t pos, uint32_t f) const;
    std::string_view key(uint32_t k) const { return field(k / kFields, k % kFields); }
    const Emp& emp(uint32_t pos) const { return *(*snapshot)[entries[pos].emp]; }
  };

  std::shared_ptr<const Index> indexFor(const std::shared_ptr<const store::EmpList>& snapshot);
  SearchAnswer rank(const Index& index, const std::string& text, size_t limit) const;

  std::mutex mutex_;
  // The last snapshot's index: a new one takes the pinyin of the names it
  // already knew from it (names rarely change).
  std::shared_ptr<const Index> index_;
};

// The members of a department as the tree lists them, from the in-memory
// directory: each department's records are indexed once per snapshot (in
// the snapshot's order), hidden members are left out, and the rest are
// grouped by presence (PC online, away, phone online, then everybody
// else), each carrying the given level.
std::vector<std::shared_ptr<Emp>> deptMembers(const std::shared_ptr<const store::EmpList>& snapshot, int32_t deptId,
                                              int32_t level);

}  // namespace org
