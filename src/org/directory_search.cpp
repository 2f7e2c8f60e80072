/*
 * Finds employees by name, pinyin or account and lists department members, both from an immutable
 * snapshot of the directory. The first search on a snapshot builds an index of lowercased fields
 * and sorted keys, which later searches share until another snapshot arrives. A search takes exact
 * hits, then leading ones, then inner ones, each in directory order. Hidden records are tested
 * during the search, not when the index is built. The index and the member table each have their
 * own mutex, held for lookup and building but not for reading the result.
 */
#include "org/directory_search.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "session/session_services.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/ChineseToPinyin.h"

namespace org {

namespace {

constexpr size_t kLargeDirectoryRecords = 1000;

// Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they pass unchanged.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

size_t codePoints(const std::string& text) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted: a three-byte character followed
  // by a letter is 4 bytes but 2 code points.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool hidden(const Emp& emp) { return emp.permission && emp.permission->isHidden(); }

// 0 exact, 1 leading, 2 inner, 3 no match.
int rankIn(std::string_view field, const std::string& text) {
  // An empty field is no match. For "an", the field "an" gives 0, "anna" 1 and "joan" 2.
  if (field.empty()) return 3;
  if (field == text) return 0;
  const size_t at = field.find(text);
  return at == std::string::npos ? 3 : at == 0 ? 1 : 2;
}

}  // namespace

DirectorySearch& DirectorySearch::shared() {
  static DirectorySearch search;
  return search;
}

int DirectorySearch::searchType(const std::string& text, size_t records) {
  // Exactly 1000 records still allow one character; from 1001 on two are needed. The first byte
  // then picks the fields: "a1" searches pinyin and account (0), "1a" the name (2), and 3 means no
  // search.
  const size_t minimum = records > kLargeDirectoryRecords ? 2 : 1;
  if (text.empty() || codePoints(text) < minimum) return 3;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) ? 0 : 2;
}

std::string_view DirectorySearch::Index::field(uint32_t pos, uint32_t f) const {
  const Entry& e = entries[pos];
  // A field ends where the next one starts, the last field where the next entry starts, and the
  // last entry at the end of the text. This holds because indexFor appends the fields without
  // gaps. The view is valid as long as the index lives.
  const size_t end = f + 1 < kFields ? e.at[f + 1] : pos + 1 < entries.size() ? entries[pos + 1].at[0] : text.size();
  return std::string_view(text).substr(e.at[f], end - e.at[f]);
}

