// A cached row's values (a JSON object) with a count of the writes made to
// them. Whatever a screen derives from a row is kept against that count and
// worked out again once it has moved, so a long list can be regrouped
// without reading every row's values again.
//
// Reading goes through the const JSON. Every road that can change the
// values counts as a write: assigning them, the non-const subscript (which
// adds a missing key, as JSON's own does) and edit(), which hands out the
// JSON itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace networks {

class RowValues {
 public:
  RowValues() = default;
  explicit RowValues(nlohmann::json json) : json_(std::move(json)) {}
  RowValues(const RowValues&) = default;
  RowValues(RowValues&&) noexcept = default;
  // Taking another row's values moves past both counts: what was derived
  // from either row at an earlier count never matches again.
  RowValues& operator=(const RowValues& other) {
    json_ = other.json_;
    revision_ = std::max(revision_, other.revision_) + 1;
    return *this;
  }
  RowValues& operator=(RowValues&& other) noexcept {
    json_ = std::move(other.json_);
    revision_ = std::max(revision_, other.revision_) + 1;
    return *this;
  }
  RowValues& operator=(nlohmann::json json) {
    json_ = std::move(json);
    ++revision_;
    return *this;
  }

  RowValues& operator=(nlohmann::json::initializer_list_t init) { return *this = nlohmann::json(init); }

  const nlohmann::json& json() const { return json_; }
  operator const nlohmann::json&() const { return json_; }
  // The values to change in place; counted as a write.
  nlohmann::json& edit() {
    ++revision_;
    return json_;
  }
  nlohmann::json& operator[](const std::string& key) { return edit()[key]; }
  // A missing key reads as null (JSON's const subscript would not allow it).
  const nlohmann::json& operator[](std::string_view key) const {
    const auto it = json_.find(key);
    return it == json_.end() ? null() : *it;
  }

  nlohmann::json::const_iterator find(std::string_view key) const { return json_.find(key); }
  nlohmann::json::const_iterator begin() const { return json_.cbegin(); }
  nlohmann::json::const_iterator end() const { return json_.cend(); }
  bool contains(std::string_view key) const { return json_.contains(key); }
  size_t size() const { return json_.size(); }
  bool empty() const { return json_.empty(); }
  bool is_object() const { return json_.is_object(); }
  auto items() const { return json_.items(); }
  template <class T>
  T value(std::string_view key, const T& fallback) const {
    return json_.value(key, fallback);
  }
  std::string dump(int indent = -1) const { return json_.dump(indent); }

  // Moves on every write; what was derived at another count is out of date.
  uint64_t revision() const { return revision_; }

 private:
  static const nlohmann::json& null() {
    static const nlohmann::json none;
    return none;
  }

  uint64_t revision_ = 0;
  nlohmann::json json_ = nlohmann::json::object();
};

// A row's values as JSON are its object (without this, JSON would take
// them for an array, as they can be walked).
inline void to_json(nlohmann::json& j, const RowValues& values) { j = values.json(); }

}  // namespace networks
