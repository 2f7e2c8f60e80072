// Network byte order for the packed wire records. Every multi-byte number on
// the wire is big-endian; a 64-bit number is its two 32-bit halves, the more
// significant first, which is the plain big-endian form.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <type_traits>

namespace engine {

enum class Order { ToHost, ToNetwork };

template <class T>
constexpr T swapBytes(T v) {
  static_assert(std::is_integral_v<T>);
  if constexpr (std::endian::native == std::endian::big || sizeof(T) == 1) {
    return v;
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(v)));
  } else if constexpr (sizeof(T) == 4) {
    return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(v)));
  } else {
    return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(v)));
  }
}

// The host-order value of a count field, read before converting it when
// sending and after converting it when receiving.
template <class T>
constexpr T hostValue(T field, Order order) {
  return order == Order::ToHost ? swapBytes(field) : field;
}

// Big-endian loads and stores on raw bytes (one unaligned access and a
// byte swap each).
inline uint16_t loadBe16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return swapBytes(v);
}
inline uint32_t loadBe32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return swapBytes(v);
}
inline void storeBe16(uint8_t* p, uint16_t v) {
  v = swapBytes(v);
  std::memcpy(p, &v, sizeof v);
}
inline void storeBe32(uint8_t* p, uint32_t v) {
  v = swapBytes(v);
  std::memcpy(p, &v, sizeof v);
}

}  // namespace engine

// Converts one packed field in place (packed fields cannot bind to references).
#define ENGINE_SWAP(field) ((field) = ::engine::swapBytes(field))

namespace engine {

// True when `count` elements of `element_bytes` starting at `offset` lie
// inside a record that holds `capacity` of them and inside the `available`
// bytes that arrived (an empty list fits whatever arrived).
inline bool fits(size_t count, size_t capacity, size_t offset, size_t element_bytes, size_t available) {
  return count <= capacity && (count == 0 || offset + count * element_bytes <= available);
}

}  // namespace engine

// Declares the pair of converters of one wire record: toHost (after receipt;
// `available` is how many bytes of it arrived) and toNetwork (before
// sending). Both return false when a count in the record is larger than the
// record holds or than what arrived; nothing past the count is touched.
#define ENGINE_CONVERTERS(Type)                                                   \
  bool convertBody(Type& record, ::engine::Order order, size_t available);       \
  inline bool toHost(Type& record, size_t available = sizeof(Type)) {            \
    return convertBody(record, ::engine::Order::ToHost, available);              \
  }                                                                               \
  inline bool toNetwork(Type& record) {                                           \
    return convertBody(record, ::engine::Order::ToNetwork, sizeof(Type));        \
  }
