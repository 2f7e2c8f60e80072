/*
 * Formats single values as text without keeping any state. Integers, floating point numbers and
 * pointers go through printed, which measures before it writes; the other functions build their
 * strings directly or pass the value on. The last function joins several of these forms into one
 * line.
 */
#include "Utils/string_representations.h"

#include <cxxabi.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Utils/collection_helpers.h"

namespace utils {
namespace {

// Runs snprintf twice, first to learn the length and then to write. The format must match the
// argument types, since a mismatch is undefined behaviour. An error and an empty result both give
// an empty string.
template <typename... Args>
std::string printed(const char* format, Args... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  // The extra byte is for the terminator that snprintf writes, and the resize below removes it: 42
  // needs 2 characters and a buffer of 3.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

std::string stringRepresentationForBool(bool value) { return value ? "1" : "0"; }
std::string stringRepresentationForCppBool(bool value) { return value ? "1" : "0"; }
std::string stringRepresentationForInt(int32_t value) { return printed("%" PRId32, value); }
std::string stringRepresentationForNSInteger(int32_t value) { return printed("%" PRId32, value); }
std::string stringRepresentationForLong(int32_t value) { return printed("%" PRId32, value); }
std::string stringRepresentationForShort(int16_t value) { return printed("%hi", value); }
std::string stringRepresentationForLongLong(int64_t value) { return printed("%" PRId64, value); }
std::string stringRepresentationForUInt(uint32_t value) { return printed("%" PRIu32, value); }
std::string stringRepresentationForNSUInteger(uint32_t value) { return printed("%" PRIu32, value); }
std::string stringRepresentationForULong(uint32_t value) { return printed("%" PRIu32, value); }
std::string stringRepresentationForUShort(uint16_t value) { return printed("%hu", value); }
std::string stringRepresentationForULongLong(uint64_t value) { return printed("%" PRIu64, value); }
// The character itself, not its number: 'A' gives "A", and a zero char gives a string of length 1.
std::string stringRepresentationForChar(char value) { return std::string(1, value); }
std::string stringRepresentationForUChar(unsigned char value) {
  return std::string(1, static_cast<char>(value));
}
std::string stringRepresentationForFloat(float value) {
  return printed("%f", static_cast<double>(value));
}
std::string stringRepresentationForDouble(double value) { return printed("%f", value); }
// Two decimals, so 1.5 gives "1.50" where stringRepresentationForFloat gives "1.500000".
std::string stringRepresentationForCGFloat(float value) {
  return printed("%.02f", static_cast<double>(value));
}

std::string stringRepresentationForCharPtr(const char* value) {
  // Constructing std::string from a null pointer is undefined, so null is handled first.
  return value ? std::string(value) : std::string("(null)");
}

std::string stringRepresentationForPointer(const void* value) {
  return printed("0x%" PRIxPTR, reinterpret_cast<uintptr_t>(value));
}

std::string stringRepresentationForObject(const nlohmann::json& object) {
  return descriptionOf(object);
}

std::string stringRepresentationForClass(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc buffer that the caller owns, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  // If demangling fails, the raw name from type_info is used.
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string stringRepresentationForSelector(const std::string& selector) { return selector; }

// For true, "a", a null pointer, 1.5 and 2 the result is "1 a (null) 1.500000 2.000000".
std::string arrayWithStringRepresentationsForBoolStringCharPtrAFloatADouble(
    bool flag, const std::string& string, const char* charPtr, float aFloat, double aDouble) {
  return stringRepresentationForBool(flag) + " " + string + " " +
         stringRepresentationForCharPtr(charPtr) + " " + stringRepresentationForFloat(aFloat) + " " +
         stringRepresentationForDouble(aDouble);
}

}  // namespace utils
