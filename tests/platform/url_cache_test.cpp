// The shared URL cache: whole 200 answers by URL, least recently used out
// first when the memory capacity would be passed.
#include <gtest/gtest.h>

#include "platform/url_cache.h"

namespace {

using platform::CachedURLResponse;
using platform::URLCache;

TEST(URLCacheTest, KeepsWholeAnswersWithinItsCapacityDroppingTheLeastRecentlyUsed) {
  URLCache cache(100);
  cache.storeCachedResponse("a", {200, std::string(40, 'a')});
  cache.storeCachedResponse("b", {200, std::string(40, 'b')});
  ASSERT_TRUE(cache.cachedResponseForRequest("a"));  // a is now the more recent
  cache.storeCachedResponse("c", {200, std::string(40, 'c')});
  EXPECT_FALSE(cache.cachedResponseForRequest("b"));
  ASSERT_TRUE(cache.cachedResponseForRequest("a"));
  EXPECT_EQ(cache.cachedResponseForRequest("c")->body, std::string(40, 'c'));
  EXPECT_LE(cache.currentMemoryUsage(), 100u);
  // A smaller capacity drops what no longer fits.
  cache.setMemoryCapacity(50);
  EXPECT_LE(cache.currentMemoryUsage(), 50u);
  EXPECT_EQ(cache.cachedResponseForRequest("a").has_value() + cache.cachedResponseForRequest("c").has_value(), 1);
}

TEST(URLCacheTest, RefusedOrOversizedAnswersAreNotKept) {
  struct Case {
    int status;
    size_t bytes;
    bool kept;
  } cases[] = {{200, 10, true}, {404, 10, false}, {500, 10, false}, {200, 200, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    URLCache cache(100);
    cache.storeCachedResponse("u", {c.status, std::string(c.bytes, 'x')});
    EXPECT_EQ(cache.cachedResponseForRequest("u").has_value(), c.kept);
  }
  // A refused answer drops the one kept before for its URL.
  URLCache cache(100);
  cache.storeCachedResponse("u", {200, "good"});
  cache.storeCachedResponse("u", {404, "gone"});
  EXPECT_FALSE(cache.cachedResponseForRequest("u"));
  EXPECT_EQ(cache.currentMemoryUsage(), 0u);
}

}  // namespace
