// The portal cache opened over a damaged file of its own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <utility>

#include "NetWorks/cache/portal_store.h"
#include "support/test_support.h"

namespace {

using networks::Attribute;
using networks::PortalStore;

// A NULL where the cache keeps an entity's version is no known version: the
// entity's table is built anew and takes rows again.
TEST(PortalStoreDamage, ANullTableVersionRebuildsTheTable) {
  PortalStore::registerEntity({"DamagedVersionEntity", {{"title", Attribute::Type::Text}}});
  testsupport::TempDir dir;
  const std::string path = (dir / "cache.sqlite").string();
  {
    PortalStore store(path);
    ASSERT_TRUE(store.isOpen());
    store.createObject("DamagedVersionEntity", {{"title", "旧"}});
    ASSERT_TRUE(store.save());
    ASSERT_EQ(store.count("DamagedVersionEntity"), 1u);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE store_meta SET value = NULL WHERE key = 'entity:DamagedVersionEntity'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);

  PortalStore store(path);
  ASSERT_TRUE(store.isOpen());
  EXPECT_EQ(store.count("DamagedVersionEntity"), 0u);
  store.createObject("DamagedVersionEntity", {{"title", "新"}});
  ASSERT_TRUE(store.save());
  const auto rows = store.findAll("DamagedVersionEntity");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->valueForKey("title"), "新");
}

}  // namespace

// A row's write count moves on every road that can change its values and on
// none that only reads them; taking another row's values moves past both.
TEST(RowValues, EveryWriteMovesTheCountAndReadsLeaveIt) {
  networks::RowValues v;
  v = {{"a", 1}, {"b", "x"}};
  const struct {
    const char* what;
    std::function<void(networks::RowValues&)> use;
    bool writes;
  } uses[] = {
      {"subscript", [](networks::RowValues& r) { r["a"] = 2; }, true},
      {"whole values", [](networks::RowValues& r) { r = nlohmann::json{{"a", 3}}; }, true},
      {"edit", [](networks::RowValues& r) { r.edit().erase("a"); }, true},
      {"find", [](networks::RowValues& r) { (void)r.find("a"); }, false},
      {"const subscript", [](networks::RowValues& r) { (void)std::as_const(r)["missing"]; }, false},
      {"json", [](networks::RowValues& r) { (void)r.json().dump(); }, false},
  };
  for (const auto& u : uses) {
    const uint64_t before = v.revision();
    u.use(v);
    EXPECT_EQ(v.revision() != before, u.writes) << u.what;
  }
  EXPECT_TRUE(std::as_const(v)["missing"].is_null());
  EXPECT_FALSE(v.contains("missing"));  // reading a missing key adds none

  networks::RowValues busy;
  for (int i = 0; i < 5; ++i) busy["n"] = i;
  networks::RowValues fresh;
  fresh = busy;
  EXPECT_GT(fresh.revision(), busy.revision());
  busy = fresh;
  EXPECT_GT(busy.revision(), fresh.revision());
  EXPECT_EQ(busy.json(), fresh.json());
}

TEST(RowValues, TurnedIntoJsonTheyAreTheirObject) {
  networks::RowValues v;
  v = {{"uid", "t1"}, {"n", 2}};
  nlohmann::json query = nlohmann::json::object();
  query["row"] = v;
  const nlohmann::json copy = v;
  const nlohmann::json& seen = v;
  for (const nlohmann::json* j : {static_cast<const nlohmann::json*>(&query["row"]), &copy, &seen}) EXPECT_EQ(*j, v.json());
}
