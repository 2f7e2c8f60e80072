/*
 * Turns the text of a strings table into a map in one pass from left to right. parse() loops over
 * the entries, calling skipSpace() between tokens and token() for keys and values, all moving the
 * shared position pos_. A helper that fails leaves its reason in why_ and returns false; fail()
 * then joins that reason to the line number counted up to pos_. The first error ends the parse and
 * no partial table is returned.
 */
#include "platform/strings_file.h"

#include <cctype>
#include <cstdint>

namespace platform {

namespace {

// Picks one to four bytes by the size of the code point: the lead byte carries the length mark and
// the top bits, and each following byte carries six more. For 0xE9 the two-byte case gives 0xC0 |
// 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Keeps a reference to the text, not a copy, so the text must outlive the parser.
class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;  // UTF-8 byte-order mark
  }

  std::optional<std::map<std::string, std::string>> parse(std::string* error) {
    std::map<std::string, std::string> table;
    for (;;) {
      if (!skipSpace()) return fail(error);
      // The end of the text is accepted only here, between entries, so an empty or comment-only
      // text gives an empty table.
      if (pos_ >= s_.size()) return table;
      std::string key, value;
      if (!token(key)) return fail(error);
      if (!skipSpace()) return fail(error);
      if (peek() == ';') {  // "key"; means the key is its own value
        ++pos_;
        table[key] = key;
        continue;
      }
      if (peek() != '=') return fail(error, "expected '='");
      ++pos_;
      if (!skipSpace() || !token(value)) return fail(error);
      if (!skipSpace()) return fail(error);
      if (peek() != ';') return fail(error, "expected ';'");
      ++pos_;
      // A key that occurs twice keeps its last value.
      table[key] = value;
    }
  }

 private:
  // Gives a NUL at the end of the text, so a missing '=' or ';' there fails the comparison without
  // reading past the end.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  std::nullopt_t fail(std::string* error, const char* why = nullptr) {
    if (error) {
      int line = 1;
      for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
        if (s_[i] == '\n') ++line;
      *error = "line " + std::to_string(line) + ": " + (why ? why : why_.c_str());
    }
    return std::nullopt;
  }

  bool skipSpace() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        size_t end = s_.find("*/", pos_ + 2);
        if (end == std::string::npos) {
          // pos_ still stands at the comment's opening, so the error names the line where the
          // comment began.
          why_ = "unterminated comment";
          return false;
        }
        pos_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  // A quoted string, or a bare word of letters, digits and _.-
  bool token(std::string& out) {
    if (peek() != '"') {
      size_t start = pos_;
      while (pos_ < s_.size() && (isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                  s_[pos_] == '.' || s_[pos_] == '-'))
        ++pos_;
      if (pos_ == start) {
        why_ = "expected a quoted string";
        return false;
      }
      out = s_.substr(start, pos_ - start);
      return true;
    }
    ++pos_;
    // Raw line breaks inside the quotes are taken as part of the string. When the closing quote is
    // missing, the loop runs to the end of the text and the error names the last line reached.
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      // Leaves the while loop, as the switch has not been entered: a backslash that ends the text
      // counts as an unterminated string.
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\'': out += '\''; break;
        case 'u':
        case 'U': {
          uint32_t cp = 0;
          if (!hex4(cp)) return false;
          // A surrogate pair written as two escapes.
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            uint32_t lo = 0;
            if (!hex4(lo)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          appendUtf8(out, cp);
          break;
        }
        // An unknown escape drops the backslash and keeps the character.
        default: out += e; break;
      }
    }
    why_ = "unterminated string";
    return false;
  }

  // Reads exactly four hex digits, shifting each into the low end of cp, so the caller must pass
  // cp as zero.
  bool hex4(uint32_t& cp) {
    if (pos_ + 4 > s_.size()) {
      why_ = "short \\u escape";
      return false;
    }
    for (int i = 0; i < 4; ++i) {
      char h = s_[pos_++];
      cp <<= 4;
      if (h >= '0' && h <= '9') cp |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') cp |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') cp |= static_cast<uint32_t>(h - 'A' + 10);
      else {
        why_ = "bad \\u escape";
        return false;
      }
    }
    return true;
  }

  const std::string& s_;
  size_t pos_ = 0;
  std::string why_ = "syntax error";
};

}  // namespace

std::optional<std::map<std::string, std::string>> parseStringsFile(const std::string& text,
                                                                   std::string* error) {
  return Parser(text).parse(error);
}

}  // namespace platform