std::shared_ptr<const DirectorySearch::Index> DirectorySearch::indexFor(
    const std::shared_ptr<const store::EmpList>& snapshot) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Snapshots are compared by pointer, not by content. The lock is held through the build, so
  // callers arriving together wait for one index instead of each making its own.
  if (index_ && index_->snapshot == snapshot) return index_;
  // The pinyin of every name the last index knew, by the name it was made
  // from (that index, and so its text, stays alive until this one is done).
  std::unordered_map<std::string_view, uint32_t> known;
  if (index_) {
    known.reserve(index_->entries.size());
    for (uint32_t pos = 0; pos < index_->entries.size(); ++pos) known.emplace(index_->field(pos, kStoredName), pos);
  }
  auto index = std::make_shared<Index>();
  index->snapshot = snapshot;
  index->entries.reserve(snapshot->size());
  std::unordered_set<int32_t> seen;
  seen.reserve(snapshot->size());
  for (uint32_t at = 0; at < snapshot->size(); ++at) {
    const auto& emp = (*snapshot)[at];
    // Empty slots and id 0 are left out, and of records with the same id the first one wins.
    // Positions in the index can therefore be lower than those in the snapshot, which is why each
    // entry keeps its own.
    if (!emp || emp->emp_id() == 0 || !seen.insert(emp->emp_id()).second) continue;
    Entry e{};
    e.emp = at;
    const std::string& name = emp->storedName();
    std::string initials, full;
    auto old = known.find(name);
    if (old != known.end()) {
      // These forms were lowercased when they were first made, so they are copied as they are.
      initials = index_->field(old->second, kInitials);
      full = index_->field(old->second, kFull);
    } else {
      util::PinyinForms forms = util::pinyinForms(name);
      initials = lowerAscii(forms.simple);
      full = lowerAscii(forms.all);
    }
    std::string& text = index->text;
    // The fields must be appended in the order of their numbers, since each start also marks the
    // end of the field before. The stored name goes in unchanged, because the next build looks up
    // pinyin by it.
    e.at[kName] = uint32_t(text.size());
    text += lowerAscii(emp->emp_name());
    e.at[kInitials] = uint32_t(text.size());
    text += initials;
    e.at[kFull] = uint32_t(text.size());
    text += full;
    e.at[kAccount] = uint32_t(text.size());
    text += lowerAscii(emp->empCode);
    e.at[kStoredName] = uint32_t(text.size());
    text += name;
    index->entries.push_back(e);
  }
  index->text.shrink_to_fit();
  index->entries.shrink_to_fit();
  // A first pass counts the keys so that the vectors are reserved exactly. Empty fields get no
  // key, and one record can have up to three letter keys.
  size_t letters = 0, names = 0;
  for (uint32_t pos = 0; pos < index->entries.size(); ++pos) {
    for (uint32_t f : {kInitials, kFull, kAccount}) letters += !index->field(pos, f).empty();
    names += !index->field(pos, kName).empty();
  }
  index->letterKeys.reserve(letters);
  index->nameKeys.reserve(names);
  for (uint32_t pos = 0; pos < index->entries.size(); ++pos) {
    for (uint32_t f : {kInitials, kFull, kAccount}) {
      // One number holds both parts: dividing by kFields gives the position, the remainder the
      // field.
      if (!index->field(pos, f).empty()) index->letterKeys.push_back(pos * kFields + f);
    }
    if (!index->field(pos, kName).empty()) index->nameKeys.push_back(pos * kFields + kName);
  }
  // Sorted by text, then by position. Each key goes with its text's first
  // eight bytes as one number, which orders most pairs without reading the
  // text itself.
  const Index& built = *index;
  auto sortKeys = [&built](std::vector<uint32_t>& keys) {
    std::vector<std::pair<uint64_t, uint32_t>> sorting;
    sorting.reserve(keys.size());
    for (uint32_t k : keys) {
      const std::string_view text = built.key(k);
      uint64_t head = 0;
      // The first byte lands highest and short texts are filled with zeros, so "ab" sorts before
      // "abc". The unsigned cast puts bytes from 0x80 up after ASCII, as the text comparison does.
      for (size_t i = 0; i < 8; ++i) head = head << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
      sorting.emplace_back(head, k);
    }
    std::sort(sorting.begin(), sorting.end(), [&built](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      const std::string_view ta = built.key(a.second), tb = built.key(b.second);
      return ta < tb || (ta == tb && a.second / kFields < b.second / kFields);
    });
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = sorting[i].second;
  };
  sortKeys(index->letterKeys);
  sortKeys(index->nameKeys);
  // Stored only once sorted. A search still using the previous index keeps it alive through its
  // own pointer.
  index_ = index;
  return index_;
}

