// Reader of ".strings" tables: lines of "key" = "value"; with // and /* */
// comments and the escapes \" \\ \n \t \r \0 \uXXXX \UXXXX.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// Answers the table, or nothing when the text is not a valid table (the
// error, with its line number, goes to *error).
std::optional<std::map<std::string, std::string>> parseStringsFile(const std::string& text,
                                                                   std::string* error = nullptr);

}  // namespace platform
