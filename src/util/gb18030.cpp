/*
 * Converts UTF-8 to GB 18030 by way of UTF-16, with an ICU converter that each thread opens once
 * and reuses.
 */
#include "util/gb18030.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

namespace util {
namespace {

struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

UConverter* threadConverter() {
  // Runs on the thread's first call only: a failed open is kept as null, and toGb18030 then
  // returns an empty string on that thread.
  thread_local std::unique_ptr<UConverter, ConverterDeleter> converter = [] {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open("GB18030", &status);
    return std::unique_ptr<UConverter, ConverterDeleter>(U_SUCCESS(status) ? c : nullptr);
  }();
  return converter.get();
}

}  // namespace

std::string toGb18030(std::string_view utf8) {
  UConverter* converter = threadConverter();
  if (converter == nullptr || utf8.empty()) return {};
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // GB 18030 needs at most four bytes per UTF-16 unit.
  std::string out(static_cast<size_t>(text.length()) * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(converter);
  const int32_t n = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                    text.getBuffer(), text.length(), &status);
  if (U_FAILURE(status)) return {};
  // Cuts the spare zero bytes: "A中" is 2 units, so 12 bytes are reserved, and 3 remain (1 + 2).
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace util