SearchAnswer DirectorySearch::rank(const Index& index, const std::string& raw, size_t limit) const {
  SearchAnswer answer;
  const int type = searchType(raw, index.snapshot->size());
  if (type == 3 || limit == 0) return answer;
  const std::string text = lowerAscii(raw);
  const bool letters = type == 0;
  const std::vector<uint32_t>& keys = letters ? index.letterKeys : index.nameKeys;
  auto bestRank = [&](uint32_t pos) {
    if (!letters) return rankIn(index.field(pos, kName), text);
    // The best of the three fields counts, so a leading account beats an inner pinyin match.
    return std::min({rankIn(index.field(pos, kInitials), text), rankIn(index.field(pos, kFull), text),
                     rankIn(index.field(pos, kAccount), text)});
  };

  std::vector<uint32_t> chosen;
  std::unordered_set<uint32_t> taken;
  // Exact and leading hits lie in one run of the sorted keys: every key
  // that starts with the text.
  // Its bounds come from binary searches, so that the keys' texts are read
  // only there and not along a run of tens of thousands.
  auto lo = std::lower_bound(keys.begin(), keys.end(), text,
                             [&index](uint32_t k, const std::string& t) { return index.key(k) < t; });
  // With the keys li, li, lin, liu, ma and the text li, the exact run is the first two and the
  // leading run the next two. Both bounds rely on equal texts sorting before longer ones.
  auto exactEnd = std::partition_point(lo, keys.end(), [&](uint32_t k) { return index.key(k) == text; });
  auto runEnd = std::partition_point(exactEnd, keys.end(),
                                     [&](uint32_t k) { return index.key(k).substr(0, text.size()) == text; });
  std::vector<uint32_t> exact, leading;
  exact.reserve(size_t(exactEnd - lo));
  leading.reserve(size_t(runEnd - exactEnd));
  for (auto it = lo; it != exactEnd; ++it) exact.push_back(*it / kFields);
  for (auto it = exactEnd; it != runEnd; ++it) leading.push_back(*it / kFields);
  auto takeGroup = [&](std::vector<uint32_t>& group) {
    // The keys are in text order, so sorting by position restores directory order. A record can
    // appear twice, when its initials and account are equal, and the repeat is removed.
    std::sort(group.begin(), group.end());
    group.erase(std::unique(group.begin(), group.end()), group.end());
    for (uint32_t pos : group) {
      if (chosen.size() >= limit) return;
      if (taken.count(pos) || hidden(index.emp(pos))) continue;
      taken.insert(pos);
      chosen.push_back(pos);
    }
  };
  takeGroup(exact);
  if (chosen.size() < limit && !leading.empty()) {
    // A broad prefix has tens of thousands of hits, of which only the first
    // positions make the screen: mark them, then walk in directory order
    // until it is full.
    std::vector<bool> marked(index.entries.size(), false);
    for (uint32_t pos : leading) marked[pos] = true;
    for (uint32_t pos = 0; chosen.size() < limit && pos < marked.size(); ++pos) {
      if (!marked[pos] || taken.count(pos) || hidden(index.emp(pos))) continue;
      taken.insert(pos);
      chosen.push_back(pos);
    }
  }
  // Inner hits: the walk stops once the screen is full.
  for (uint32_t pos = 0; chosen.size() < limit && pos < index.entries.size(); ++pos) {
    // The substring search comes last because it costs most. Rank 2 alone passes, as exact and
    // leading hits were handled above.
    if (taken.count(pos) || hidden(index.emp(pos)) || bestRank(pos) != 2) continue;
    chosen.push_back(pos);
  }
  for (uint32_t pos : chosen) answer.emps.push_back((*index.snapshot)[index.entries[pos].emp]);
  return answer;
}

SearchAnswer DirectorySearch::firstRowsIn(const std::shared_ptr<const store::EmpList>& snapshot,
                                          const std::string& text, size_t limit) {
  if (!snapshot) return {};
  // The temporary pointer keeps the index alive until rank returns, without holding the lock.
  return rank(*indexFor(snapshot), text, limit);
}

SearchAnswer DirectorySearch::allRowsIn(const std::shared_ptr<const store::EmpList>& snapshot, const std::string& text) {
  if (!snapshot) return {};
  // The reference ranking: every record rated on its own, then sorted by
  // rank and directory order.
  auto index = indexFor(snapshot);
  const int type = searchType(text, snapshot->size());
  SearchAnswer answer;
  if (type == 3) return answer;
  const std::string t = lowerAscii(text);
  std::vector<std::pair<int, uint32_t>> rated;
  for (uint32_t pos = 0; pos < index->entries.size(); ++pos) {
    if (hidden(index->emp(pos))) continue;
    int r = type == 0 ? std::min({rankIn(index->field(pos, kInitials), t), rankIn(index->field(pos, kFull), t),
                                  rankIn(index->field(pos, kAccount), t)})
                      : rankIn(index->field(pos, kName), t);
    if (r < 3) rated.emplace_back(r, pos);
  }
  // Pairs compare rank first: (0,7) comes before (1,2), and that before (1,5).
  std::sort(rated.begin(), rated.end());
  for (const auto& [r, pos] : rated) answer.emps.push_back((*index->snapshot)[index->entries[pos].emp]);
  return answer;
}

