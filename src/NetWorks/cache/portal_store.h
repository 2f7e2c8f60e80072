// The portal's cache store: one SQLite file "TormiOA" in the documents
// folder with one table per entity. Every entity has the number attribute
// "updatetime". Changes go into an open transaction at once (so fetches see
// them) and become lasting with save(), after which the observers of the
// changed entities hear of each change. An entity whose stored description
// differs from the one registered now (a model mismatch) is dropped and
// made again; a file that is not a database is deleted and made again.
// Every value is a bound parameter; entity and attribute names come only
// from registered descriptions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/cache/row_values.h"

struct sqlite3;

namespace networks {

struct Attribute {
  enum class Type { Integer, Double, Text, Bool, Json };
  std::string name;
  Type type = Type::Text;
};

struct EntityDescription {
  std::string name;
  std::vector<Attribute> attributes;  // "updatetime" is added by the store
  // Indexes over these columns (in order), for the fetches a screen makes
  // of a few rows of a long entity.
  std::vector<std::vector<std::string>> indexes = {};
};

// What a list works out from one row to place it (the list's own
// numbers), kept with the row: valid while `revision` is the values' count
// and `owner` the list's own tag. Only the main thread reads or writes it.
struct RowFacts {
  const void* owner = nullptr;
  uint64_t revision = 0;
  int64_t numbers[2] = {};
  uint32_t flags = 0;

  bool validFor(const void* tag, const RowValues& values) const {
    return owner == tag && revision == values.revision();
  }
};

// The kept facts and the write count come first: they are all a
// regrouping reads of each row, and lie together.
struct ManagedObject {
  mutable RowFacts facts;
  RowValues values;
  std::string entity;
  int64_t objectID = 0;  // 0 until inserted

  nlohmann::json valueForKey(const std::string& key) const;
};
using ObjectPtr = std::shared_ptr<ManagedObject>;

// key op value, all ANDed; op is one of = != < <= > >= LIKE. A text value
// "$NAME" is a substitution variable of a fetch template.
struct Condition {
  std::string key;
  std::string op = "=";
  nlohmann::json value;
};

// A place in a fetch's order: the sort key's value and the row id (rows of
// equal value follow each other by rising id).
struct FetchPosition {
  nlohmann::json value;
  int64_t objectID = 0;
};

struct FetchRequest {
  std::string entity;
  std::vector<Condition> predicate;
  std::string sortKey = "updatetime";
  bool ascending = true;
  int limit = 0;  // 0 = all
  // Only the rows that come after this place in the order (keyset paging:
  // none is skipped or read twice, whatever rows share a value).
  std::optional<FetchPosition> after;
};

enum ChangeType : unsigned { kChangeInsert = 1, kChangeDelete = 2, kChangeMove = 3, kChangeUpdate = 4 };

struct ObjectChange {
  ChangeType type;
  ObjectPtr object;
};

class PortalStore {
 public:
  // The store of the current home folder (reopened when the home changes).
  static PortalStore& shared();
  // Adds an entity to the model (before or after opening); a changed
  // description recreates that entity's table.
  static void registerEntity(EntityDescription entity);
  static void registerFetchTemplate(const std::string& name, FetchRequest request);
  static std::optional<FetchRequest> fetchTemplate(const std::string& name,
                                                   const nlohmann::json& substitutions);

  explicit PortalStore(std::string path);
  ~PortalStore();
  PortalStore(const PortalStore&) = delete;
  PortalStore& operator=(const PortalStore&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }

  // Object operations; false / nullptr / empty for an unknown entity or key.
  ObjectPtr createObject(const std::string& entity, nlohmann::json values = nlohmann::json::object());
  bool updateObject(const ObjectPtr& object);
  bool deleteObject(const ObjectPtr& object);
  std::vector<ObjectPtr> fetch(const FetchRequest& request);
  std::vector<ObjectPtr> findAllSortedBy(const std::string& entity, const std::string& key,
                                         bool ascending);
  std::vector<ObjectPtr> findAll(const std::string& entity);
  size_t count(const std::string& entity);
  // Commits the pending changes and tells the observers; true when written.
  bool save();
  void rollback();

  // Observers of one entity's saved changes; the id removes it.
  int addObserver(const std::string& entity, std::function<void(const std::vector<ObjectChange>&)> fn);
  void removeObserver(int id);

 private:
  struct Observer {
    int id;
    std::string entity;
    std::function<void(const std::vector<ObjectChange>&)> fn;
  };
  bool open();
  void ensureEntity(const EntityDescription& entity);
  void ensureTable(const EntityDescription& entity);
  bool begin();
  const EntityDescription* describe(const std::string& entity) const;
  bool hasKey(const EntityDescription& d, const std::string& key) const;
  bool exec(const std::string& sql);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
  std::vector<ObjectChange> pending_;
  std::vector<Observer> observers_;
  int nextObserver_ = 1;
};

}  // namespace networks
