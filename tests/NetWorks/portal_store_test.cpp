// The portal cache opened over a damaged file of its own.
#include <gtest/gtest.h>
#include <sqlite3.h>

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
