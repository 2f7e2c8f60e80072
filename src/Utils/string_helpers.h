// Small value operations on texts that the portal screens and the request
// code share: tests, trimming, truncation, numbers read from text,
// percent-encoding, query strings and HTML entities. Lengths count UTF-16
// code units, as the screens measure them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace utils {

// Tests and searching.
bool isEmpty(const std::string& s);
bool isNotEmpty(const std::string& s);
bool isNilOrEmpty(const std::optional<std::string>& s);
bool isWhitespaceAndNewlines(const std::string& s);
// Line breaks count as content here.
bool isEmptyOrWhitespace(const std::string& s);
bool isLongerThan(const std::string& s, size_t count);
// Case-insensitive, like every containsString of the portal.
bool containsString(const std::string& s, const std::string& needle);
// options: 1 ignore case, 2 literal (any other bit is ignored).
bool containsStringOptions(const std::string& s, const std::string& needle, unsigned options);
bool hasSubStringIsCaseInsensitive(const std::string& s, const std::optional<std::string>& needle,
                                   bool caseInsensitive);
// Nothing sorts last: 0 same, 1 descending, -1 ascending.
int compareTo(const std::optional<std::string>& a, const std::optional<std::string>& b);
bool isValidEMail(const std::string& s);

// Trimming, replacing and splitting.
std::optional<std::string> trim(const std::optional<std::string>& s);
std::string trimWhiteSpace(const std::string& s);
std::string stringByReplacingStringWithString(const std::string& s, const std::string& from,
                                              const std::string& to);
std::vector<std::string> stringDate(const std::string& s);
// direction 0 cut at the start, 1 in the middle, 2 (default) at the end.
std::string stringByTruncatingToLength(const std::string& s, size_t length, int direction = 2,
                                       const std::string& ellipsis = "...");

// Numbers from text.
int64_t longLongValue(const std::string& s);
int32_t longValue(const std::string& s);
uint64_t unsignedLongLongValue(const std::string& s);
// A text read as a yes or no: after leading white space, an optional sign
// and leading zeros, "Y", "y", "T", "t" or a digit 1-9 means yes; anything
// else (an empty text, "0", "no", "false") means no.
bool boolValue(const std::string& s);
int digitValue(char16_t unit);

// Identifiers and digests.
std::string createUuid();
std::string md5(const std::string& s);

// Percent-encoding; escapes carry UTF-8 bytes with upper-case hex digits.
std::string URLEncodedString(const std::string& s);
std::string urlEncoded(const std::string& s);
std::string urlencode(const std::string& s);
// Every byte but ASCII letters, digits, "-", ".", "_" and "~" escaped: the
// form of request parameters and login cookie values.
std::string percentEncodeUnreserved(const std::string& s);
// Every byte but ASCII letters, digits and the characters of allowed escaped.
std::string percentEncodeExcept(const std::string& s, std::string_view allowed);
std::optional<std::string> URLDecodedString(const std::string& s);
std::optional<std::string> urlDecoded(const std::string& s);
std::optional<std::string> urldecode(const std::string& s);

// Query strings and URLs. Pairs keep the order given.
using QueryPairs = std::vector<std::pair<std::string, std::string>>;
// name -> values in order; a name without a value adds nullopt. The
// escapes carry bytes of the named encoding ("UTF-8", "GB18030", ...); a
// part whose escapes do not decode in it stays as written.
std::map<std::string, std::vector<std::optional<std::string>>> queryContentsUsingEncoding(
    const std::string& query, const std::string& encoding = "UTF-8");
std::string stringByAddingQueryDictionary(const std::string& url, const QueryPairs& pairs);
std::map<std::string, std::string> params(const std::string& url);
std::string protocol(const std::string& url);
std::string addParams(const std::string& url, const QueryPairs& pairs);
// The host of an absolute URL, lower-cased, without port or user part.
std::string hostOfUrl(const std::string& url);

// HTML entities.
const std::map<std::string, std::string>& htmlEscapes();
const std::map<std::string, std::string>& htmlUnescapes();
std::string htmlEscapedString(const std::string& s);
std::string htmlUnescapedString(const std::string& s);

// Strict: see platform::isValidUtf8.
bool isValidUtf8(const std::string& s);
// UTF-16 length of a UTF-8 text.
size_t utf16Length(const std::string& s);

}  // namespace utils
