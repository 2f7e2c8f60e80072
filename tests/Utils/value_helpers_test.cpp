/*
 * Checks the small helpers for collections, for turning values into text and for reading values
 * out of text. Reads that can fail return an empty optional instead of throwing, and the tests pin
 * where that happens: past the end, on an empty container, on malformed text. The printing and
 * sorting tests compare exact strings, so a change of format shows up here.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "Utils/collection_helpers.h"
#include "Utils/string_representations.h"
#include "Utils/string_values.h"
#include "platform/console_log.h"

namespace {

TEST(CollectionHelpers, SafeReadsAndDescriptions) {
  const std::vector<std::string> abc{"a", "b", "c"};
  EXPECT_EQ(utils::firstObject(abc), "a");
  EXPECT_EQ(utils::firstObject(std::vector<int>{}), std::nullopt);
  // Both "b" and "c" satisfy the predicate; the first match wins.
  EXPECT_EQ(utils::objectUsingPredicate(abc, [](const std::string& s) { return s > "a"; }), "b");
  EXPECT_EQ(utils::objectUsingPredicate(abc, [](const std::string& s) { return s == "z"; }),
            std::nullopt);
  EXPECT_EQ(utils::safeObjectAtIndex(abc, 2), "c");
  EXPECT_EQ(utils::safeObjectAtIndex(abc, 3), std::nullopt);  // index equal to the count
  EXPECT_TRUE(utils::isEmpty(std::vector<int>{}));
  EXPECT_FALSE(utils::isEmpty(std::map<std::string, int>{{"k", 1}}));
  EXPECT_TRUE(utils::containsObjectForKey(std::map<std::string, int>{{"k", 1}}, std::string("k")));
  // A key whose value is null still counts as present, while a JSON array that contains the text
  // "k" has no keys at all.
  EXPECT_TRUE(utils::containsObjectForKey(nlohmann::json{{"k", nullptr}}, "k"));
  EXPECT_FALSE(utils::containsObjectForKey(nlohmann::json::array({"k"}), "k"));

  EXPECT_EQ(utils::descValues(std::vector<std::string>{"x"}), "[x]");
  EXPECT_EQ(utils::descValues(std::vector<std::string>{}), "[]");
  // Texts appear without quotes and null as <null>, so this output is not JSON.
  EXPECT_EQ(utils::descValues(nlohmann::json::array({"a", 1, nullptr, 2.5})), "[a, 1, <null>, 2.5]");
}

TEST(CollectionHelpers, QueueIsFirstInFirstOut) {
  std::vector<int> queue;
  // Taking from an empty queue gives nothing and leaves the queue as it was.
  EXPECT_EQ(utils::dequeue(queue), std::nullopt);
  EXPECT_TRUE(queue.empty());
  for (int i = 1; i <= 3; ++i) utils::enqueue(queue, i);
  EXPECT_EQ(utils::dequeue(queue), 1);
  utils::enqueue(queue, 4);
  // The same helper takes from the front of a deque as well as of a vector.
  std::deque<std::string> words{"x"};
  EXPECT_EQ(utils::dequeue(words), "x");
  EXPECT_EQ(queue, (std::vector<int>{2, 3, 4}));
}

TEST(CollectionHelpers, ShuffleKeepsElementsAndIsUniform) {
  std::vector<int> one{7};
  utils::shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
  std::map<std::vector<int>, int> seen;
  const int runs = 6000;
  // Three elements have 6 orders, so 6000 runs expect 1000 of each. The standard deviation is the
  // root of 6000 * 1/6 * 5/6, about 29, which makes a chance miss of 200 very unlikely.
  for (int i = 0; i < runs; ++i) {
    std::vector<int> v{1, 2, 3};
    utils::shuffle(v);
    ++seen[v];
  }
  // Six distinct keys mean that each order turned up at least once and that no element was lost or
  // doubled.
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen) {
    EXPECT_NEAR(count, runs / 6, 200) << order[0] << order[1] << order[2];  // ~7 standard deviations
  }
}

TEST(CollectionHelpers, FloorsSortByTheirLeadingNumber) {
  // The sorter also prints to the console; the sink collects those lines and is removed before
  // they are checked, since it refers to this local vector.
  std::vector<std::string> lines;
  platform::Console::setSink([&](const std::string& line) { lines.push_back(line); });
  SortFunc sorter;
  // The order is numeric: as text, "10" would come before "2". A comma follows each item, the last
  // one included.
  EXPECT_EQ(sorter.getStringBySorting({"10", "9", "2"}), "2,9,10,");
  // A text without a number sorts ahead of 1.
  EXPECT_EQ(sorter.getStringBySorting({"3", "a", "1"}), "a,1,3,");
  EXPECT_EQ(sorter.getStringBySorting({}), "");
  platform::Console::setSink(nullptr);
  // The first two lines belong to the first call: the input run together, "10", "9", "2" as 1092,
  // and then the result.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "排序前:1092");
  EXPECT_EQ(lines[1], "排序后:2,9,10,");
}

// Exists for its type name. The expected text contains the anonymous namespace, so moving this
// type elsewhere changes the result.
struct Plain {};

TEST(StringRepresentations, PrintfForms) {
  // The integer rows use the limits of their types to catch a wrong width or sign in the format.
  // Float and double print six decimals but CGFloat two: 2.345f is stored slightly above 2.345 and
  // so rounds up to 2.35. A null text prints as (null), a null pointer as 0x0.
  struct Case {
    std::string got, want;
  } cases[] = {
      {utils::stringRepresentationForBool(true), "1"},
      {utils::stringRepresentationForCppBool(false), "0"},
      {utils::stringRepresentationForInt(-7), "-7"},
      {utils::stringRepresentationForNSInteger(INT32_MIN), "-2147483648"},
      {utils::stringRepresentationForLong(12), "12"},
      {utils::stringRepresentationForShort(-32768), "-32768"},
      {utils::stringRepresentationForLongLong(INT64_MIN), "-9223372036854775808"},
      {utils::stringRepresentationForUInt(4294967295u), "4294967295"},
      {utils::stringRepresentationForNSUInteger(5), "5"},
      {utils::stringRepresentationForULong(6), "6"},
      {utils::stringRepresentationForUShort(65535), "65535"},
      {utils::stringRepresentationForULongLong(UINT64_MAX), "18446744073709551615"},
      {utils::stringRepresentationForChar('A'), "A"},
      {utils::stringRepresentationForUChar('z'), "z"},
      {utils::stringRepresentationForFloat(1.5f), "1.500000"},
      {utils::stringRepresentationForDouble(-0.25), "-0.250000"},
      {utils::stringRepresentationForCGFloat(2.345f), "2.35"},
      {utils::stringRepresentationForCharPtr("c"), "c"},
      {utils::stringRepresentationForCharPtr(nullptr), "(null)"},
      {utils::stringRepresentationForPointer(nullptr), "0x0"},
      {utils::stringRepresentationForPointer(reinterpret_cast<const void*>(0xbeef)), "0xbeef"},
      {utils::stringRepresentationForObject(nlohmann::json("text")), "text"},
      {utils::stringRepresentationForObject(nlohmann::json{{"a", 1}}), "{\"a\":1}"},
      {utils::stringRepresentationForClass(typeid(Plain)), "(anonymous namespace)::Plain"},
      {utils::stringRepresentationForSelector("initServer:andPort:"), "initServer:andPort:"},
      {utils::arrayWithStringRepresentationsForBoolStringCharPtrAFloatADouble(true, "s", "p", 1, 2),
       "1 s p 1.000000 2.000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(StringValues, RectsUrlsAndNumbers) {
  // The fields are x, y, width and height. A field that is not a number or is absent becomes 0, so
  // "1,x,3" gives a width of 3 and a height of 0.
  EXPECT_EQ(utils::stringToRect("1,2.5,30,40"), platform::ui::Rect(1, 2.5, 30, 40));
  EXPECT_EQ(utils::stringToRect("1,x,3"), platform::ui::Rect(1, 0, 3, 0));
  // "Ok" answers yes for every text, the ones a check of content would refuse too.
  for (const char* text : {"", "0", "NO", "false", " ", "\n"}) EXPECT_TRUE(utils::isOk(text)) << text;
  // Text with a scheme is kept as it is; a plain path becomes a file URL with its space escaped,
  // and empty text gives no URL.
  EXPECT_EQ(utils::ps_URL("https://a.example/x?y=1"), "https://a.example/x?y=1");
  EXPECT_EQ(utils::ps_URL("/tmp/a b/c.txt"), "file:///tmp/a%20b/c.txt");
  EXPECT_EQ(utils::ps_URL(""), std::nullopt);
  // Grouping commas are accepted, but the whole text must be a number: "12abc" gives nothing
  // rather than 12.
  EXPECT_EQ(utils::numberWithString(std::string("1,234.5")), 1234.5);
  EXPECT_EQ(utils::numberWithString(std::string("-12")), -12);
  EXPECT_EQ(utils::numberWithString(std::string("12abc")), std::nullopt);
  EXPECT_EQ(utils::numberWithString(std::string("")), std::nullopt);
  EXPECT_EQ(utils::numberWithString(std::nullopt), std::nullopt);
}

}  // namespace
