// The in-memory directory's records by a text key (a membership
// "empid_deptid", an account): one array of key and record pairs sorted by
// key, found by binary search. A hash table would spend a node, a bucket and
// the allocator's overhead on each of the directory's hundred thousand
// records; the array spends the pair alone. It answers what the directory's
// readers ask of a map: find, count, at, iteration, and [] for the few
// records a test or a fixture puts in one by one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Emp;

namespace store {

// A table key in sixteen bytes: up to fifteen held in place (every
// membership key "empid_deptid" and nearly every account), a longer one on
// the heap. A string would take thirty-two in each of the directory's
// pairs.
class TableKey {
 public:
  TableKey() { bytes_[kLengthAt] = 0; }
  TableKey(std::string_view text) { set(text); }                   // NOLINT(google-explicit-constructor)
  TableKey(const std::string& text) { set(text); }                 // NOLINT(google-explicit-constructor)
  TableKey(const char* text) { set(text ? text : ""); }            // NOLINT(google-explicit-constructor)
  TableKey(const TableKey& other) { set(other.view()); }
  TableKey(TableKey&& other) noexcept { take(other); }
  TableKey& operator=(const TableKey& other) {
    if (this != &other) {
      release();
      set(other.view());
    }
    return *this;
  }
  TableKey& operator=(TableKey&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~TableKey() { release(); }

  std::string_view view() const {
    if (onHeap()) return {heapText(), heapSize()};
    return {bytes_, static_cast<unsigned char>(bytes_[kLengthAt])};
  }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  std::string str() const { return std::string(view()); }

  friend bool operator==(const TableKey& a, const TableKey& b) { return a.view() == b.view(); }
  friend bool operator==(const TableKey& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TableKey& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }
  friend bool operator==(const TableKey& a, const std::string& b) { return a.view() == b; }
  friend bool operator<(const TableKey& a, const TableKey& b) { return a.view() < b.view(); }
  friend std::ostream& operator<<(std::ostream& out, const TableKey& key) { return out << key.view(); }

 private:
  static constexpr size_t kInline = 15;
  static constexpr size_t kLengthAt = 15;
  static constexpr unsigned char kOnHeap = 0xFF;

  bool onHeap() const { return static_cast<unsigned char>(bytes_[kLengthAt]) == kOnHeap; }
  const char* heapText() const {
    const char* text = nullptr;
    std::memcpy(&text, bytes_, sizeof text);
    return text;
  }
  size_t heapSize() const {
    uint32_t size = 0;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return size;
  }
  void set(std::string_view text) {
    if (text.size() <= kInline) {
      std::memcpy(bytes_, text.data(), text.size());
      bytes_[kLengthAt] = static_cast<char>(text.size());
      return;
    }
    if (text.size() > UINT32_MAX) throw std::length_error("TableKey: key too long");
    char* copy = new char[text.size()];
    std::memcpy(copy, text.data(), text.size());
    const auto size = static_cast<uint32_t>(text.size());
    std::memcpy(bytes_, &copy, sizeof copy);
    std::memcpy(bytes_ + sizeof copy, &size, sizeof size);
    bytes_[kLengthAt] = static_cast<char>(kOnHeap);
  }
  void take(TableKey& other) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kLengthAt] = 0;
  }
  void release() {
    if (onHeap()) delete[] heapText();
    bytes_[kLengthAt] = 0;
  }

  alignas(8) char bytes_[16];
};

class EmpTable {
 public:
  using value_type = std::pair<TableKey, std::shared_ptr<Emp>>;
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
                            [](const value_type& e, std::string_view k) { return e.first.view() < k; });
  }

  std::vector<value_type> entries_;
};

}  // namespace store
