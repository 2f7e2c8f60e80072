// Texts for plain values, in the printf forms the portal's diagnostics use:
// "%d" for booleans and signed integers, "%u" for unsigned ones, "%f" (six
// decimals) for floating point and "%.02f" for layout values.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include <nlohmann/json.hpp>

namespace utils {

std::string stringRepresentationForBool(bool value);
std::string stringRepresentationForCppBool(bool value);
std::string stringRepresentationForInt(int32_t value);
std::string stringRepresentationForNSInteger(int32_t value);
std::string stringRepresentationForLong(int32_t value);
std::string stringRepresentationForShort(int16_t value);
std::string stringRepresentationForLongLong(int64_t value);
std::string stringRepresentationForUInt(uint32_t value);
std::string stringRepresentationForNSUInteger(uint32_t value);
std::string stringRepresentationForULong(uint32_t value);
std::string stringRepresentationForUShort(uint16_t value);
std::string stringRepresentationForULongLong(uint64_t value);
std::string stringRepresentationForChar(char value);
std::string stringRepresentationForUChar(unsigned char value);
std::string stringRepresentationForFloat(float value);
std::string stringRepresentationForDouble(double value);
std::string stringRepresentationForCGFloat(float value);
// "(null)" for a null pointer.
std::string stringRepresentationForCharPtr(const char* value);
// "0x" and lower-case hex digits; "0x0" for null.
std::string stringRepresentationForPointer(const void* value);
std::string stringRepresentationForObject(const nlohmann::json& object);
// The readable (demangled) name of the type.
std::string stringRepresentationForClass(const std::type_info& type);
std::string stringRepresentationForSelector(const std::string& selector);
// One text "%d %@ %s %f %f" of all five.
std::string arrayWithStringRepresentationsForBoolStringCharPtrAFloatADouble(
    bool flag, const std::string& string, const char* charPtr, float aFloat, double aDouble);

}  // namespace utils
