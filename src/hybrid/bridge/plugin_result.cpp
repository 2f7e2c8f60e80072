/*
 * Builds and reads the data that passes between a page's script and a plug-in action. An action
 * takes its input through the command's argument readers and the boolean and integer readings,
 * then makes a result with one of the factory methods. answerArguments turns that result into
 * script values, relying on the factories to keep kind and message in step.
 */
#include "hybrid/bridge/plugin_result.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdlib>

#include "util/utf8.h"
#include "platform/checked_numbers.h"

namespace hybrid {

std::optional<nlohmann::json> InvokedUrlCommand::argumentAtIndex(size_t index) const {
  // A script null counts as absent, so callers treat it like a missing argument. The array check
  // comes first because the field can hold another kind of JSON value.
  if (!arguments.is_array() || index >= arguments.size() || arguments[index].is_null()) return std::nullopt;
  return arguments[index];
}

std::optional<std::string> InvokedUrlCommand::textArgument(size_t index) const {
  auto v = argumentAtIndex(index);
  if (!v || !v->is_string() || v->get<std::string>().empty()) return std::nullopt;
  return v->get<std::string>();
}

PluginResult PluginResult::resultWithStatus(int status) {
  PluginResult r;
  r.status = status;
  return r;
}

PluginResult PluginResult::resultWithStatusMessageAsString(int status, const std::string& message) {
  PluginResult r = resultWithStatus(status);
  r.kind = Kind::Text;
  r.message = message;
  return r;
}

PluginResult PluginResult::resultWithStatusMessageAsArray(int status, nlohmann::json array) {
  PluginResult r = resultWithStatus(status);
  r.kind = Kind::Array;
  // Another kind of value becomes an empty array, so the message matches the kind whatever the
  // caller passes.
  r.message = array.is_array() ? std::move(array) : nlohmann::json::array();
  return r;
}

PluginResult PluginResult::resultWithStatusMessageAsDictionary(int status, nlohmann::json dictionary) {
  PluginResult r = resultWithStatus(status);
  r.kind = Kind::Dictionary;
  r.message = dictionary.is_object() ? std::move(dictionary) : nlohmann::json::object();
  return r;
}

PluginResult PluginResult::resultWithStatusMessageAsArrayBuffer(int status, const std::string& bytes) {
  PluginResult r = resultWithStatus(status);
  r.kind = Kind::Bytes;
  // Base64 writes four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3)
  // = 8 characters, and no bytes give none. The encoder also writes a closing zero, which falls on
  // the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  r.message = out;
  return r;
}

bool isValidCallbackId(const std::string& id) {
  if (id.empty() || id.size() > 128) return false;
  // Read as unsigned because isalnum is undefined for the negative values a plain char can hold.
  for (unsigned char c : id) {
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

std::optional<std::vector<platform::ui::web::ScriptValue>> answerArguments(const PluginResult& result,
                                                                           const std::string& callbackId) {
  using platform::ui::web::ScriptValue;
  if (!isValidCallbackId(callbackId)) return std::nullopt;
  std::vector<ScriptValue> args;
  args.reserve(5);
  args.push_back(ScriptValue::of(callbackId));
  args.push_back(ScriptValue::of(static_cast<double>(result.status)));
  if (result.kind == PluginResult::Kind::None || result.message.is_null()) {
    args.push_back(ScriptValue::null());
  } else if (result.message.is_string() && util::isValidUtf8(result.message.get_ref<const std::string&>())) {
    args.push_back(ScriptValue::of(result.message.get<std::string>()));  // as it stands
  } else {
    // Invalid UTF-8 is replaced: a broken text must not fail the answer.
    args.push_back(ScriptValue::json(result.message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  }
  args.push_back(ScriptValue::of(result.keepCallback));
  // The message of a bytes result is already Base64 text, so this mark is what tells it from an
  // ordinary text.
  args.push_back(result.kind == PluginResult::Kind::Bytes ? ScriptValue::of("bytes") : ScriptValue::null());
  return args;
}

bool booleanReading(const std::optional<nlohmann::json>& value) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (!value->is_string()) return false;
  const std::string s = value->get<std::string>();
  if (s.empty()) return false;
  const char c = s[0];
  // Only the first character counts: "yes" and "10" are true, while "0", "-1" and " 1" are false.
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

long long integerReading(const std::optional<nlohmann::json>& value) {
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number()) return platform::jsonInteger<long long>(*value, 0);
  if (!value->is_string()) return 0;
  return platform::leadingInteger<long long>(value->get<std::string>(), 0LL);
}

}  // namespace hybrid
