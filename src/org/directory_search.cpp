#include "org/directory_search.h"

#include <algorithm>
#include <unordered_set>

#include "session/session_services.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/ChineseToPinyin.h"

namespace org {

namespace {

constexpr size_t kLargeDirectoryRecords = 1000;

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

size_t codePoints(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool hidden(const Emp& emp) { return emp.permission && emp.permission->isHidden(); }

// 0 exact, 1 leading, 2 inner, 3 no match.
int rankIn(const std::string& field, const std::string& text) {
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
  const size_t minimum = records > kLargeDirectoryRecords ? 2 : 1;
  if (text.empty() || codePoints(text) < minimum) return 3;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) ? 0 : 2;
}

std::shared_ptr<const DirectorySearch::Index> DirectorySearch::indexFor(
    const std::shared_ptr<const store::EmpList>& snapshot) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index_ && index_->snapshot == snapshot) return index_;
  auto index = std::make_shared<Index>();
  index->snapshot = snapshot;
  std::unordered_set<int32_t> seen;
  for (const auto& emp : *snapshot) {
    if (!emp || emp->emp_id() == 0 || !seen.insert(emp->emp_id()).second) continue;
    Entry e;
    e.emp = emp;
    const std::string& name = emp->storedName();
    auto cached = pinyin_cache_.find(name);
    if (cached == pinyin_cache_.end()) {
      util::PinyinForms forms = util::pinyinForms(name);
      cached = pinyin_cache_.emplace(name, std::make_pair(lowerAscii(forms.simple), lowerAscii(forms.all))).first;
    }
    e.initials = cached->second.first;
    e.full = cached->second.second;
    e.name = lowerAscii(emp->emp_name());
    e.account = lowerAscii(emp->empCode);
    index->entries.push_back(std::move(e));
  }
  for (uint32_t pos = 0; pos < index->entries.size(); ++pos) {
    const Entry& e = index->entries[pos];
    for (const std::string* field : {&e.initials, &e.full, &e.account}) {
      if (!field->empty()) index->letterKeys.push_back({*field, pos});
    }
    if (!e.name.empty()) index->nameKeys.push_back({e.name, pos});
  }
  auto byText = [](const Key& a, const Key& b) { return a.text < b.text || (a.text == b.text && a.pos < b.pos); };
  std::sort(index->letterKeys.begin(), index->letterKeys.end(), byText);
  std::sort(index->nameKeys.begin(), index->nameKeys.end(), byText);
  index_ = index;
  return index_;
}

SearchAnswer DirectorySearch::rank(const Index& index, const std::string& raw, size_t limit) const {
  SearchAnswer answer;
  const int type = searchType(raw, index.snapshot->size());
  if (type == 3 || limit == 0) return answer;
  const std::string text = lowerAscii(raw);
  const bool letters = type == 0;
  const std::vector<Key>& keys = letters ? index.letterKeys : index.nameKeys;
  auto bestRank = [&](const Entry& e) {
    if (!letters) return rankIn(e.name, text);
    return std::min({rankIn(e.initials, text), rankIn(e.full, text), rankIn(e.account, text)});
  };

  std::vector<uint32_t> chosen;
  std::unordered_set<uint32_t> taken;
  // Exact and leading hits lie in one run of the sorted keys: every key
  // that starts with the text.
  auto lo = std::lower_bound(keys.begin(), keys.end(), text, [](const Key& k, const std::string& t) { return k.text < t; });
  std::vector<uint32_t> exact, leading;
  for (auto it = lo; it != keys.end() && it->text.compare(0, text.size(), text) == 0; ++it) {
    (it->text.size() == text.size() ? exact : leading).push_back(it->pos);
  }
  auto takeGroup = [&](std::vector<uint32_t>& group) {
    std::sort(group.begin(), group.end());
    group.erase(std::unique(group.begin(), group.end()), group.end());
    for (uint32_t pos : group) {
      if (chosen.size() >= limit) return;
      if (taken.count(pos) || hidden(*index.entries[pos].emp)) continue;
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
      if (!marked[pos] || taken.count(pos) || hidden(*index.entries[pos].emp)) continue;
      taken.insert(pos);
      chosen.push_back(pos);
    }
  }
  // Inner hits: the walk stops once the screen is full.
  for (uint32_t pos = 0; chosen.size() < limit && pos < index.entries.size(); ++pos) {
    const Entry& e = index.entries[pos];
    if (taken.count(pos) || hidden(*e.emp) || bestRank(e) != 2) continue;
    chosen.push_back(pos);
  }
  for (uint32_t pos : chosen) answer.emps.push_back(index.entries[pos].emp);
  return answer;
}

SearchAnswer DirectorySearch::firstRowsIn(const std::shared_ptr<const store::EmpList>& snapshot,
                                          const std::string& text, size_t limit) {
  if (!snapshot) return {};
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
    const Entry& e = index->entries[pos];
    if (hidden(*e.emp)) continue;
    int r = type == 0 ? std::min({rankIn(e.initials, t), rankIn(e.full, t), rankIn(e.account, t)}) : rankIn(e.name, t);
    if (r < 3) rated.emplace_back(r, pos);
  }
  std::sort(rated.begin(), rated.end());
  for (const auto& [r, pos] : rated) answer.emps.push_back(index->entries[pos].emp);
  return answer;
}

std::vector<std::shared_ptr<Emp>> deptMembers(const std::shared_ptr<const store::EmpList>& snapshot, int32_t deptId,
                                              int32_t level) {
  using Members = std::unordered_map<int32_t, std::vector<std::shared_ptr<Emp>>>;
  static std::mutex mutex;
  static std::shared_ptr<const store::EmpList> indexed;
  static std::shared_ptr<const Members> members;
  std::shared_ptr<const Members> table;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (indexed != snapshot) {
      auto fresh = std::make_shared<Members>();
      if (snapshot) {
        for (const auto& e : *snapshot) {
          if (e) (*fresh)[e->emp_dept].push_back(e);
        }
      }
      indexed = snapshot;
      members = fresh;
    }
    table = members;
  }
  std::vector<std::shared_ptr<Emp>> groups[4];
  auto it = table->find(deptId);
  if (it == table->end()) return {};
  for (const auto& emp : it->second) {
    if (hidden(*emp)) continue;
    emp->emp_level = level;
    int group = 3;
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
  for (const auto& emp : answer.emps) answer.deptPaths.push_back(db ? db->getParentDeptListName(emp->emp_dept) : "");
  return answer;
}

}  // namespace org
