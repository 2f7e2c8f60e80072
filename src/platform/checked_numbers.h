// Numbers and JSON from outside (a server's answer, a page, a stored file).
// A double converts to an integer type only when it is a number inside that
// type's range (a cast of NaN, 1e300 or 9.3e18 to int64_t is undefined
// behaviour); JSON that holds outside text is written with its ill-formed
// UTF-8 replaced instead of throwing.
#pragma once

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
