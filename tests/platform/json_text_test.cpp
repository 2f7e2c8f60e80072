// Outside JSON text is read only up to a nesting depth that the recursive
// operations on a value (copy, compare, write, free) survive.
#include "platform/json_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string nested(size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace

TEST(JsonText, NestingIsCountedOutsideQuotedTexts) {
  struct Case {
    std::string text;
    size_t depth;
  } cases[] = {
      {"", 0},
      {"3", 0},
      {R"({"a":[1,{"b":[]}]})", 4},
      {R"(["[[[[", "{{"])", 1},           // brackets inside a text
      {R"(["a\"[[[", "\\", [2]])", 2},     // an escaped quote does not end the text; an escaped backslash does not escape it
      {"]]]]{", 1},                         // stray closers never go below zero
      {nested(700), 700},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::jsonNestingDepth(c.text, 10000), c.depth) << c.text;
  EXPECT_EQ(platform::jsonNestingDepth(nested(100000), 512), 513u);  // stops counting once past the bound
}

TEST(JsonText, TextNestedBeyondTheBoundIsRefusedAsNotJson) {
  struct Case {
    std::string text;
    bool read;
  } cases[] = {
      {nested(platform::kMaxJsonDepth), true},
      {nested(platform::kMaxJsonDepth + 1), false},
      {"{\"status\":1,\"msg\":" + nested(200000) + "}", false},
      {R"({"msg":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", true},
      {"{\"a\":", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const nlohmann::json v = platform::parseJsonText(c.text);
    EXPECT_EQ(!v.is_discarded(), c.read) << c.text.substr(0, 40);
    if (c.read) {
      const nlohmann::json copy = v;  // what an unbounded depth would not survive
      EXPECT_EQ(copy, v);
    }
  }
}
