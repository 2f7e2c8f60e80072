/*
 * Reads an answer's message and status into a ServerResult, accepting several JSON types for both;
 * input that is no object becomes a network error with its own status.
 */
#include "NetWorks/server_result.h"

#include <climits>

#include "Utils/string_helpers.h"
#include "platform/checked_numbers.h"

ServerResult::ServerResult(const std::optional<nlohmann::json>& dictionary) {
  if (!dictionary || !dictionary->is_object()) {
    msg = "网络错误";
    status = kServerStatusNoDictionary;
    return;
  }
  dic = *dictionary;
  auto m = dictionary->find("msg");
  if (m != dictionary->end()) {
    // A msg that isn't text is kept as its JSON text, so 5 becomes "5".
    msg = m->is_string() ? m->get<std::string>() : platform::dumpReplacing(*m);
  }
  auto s = dictionary->find("status");
  if (s != dictionary->end()) {
    if (s->is_number_integer()) {
      const int64_t v = s->get<int64_t>();
      status = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    } else if (s->is_number()) {
      const double d = s->get<double>();
      // The limits are tested before the cast, which is undefined outside the 32-bit range: 3e9
      // gives INT32_MAX, 2.7 gives 2. d == d is false only for NaN.
      status = d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : d == d ? static_cast<int32_t>(d) : 0;
    } else if (s->is_string()) {
      // Clamped like a number: a refusal written as a text beyond 32 bits
      // ("4294967296") must not wrap round to 0, a success.
      const int64_t v = utils::longLongValue(s->get<std::string>());
      status = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    } else if (s->is_boolean()) {
      status = s->get<bool>() ? 1 : 0;
    }
  }
}
