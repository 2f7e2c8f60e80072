// The typed form of a decoded text, as the barcode widget's result parser
// gives it: a link, a mail address, a phone number, a message, a place, a
// network or plain text. Scanners keep it beside the text they hand on as
// read.
#pragma once

#include <string>

namespace hybrid {

enum class ParsedResultType { Text, URI, EmailAddress, Tel, SMS, Geo, WiFi };

struct ParsedResult {
  ParsedResultType type = ParsedResultType::Text;
  // The text as decoded.
  std::string text;
  // What the result shows: the link, the address or number without its
  // scheme, or the text.
  std::string displayResult;
};

ParsedResult parseResult(const std::string& text);

}  // namespace hybrid
