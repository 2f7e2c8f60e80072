// Array, dictionary and queue conveniences of the portal screens: safe
// reads, a first-in first-out queue over a sequence, an unbiased in-place
// shuffle drawn from the cryptographic generator, and the floor sorter of
// the meeting-room screens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace utils {

// A uniformly random 32-bit value from the cryptographic generator.
uint32_t secureRandom32();

template <typename T>
std::optional<T> firstObject(const std::vector<T>& array) {
  if (array.empty()) return std::nullopt;
  return array.front();
}

template <typename T, typename Predicate>
std::optional<T> objectUsingPredicate(const std::vector<T>& array, Predicate predicate) {
  for (const T& element : array) {
    if (predicate(element)) return element;
  }
  return std::nullopt;
}

template <typename T>
bool isEmpty(const std::vector<T>& array) {
  return array.empty();
}
template <typename K, typename V>
bool isEmpty(const std::map<K, V>& dictionary) {
  return dictionary.empty();
}

template <typename T>
std::optional<T> safeObjectAtIndex(const std::vector<T>& array, size_t index) {
  if (index >= array.size()) return std::nullopt;
  return array[index];
}

template <typename K, typename V>
bool containsObjectForKey(const std::map<K, V>& dictionary, const K& key) {
  return dictionary.count(key) != 0;
}
bool containsObjectForKey(const nlohmann::json& dictionary, const std::string& key);

// The text an element shows of itself: a string as it is, a number in
// decimal, null as "<null>", arrays and objects as JSON.
std::string descriptionOf(const nlohmann::json& value);
// "[a, b, c]"; "[]" for none.
std::string descValues(const std::vector<std::string>& descriptions);
std::string descValues(const nlohmann::json& array);

// Fisher-Yates from the end; each draw is rejected and drawn again while it
// falls outside the range, so every order is equally likely.
template <typename T>
void shuffle(std::vector<T>& array) {
  size_t i = array.size();
  if (i < 2) return;
  while (i > 1) {
    uint64_t m = 2;
    while (m < i) m <<= 1;
    uint64_t r;
    do {
      r = secureRandom32() % m;
    } while (r >= i);
    --i;
    std::swap(array[i], array[static_cast<size_t>(r)]);
  }
}

// The sequence as a queue: enqueue at the tail, dequeue from the head.
template <typename Sequence>
void enqueue(Sequence& queue, typename Sequence::value_type object) {
  queue.push_back(std::move(object));
}
template <typename Sequence>
std::optional<typename Sequence::value_type> dequeue(Sequence& queue) {
  if (queue.empty()) return std::nullopt;
  typename Sequence::value_type head = std::move(queue.front());
  queue.erase(queue.begin());
  return head;
}

}  // namespace utils

// Sorts floor names by their leading integer ("a" counts as 0) and joins
// them, each followed by a comma: "10", "9", "2" give "2,9,10,".
class SortFunc {
 public:
  std::string getStringBySorting(const std::vector<std::string>& strings) const;
};
