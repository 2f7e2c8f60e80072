// Numbers and JSON from outside (a server's answer, a page, a stored file).
// A double converts to an integer type only when it is a number inside that
// type's range (a cast of NaN, 1e300 or 9.3e18 to int64_t is undefined
// behaviour); JSON that holds outside text is written with its ill-formed
// UTF-8 replaced instead of throwing.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace platform {

// The integer part of d (truncated toward zero, as a cast would give) when
// it fits Int; nothing for NaN, an infinity or a number out of Int's range.
template <class Int>
std::optional<Int> checkedInteger(double d) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  if (!std::isfinite(d)) return std::nullopt;
  const double whole = std::trunc(d);
  // 2^digits is exact in a double; the range is [-2^digits, 2^digits) for a
  // signed type and [0, 2^digits) for an unsigned one.
  const double bound = std::ldexp(1.0, std::numeric_limits<Int>::digits);
  const double lower = std::is_signed_v<Int> ? -bound : 0.0;
  if (whole < lower || whole >= bound) return std::nullopt;
  return static_cast<Int>(whole);
}

template <class Int>
Int checkedInteger(double d, Int fallback) {
  return checkedInteger<Int>(d).value_or(fallback);
}

// The number a text holds as a whole (leading and trailing blanks allowed),
// or nothing.
inline std::optional<double> numberInText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double d = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return d;
}

namespace detail {
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The integer that the digits at the start of text spell (after an optional
// sign), with the number of characters read; nothing when no digit stands
// there or the value is out of Int's range.
template <class Int>
std::optional<Int> integerAtStart(std::string_view text, int base, size_t& used) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Read as the widest type of the same signedness, then narrowed: "-0" and
  // the lowest signed value read as any other number.
  using Wide = std::conditional_t<std::is_signed_v<Int>, long long, unsigned long long>;
  unsigned long long magnitude = 0;
  const char* first = text.data() + at;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), magnitude, base);
  if (end == first) return std::nullopt;  // no digit
  used = static_cast<size_t>(end - text.data());
  if (ec != std::errc()) return std::nullopt;  // more digits than any type holds
  if (!negative) {
    if (!std::in_range<Wide>(magnitude)) return std::nullopt;
    const auto v = static_cast<Wide>(magnitude);
    if (!std::in_range<Int>(v)) return std::nullopt;
    return static_cast<Int>(v);
  }
  if constexpr (std::is_signed_v<Int>) {
    constexpr auto lowestMagnitude = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
    if (magnitude > lowestMagnitude) return std::nullopt;
    const long long v = magnitude == lowestMagnitude ? std::numeric_limits<long long>::min()
                                                     : -static_cast<long long>(magnitude);
    if (!std::in_range<Int>(v)) return std::nullopt;
    return static_cast<Int>(v);
  } else {
    if (magnitude != 0) return std::nullopt;  // a negative number is no unsigned one
    return Int{0};
  }
}
}  // namespace detail

namespace detail {
template <class Int>
std::optional<Int> wholeIntegerInText(std::string_view text, int base) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  size_t used = 0;
  const std::optional<Int> v = integerAtStart<Int>(text, base, used);
  if (!v || used != text.size()) return std::nullopt;
  return v;
}
}  // namespace detail

// The whole decimal integer a text holds: blanks around it and a sign
// allowed, nothing else; nothing when it is out of Int's range. Exact for
// every value of Int (unlike a reading through a double).
template <class Int>
std::optional<Int> integerInText(std::string_view text) {
  return detail::wholeIntegerInText<Int>(text, 10);
}

// The same for hexadecimal digits ("1f", "FF"; no "0x").
template <class Int>
std::optional<Int> hexIntegerInText(std::string_view text) {
  return detail::wholeIntegerInText<Int>(text, 16);
}

template <class Int>
Int integerInText(std::string_view text, Int fallback) {
  return integerInText<Int>(text).value_or(fallback);
}

// The integer at the start of a text, as atoi reads it (leading blanks, a
// sign, then the digits; whatever follows is ignored), but nothing when no
// digit stands there or the value is out of Int's range, where atoi's
// result is undefined.
template <class Int>
std::optional<Int> leadingInteger(std::string_view text) {
  while (!text.empty() && detail::isBlank(text.front())) text.remove_prefix(1);
  size_t used = 0;
  return detail::integerAtStart<Int>(text, 10, used);
}

template <class Int>
Int leadingInteger(std::string_view text, Int fallback) {
  return leadingInteger<Int>(text).value_or(fallback);
}

// The same, but a number past Int's range reads as the nearest bound, as
// strtoll does ("99999999999999999999" as the largest Int): for a limit or
// a level, where a huge one means "the most". `fallback` when no digit
// stands there.
template <class Int>
Int clampedLeadingInteger(std::string_view text, Int fallback) {
  while (!text.empty() && detail::isBlank(text.front())) text.remove_prefix(1);
  size_t used = 0;
  if (const std::optional<Int> v = detail::integerAtStart<Int>(text, 10, used)) return *v;
  if (used == 0) return fallback;
  return text.front() == '-' ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

// The decimal number at the start of a text, as strtod reads it (leading
// blanks, a sign, digits with a point and an exponent; what follows is
// ignored); nothing when no number stands there or it is out of a double's
// range. "nan", "inf" and hexadecimal forms are not numbers here.
inline std::optional<double> leadingNumber(std::string_view text) {
  while (!text.empty() && detail::isBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
    return std::nullopt;
  }
  double d = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::general);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return negative ? -d : d;
}

inline double leadingNumber(std::string_view text, double fallback) { return leadingNumber(text).value_or(fallback); }

// A JSON number or numeric text as Int: an integer number when it fits, a
// float or a text by checkedInteger. Nothing for other values, NaN or a
// number out of range.
template <class Int>
std::optional<Int> jsonInteger(const nlohmann::json& v) {
  // Checked first: an unsigned number is also is_number_integer().
  if (v.is_number_unsigned()) {
    const auto n = v.get<uint64_t>();
    if (!std::in_range<Int>(n)) return std::nullopt;
    return static_cast<Int>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<int64_t>();
    if (!std::in_range<Int>(n)) return std::nullopt;
    return static_cast<Int>(n);
  }
  if (v.is_number_float()) return checkedInteger<Int>(v.get<double>());
  if (v.is_string()) {
    const auto d = numberInText(v.get_ref<const std::string&>());
    if (d) return checkedInteger<Int>(*d);
  }
  return std::nullopt;
}

template <class Int>
Int jsonInteger(const nlohmann::json& v, Int fallback) {
  return jsonInteger<Int>(v).value_or(fallback);
}

// The JSON text of a value that may hold outside text: ill-formed UTF-8 is
// written as U+FFFD instead of throwing.
inline std::string dumpReplacing(const nlohmann::json& v, int indent = -1, char indentChar = ' ') {
  return v.dump(indent, indentChar, false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