std::vector<std::shared_ptr<Emp>> deptMembers(const std::shared_ptr<const store::EmpList>& snapshot, int32_t deptId,
                                              int32_t level) {
  // Each department's records as positions in the snapshot, one run a
  // department in one array, in the snapshot's order.
  struct Members {
    std::shared_ptr<const store::EmpList> snapshot;
    std::unordered_map<int32_t, std::pair<uint32_t, uint32_t>> runs;  // first position, count
    std::vector<uint32_t> positions;
  };
  static std::mutex mutex;
  static std::shared_ptr<const Members> members;
  std::shared_ptr<const Members> table;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The table is rebuilt when the snapshot pointer changes; a null snapshot gives an empty
    // table.
    if (!members || members->snapshot != snapshot) {
      auto fresh = std::make_shared<Members>();
      fresh->snapshot = snapshot;
      if (snapshot) {
        for (const auto& e : *snapshot) {
          // Records are counted per department first, then the counts become start positions: 3
          // and 2 records start at 0 and 3 in an array of 5. The count is reset to zero to serve
          // as the write offset, and is complete again after the filling pass.
          if (e) ++fresh->runs[e->emp_dept].second;
        }
        uint32_t first = 0;
        for (auto& [dept, run] : fresh->runs) {
          run.first = first;
          first += run.second;
          run.second = 0;
        }
        fresh->positions.resize(first);
        for (uint32_t at = 0; at < snapshot->size(); ++at) {
          const auto& e = (*snapshot)[at];
          if (!e) continue;
          auto& run = fresh->runs[e->emp_dept];
          fresh->positions[run.first + run.second++] = at;
        }
      }
      members = fresh;
    }
    // The copied pointer keeps the table and its snapshot alive after the lock is released.
    table = members;
  }
  std::vector<std::shared_ptr<Emp>> groups[4];
  auto it = table->runs.find(deptId);
  if (it == table->runs.end()) return {};
  for (uint32_t i = 0; i < it->second.second; ++i) {
    const auto& emp = (*table->snapshot)[table->positions[it->second.first + i]];
    if (hidden(*emp)) continue;
    // The level is written into the shared record itself, so other holders of the snapshot see it
    // too.
    emp->emp_level = level;
    int group = 3;
    // A record with hideState goes to the last group whatever its status. Otherwise status 0 with
    // login type 3 comes first, status 1 second, other status 0 third and the rest last; inside a
    // group the snapshot's order stays.
    if (emp->permission && emp->permission->hideState()) {
      group = 3;
    } else if (emp->emp_status() == 0 && emp->loginType() == 3) {
      group = 0;
    } else if (emp->emp_status() == 1) {
      group = 1;
    } else if (emp->emp_status() == 0) {
      group = 2;
    }
    groups[group].push_back(emp);
  }
  std::vector<std::shared_ptr<Emp>> out;
  for (auto& g : groups) out.insert(out.end(), g.begin(), g.end());
  return out;
}

SearchAnswer DirectorySearch::firstRows(const std::string& text, size_t limit) {
  auto dir = session::directoryConn();
  if (!dir) return {};
  dir->getAllEmpArray();
  SearchAnswer answer = firstRowsIn(dir->allEmpArray(), text, limit);
  auto db = OrvixDAO::getDatabase();
  // One path is added per employee, empty without a database, so both lists keep matching by
  // index.
  for (const auto& emp : answer.emps) answer.deptPaths.push_back(db ? db->getParentDeptListName(emp->emp_dept) : "");
  return answer;
}

}  // namespace org
