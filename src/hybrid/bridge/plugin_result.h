// One command of a page's script (what a plug-in action reads) and one
// answer to it (what the action sends back), with the arguments of the
// script call that delivers an answer to the page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/web/script_engine.h"

namespace hybrid {

enum CommandStatus : int { kCommandStatusOk = 1, kCommandStatusError = 9 };

struct InvokedUrlCommand {
  std::string callbackId;
  std::string className;   // the plug-in's web name
  std::string methodName;  // the action
  nlohmann::json arguments = nlohmann::json::array();

  // Absent for a script null and past the end of the arguments.
  std::optional<nlohmann::json> argumentAtIndex(size_t index) const;
  // The argument as text when it is a non-empty text; absent otherwise
  // (missing, null, empty or another kind).
  std::optional<std::string> textArgument(size_t index) const;
};

class PluginResult {
 public:
  enum class Kind { None, Text, Array, Dictionary, Bytes };

  static PluginResult resultWithStatus(int status);
  static PluginResult resultWithStatusMessageAsString(int status, const std::string& message);
  static PluginResult resultWithStatusMessageAsArray(int status, nlohmann::json array);
  static PluginResult resultWithStatusMessageAsDictionary(int status, nlohmann::json dictionary);
  static PluginResult resultWithStatusMessageAsArrayBuffer(int status, const std::string& bytes);

  int status = kCommandStatusOk;
  Kind kind = Kind::None;
  nlohmann::json message;  // text, array or object; bytes as Base64 text
  bool keepCallback = false;
};

// A callback id as the bridge makes them: letters, digits and "_" only.
bool isValidCallbackId(const std::string& id);
// The arguments of the bridge script's hybrid.answer(id, status, message,
// keep, kind) that hand the result to the page's callbacks; nothing for an
// id that is not a valid callback id.
std::optional<std::vector<platform::ui::web::ScriptValue>> answerArguments(const PluginResult& result,
                                                                           const std::string& callbackId);

// The boolean and integer readings the plug-ins use for their arguments:
// a number is true when not zero; a text when it begins with "Y", "y",
// "T", "t" or a digit 1 to 9; anything else (absent too) is false.
bool booleanReading(const std::optional<nlohmann::json>& value);
// The number, or a text's leading integer; 0 otherwise.
long long integerReading(const std::optional<nlohmann::json>& value);

}  // namespace hybrid
