// The in-memory directory's records by a text key (a membership
// "empid_deptid", an account): one array of key and record pairs sorted by
// key, found by binary search. A hash table would spend a node, a bucket and
// the allocator's overhead on each of the directory's hundred thousand
// records; the array spends the pair alone. It answers what the directory's
// readers ask of a map: find, count, at, iteration, and [] for the few
// records a test or a fixture puts in one by one.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Emp;

namespace store {

class EmpTable {
 public:
  using value_type = std::pair<std::string, std::shared_ptr<Emp>>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  EmpTable() = default;
  // The pairs in any order; of a key given more than once, the last counts
  // (as when each is assigned through []).
  explicit EmpTable(std::vector<value_type> pairs) : entries_(std::move(pairs)) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const value_type& a, const value_type& b) { return a.first < b.first; });
    // Keep the last of each run of equal keys.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (i + 1 < entries_.size() && entries_[i + 1].first == entries_[i].first) continue;
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
    entries_.resize(kept);
    entries_.shrink_to_fit();
  }

  const_iterator find(std::string_view key) const {
    auto it = lowerBound(key);
    return it != entries_.end() && it->first == key ? it : entries_.end();
  }
  iterator find(std::string_view key) {
    auto it = entries_.begin() + (lowerBound(key) - entries_.cbegin());
    return it != entries_.end() && it->first == key ? it : entries_.end();
  }
  size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
  const std::shared_ptr<Emp>& at(std::string_view key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("EmpTable::at: no such key");
    return it->second;
  }
  std::shared_ptr<Emp>& operator[](const std::string& key) {
    auto at = entries_.begin() + (lowerBound(key) - entries_.cbegin());
    if (at == entries_.end() || at->first != key) at = entries_.insert(at, value_type{key, nullptr});
    return at->second;
  }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  const_iterator lowerBound(std::string_view key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& e, std::string_view k) { return std::string_view(e.first) < k; });
  }

  std::vector<value_type> entries_;
};

}  // namespace store
