// The portal's static helpers: reading values out of parsed JSON answers
// without tripping over missing or mistyped fields, and a few text, number
// and time tests and formats the portal screens share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class QZUtils {
 public:
  // The value under a key of an object (nullptr when missing or when the
  // value is no object): the "nothing" the readers below accept.
  static const nlohmann::json* member(const nlohmann::json& object, const std::string& key);

  // Nothing gives ""; a string itself; null gives nothing; an array or an
  // object its JSON text; a number its decimal text (a boolean "1"/"0").
  static std::optional<std::string> stringFromObject(const nlohmann::json* value);
  // An object itself, or a text that parses as JSON to an object.
  static std::optional<nlohmann::json> dictionaryFromObject(const nlohmann::json* value);
  // An array itself, or a text that parses as JSON to an array.
  static std::optional<nlohmann::json> arrayFromObject(const nlohmann::json* value);
  // A number itself (a boolean as 1/0); a text its double value (0 when it
  // is no number); anything else nothing.
  static std::optional<double> numberFromObject(const nlohmann::json* value);
  static std::optional<double> doubleNumberFromObject(const nlohmann::json* value) { return numberFromObject(value); }

  // Tests.
  static bool isAValidChinaMobileNumber(const std::string& text);
  static bool isValidateEmail(const std::string& text);
  static bool stringIsNumber(const std::string& text);
  static bool isValidateDocument(const std::string& name);
  static bool hasPrefixWithWhiteSpaeOrPageHtml(const std::string& text);

  // Texts.
  static std::string stringFromIntPrice(int32_t hundredths);
  static std::string stringFromIntPoint(int32_t hundredths);
  // Nothing and "(null)" give ""; anything else its text.
  static std::string safeFormatString(const nlohmann::json* value);
  static std::string stringFromTel(const nlohmann::json* value);
  static std::optional<std::string> numberStringWithString(const std::optional<std::string>& text);
  static std::string stringToNumberString(const std::string& text);
  static std::string removePrefixWhiteSpaeAndPageTag(const std::string& text);

  // Times: seconds since 1970.
  static std::string remainingTimeWithNewTimeEndTime(double now, double end);
  static float progressFromBeginTimeEndTimeCurrentTime(float begin, float end, float current);
};
