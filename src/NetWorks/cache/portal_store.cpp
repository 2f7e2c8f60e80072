/*
 * Maps JSON objects onto SQLite rows and back, following entity descriptions held in a
 * process-wide model behind one mutex. Opening a store copies that model and brings the tables
 * into line with it. The first write opens a transaction, and each successful insert, update or
 * delete adds an entry to the pending list; save commits, takes that list and hands the observers
 * their entity's part, while rollback throws it away. Reads go over the same connection, so they
 * see uncommitted rows. SQL text is put together from described names, and values are bound in the
 * order of their marks.
 */
#include "NetWorks/cache/portal_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Utils/string_helpers.h"
#include "platform/paths.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"

namespace networks {
namespace {

// Guards both model() and templates(). It is not recursive, so it must be released before anything
// that opens a store, since open() takes it too.
std::mutex g_model_mutex;
std::map<std::string, EntityDescription>& model() {
  static std::map<std::string, EntityDescription> entities;
  return entities;
}
std::map<std::string, FetchRequest>& templates() {
  static std::map<std::string, FetchRequest> t;
  return t;
}

// Names are spliced into SQL between double quotes, where a parameter cannot stand, so only
// letters, digits and underscores pass, with no digit in front. The cast matters: isalpha is
// undefined for a negative char.
bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

const char* sqlType(Attribute::Type t) {
  switch (t) {
    case Attribute::Type::Integer: case Attribute::Type::Bool: return "INTEGER";
    case Attribute::Type::Double: return "REAL";
    default: return "TEXT";
  }
}

// The digest covers the name and the attributes in order, with types as enum numbers: an entity
// Chat with a text title hashes "Chat|title:2|updatetime:1". Reordering attributes or the Type
// enum therefore changes it and makes ensureTable drop the rows. Indexes are left out, so adding
// one keeps the table.
std::string describeText(const EntityDescription& d) {
  std::string s = d.name;
  for (const Attribute& a : d.attributes) s += "|" + a.name + ":" + std::to_string(static_cast<int>(a.type));
  return utils::md5(s);
}

// The default sort and the index made in ensureTable both need this column. An entity that
// declares it keeps its own type for it.
EntityDescription withUpdateTime(EntityDescription d) {
  bool has = std::any_of(d.attributes.begin(), d.attributes.end(),
                         [](const Attribute& a) { return a.name == "updatetime"; });
  if (!has) d.attributes.push_back({"updatetime", Attribute::Type::Double});
  return d;
}

void bindValue(sqlite3_stmt* st, int index, const nlohmann::json& v) {
  if (v.is_null()) {
    sqlite3_bind_null(st, index);
  } else if (v.is_boolean()) {
    sqlite3_bind_int(st, index, v.get<bool>() ? 1 : 0);
  } else if (v.is_number_integer()) {
    // Tested before is_number, which is true for integers as well and would send them through a
    // double, losing digits above 2^53.
    sqlite3_bind_int64(st, index, v.get<int64_t>());
  } else if (v.is_number()) {
    sqlite3_bind_double(st, index, v.get<double>());
  } else if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  } else {
    // Arrays and objects are stored as their JSON text. SQLITE_TRANSIENT makes SQLite take its own
    // copy, needed here because s dies at the end of this branch, before the statement is stepped.
    const std::string s = platform::dumpReplacing(v);
    sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
}

nlohmann::json readValue(sqlite3_stmt* st, int col, Attribute::Type type) {
  // The type is asked first, because SQLite leaves it undefined once a column call has converted
  // the value.
  if (sqlite3_column_type(st, col) == SQLITE_NULL) return nullptr;
  switch (type) {
    case Attribute::Type::Integer: return sqlite3_column_int64(st, col);
    case Attribute::Type::Bool: return sqlite3_column_int(st, col) != 0;
    case Attribute::Type::Double: return sqlite3_column_double(st, col);
    default: break;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  // The length comes from SQLite, so text with a zero byte inside is not cut short. It is asked
  // after sqlite3_column_text, which may convert the value and change its size.
  std::string s = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, col))) : "";
  if (type == Attribute::Type::Json) {
    nlohmann::json j = platform::parseJsonText(s);
    // Text that does not parse is returned as a plain string. A Json attribute set to the string
    // hello is written without quotes by bindValue and comes back this way.
    return j.is_discarded() ? nlohmann::json(s) : j;
  }
  return s;
}

// Owns a prepared statement for one scope. After a failed prepare st is null, which callers must
// test before binding; finalizing null does nothing.
struct Statement {
  sqlite3_stmt* st = nullptr;
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) st = nullptr;
  }
  ~Statement() { sqlite3_finalize(st); }
};

}  // namespace

// A missing key and a stored null look the same to the caller: both give a null value.
nlohmann::json ManagedObject::valueForKey(const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? nlohmann::json() : *it;
}

void PortalStore::registerEntity(EntityDescription entity) {
  if (!isIdentifier(entity.name)) return;
  entity = withUpdateTime(std::move(entity));
  // objectID is removed because ensureTable declares that column itself, and a second one would
  // make CREATE TABLE fail. Attributes with unusable names are dropped silently, the rest of the
  // entity stays.
  entity.attributes.erase(std::remove_if(entity.attributes.begin(), entity.attributes.end(),
                                         [](const Attribute& a) {
                                           return !isIdentifier(a.name) || a.name == "objectID";
                                         }),
                          entity.attributes.end());
  {
    std::lock_guard<std::mutex> lock(g_model_mutex);
    model()[entity.name] = entity;
  }
  // Runs after the lock is released: shared() may open a store, and open() locks the same mutex.
  // In that case open() has already made the table, and ensureEntity finds the digest equal and
  // leaves it alone.
  PortalStore& store = shared();
  if (store.isOpen()) store.ensureEntity(entity);
}

void PortalStore::registerFetchTemplate(const std::string& name, FetchRequest request) {
  std::lock_guard<std::mutex> lock(g_model_mutex);
  templates()[name] = std::move(request);
}

std::optional<FetchRequest> PortalStore::fetchTemplate(const std::string& name,
                                                       const nlohmann::json& substitutions) {
  std::lock_guard<std::mutex> lock(g_model_mutex);
  auto it = templates().find(name);
  if (it == templates().end()) return std::nullopt;
  // Works on a copy, so the registered template keeps its variables for the next call.
  FetchRequest r = it->second;
  for (Condition& c : r.predicate) {
    if (c.value.is_string() && c.value.get<std::string>().rfind('$', 0) == 0) {
      const std::string var = c.value.get<std::string>().substr(1);
      // With {"UID": 7}, a value of "$UID" becomes 7. A variable without a substitution becomes
      // null, which fetch turns into IS NULL, or IS NOT NULL for the operator !=.
      c.value = substitutions.is_object() && substitutions.contains(var) ? substitutions[var] : nlohmann::json();
    }
  }
  return r;
}

PortalStore& PortalStore::shared() {
  static std::unique_ptr<PortalStore> store;
  const std::string path = (platform::Paths::documentsFolder() / "TormiOA").string();
  // The path is compared on every call. When the home folder changes, the old store is destroyed,
  // its unsaved changes are rolled back and its observers go with it, so a reference must not be
  // kept across such a change.
  if (!store || store->path() != path) store = std::make_unique<PortalStore>(path);
  return *store;
}

PortalStore::PortalStore(std::string path) : path_(std::move(path)) {
  if (!open()) {
    // Not a database (or not ours): the cache is rebuilt from the server.
    std::fprintf(stderr, "PortalStore: recreating unreadable store %s\n", path_.c_str());
    std::error_code ec;
    // The side files go too, or SQLite could try to apply an old log to the new database. The
    // error code swallows files that do not exist. If the second open fails as well, db_ stays
    // null and the object operations return false, null or empty.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
    open();
  }
}

PortalStore::~PortalStore() {
  // No statement outlives the method that prepared it, so the close below finds none still open.
  if (inTransaction_) exec("ROLLBACK");
  sqlite3_close(db_);
}

bool PortalStore::open() {
  sqlite3_close(db_);
  db_ = nullptr;
  // Opening alone hardly reads the file; the first statement is what shows that it is no database.
  // A failed open can still leave a handle, so the error path closes it, which also frees the file
  // for deletion.
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      !exec("CREATE TABLE IF NOT EXISTS store_meta (key TEXT PRIMARY KEY, value TEXT)") ||
      !exec("PRAGMA journal_mode = WAL") || !exec("PRAGMA synchronous = NORMAL")) {
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // The model is copied so that the mutex is not held while the tables are made.
  std::vector<EntityDescription> entities;
  {
    std::lock_guard<std::mutex> lock(g_model_mutex);
    for (const auto& [name, d] : model()) entities.push_back(d);
  }
  for (const EntityDescription& d : entities) ensureEntity(d);
  return true;
}

bool PortalStore::exec(const std::string& sql) {
  return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The table comes first, since dropping it also drops its indexes. Columns chat and updatetime of
// an entity Msg give the index Msg_chat_updatetime; where it already exists the statement does
// nothing, so this can run at every opening.
void PortalStore::ensureEntity(const EntityDescription& d) {
  ensureTable(d);
  for (const auto& columns : d.indexes) {
    std::string name = d.name, list;
    for (const std::string& c : columns) {
      name += "_" + c;
      list += (list.empty() ? "\"" : ", \"") + c + "\"";
    }
    exec("CREATE INDEX IF NOT EXISTS \"" + name + "\" ON \"" + d.name + "\" (" + list + ")");
  }
}

void PortalStore::ensureTable(const EntityDescription& d) {
  const std::string version = describeText(d);
  std::string stored;
  {
    // The inner block finalizes this read before the table is dropped: SQLite refuses a DROP TABLE
    // while a read is unfinished on the same connection.
    Statement st(db_, "SELECT value FROM store_meta WHERE key = ?");
    if (!st.st) return;
    const std::string key = "entity:" + d.name;
    sqlite3_bind_text(st.st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // A damaged cache may hold NULL there: that is no known version, and the
    // table is built anew.
    if (sqlite3_step(st.st) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0));
      if (text) stored.assign(text, static_cast<size_t>(sqlite3_column_bytes(st.st, 0)));
    }
  }
  if (stored == version) return;
  // AUTOINCREMENT hands out ids from 1 and does not reuse those of deleted rows, which leaves 0
  // free to mean "not inserted".
  std::string sql = "CREATE TABLE \"" + d.name + "\" (objectID INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const Attribute& a : d.attributes) sql += ", \"" + a.name + "\" " + sqlType(a.type);
  sql += ")";
  exec("DROP TABLE IF EXISTS \"" + d.name + "\"");
  exec(sql);
  exec("CREATE INDEX IF NOT EXISTS \"" + d.name + "_updatetime\" ON \"" + d.name + "\" (updatetime)");
  // The digest is written last, so a run that stops halfway leaves the old one and the table is
  // rebuilt at the next opening.
  Statement st(db_, "INSERT OR REPLACE INTO store_meta (key, value) VALUES (?, ?)");
  if (!st.st) return;
  const std::string key = "entity:" + d.name;
  sqlite3_bind_text(st.st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.st, 2, version.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(st.st);
}

// The pointer is used after the lock is gone; std::map keeps its nodes in place when other
// entities are added.
const EntityDescription* PortalStore::describe(const std::string& entity) const {
  std::lock_guard<std::mutex> lock(g_model_mutex);
  auto it = model().find(entity);
  return it == model().end() ? nullptr : &it->second;
}

// objectID is in no description but is a real column, so conditions and sorting may name it.
bool PortalStore::hasKey(const EntityDescription& d, const std::string& key) const {
  if (key == "objectID") return true;
  return std::any_of(d.attributes.begin(), d.attributes.end(), [&](const Attribute& a) { return a.name == key; });
}

// IMMEDIATE takes the write lock here, so a busy database shows up now and not at a later write.
// Further writes join the transaction already open.
bool PortalStore::begin() {
  if (inTransaction_) return true;
  inTransaction_ = exec("BEGIN IMMEDIATE");
  return inTransaction_;
}

ObjectPtr PortalStore::createObject(const std::string& entity, nlohmann::json values) {
  const EntityDescription* d = describe(entity);
  if (!d || !db_ || !values.is_object() || !begin()) return nullptr;
  std::string cols, marks;
  std::vector<const nlohmann::json*> bound;
  // Goes by the description, not by the given keys, so unknown keys never reach the SQL. The
  // pointers in bound refer to values, which must stay unchanged until the binding is done.
  for (const Attribute& a : d->attributes) {
    auto it = values.find(a.name);
    if (it == values.end()) continue;
    cols += (cols.empty() ? "\"" : ", \"") + a.name + "\"";
    marks += marks.empty() ? "?" : ", ?";
    bound.push_back(&*it);
  }
  // SQL does not allow an empty column list, so an object without known values needs its own form.
  const std::string sql = cols.empty() ? "INSERT INTO \"" + entity + "\" DEFAULT VALUES"
                                       : "INSERT INTO \"" + entity + "\" (" + cols + ") VALUES (" + marks + ")";
  Statement st(db_, sql);
  if (!st.st) return nullptr;
  for (size_t i = 0; i < bound.size(); ++i) bindValue(st.st, static_cast<int>(i + 1), *bound[i]);
  if (sqlite3_step(st.st) != SQLITE_DONE) return nullptr;
  auto object = std::make_shared<ManagedObject>();
  object->entity = entity;
  object->objectID = sqlite3_last_insert_rowid(db_);
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (hasKey(*d, it.key()) && it.key() != "objectID") object->values[it.key()] = it.value();
  }
  pending_.push_back({kChangeInsert, object});
  return object;
}

bool PortalStore::updateObject(const ObjectPtr& object) {
  if (!object || object->objectID == 0) return false;
  const EntityDescription* d = describe(object->entity);
  if (!d || !begin()) return false;
  std::string sets;
  std::vector<const nlohmann::json*> bound;
  // Only keys the object holds are written: a column is cleared by setting its key to null, while
  // removing the key leaves the stored value as it is.
  for (const Attribute& a : d->attributes) {
    auto it = object->values.find(a.name);
    if (it == object->values.end()) continue;
    sets += (sets.empty() ? "\"" : ", \"") + a.name + "\" = ?";
    bound.push_back(&*it);
  }
  if (sets.empty()) return true;
  Statement st(db_, "UPDATE \"" + object->entity + "\" SET " + sets + " WHERE objectID = ?");
  if (!st.st) return false;
  for (size_t i = 0; i < bound.size(); ++i) bindValue(st.st, static_cast<int>(i + 1), *bound[i]);
  // The id is the last mark, after one mark for each column set.
  sqlite3_bind_int64(st.st, static_cast<int>(bound.size() + 1), object->objectID);
  if (sqlite3_step(st.st) != SQLITE_DONE) return false;
  pending_.push_back({kChangeUpdate, object});
  return true;
}

bool PortalStore::deleteObject(const ObjectPtr& object) {
  if (!object || object->objectID == 0 || !describe(object->entity) || !begin()) return false;
  Statement st(db_, "DELETE FROM \"" + object->entity + "\" WHERE objectID = ?");
  if (!st.st) return false;
  sqlite3_bind_int64(st.st, 1, object->objectID);
  // Deleting a row that is already gone also ends in SQLITE_DONE, so it counts as a success and is
  // reported.
  if (sqlite3_step(st.st) != SQLITE_DONE) return false;
  pending_.push_back({kChangeDelete, object});
  return true;
}

std::vector<ObjectPtr> PortalStore::fetch(const FetchRequest& request) {
  std::vector<ObjectPtr> out;
  const EntityDescription* d = describe(request.entity);
  if (!d || !db_) return out;
  static const char* kOps[] = {"=", "!=", "<", "<=", ">", ">=", "LIKE"};
  std::string where;
  for (const Condition& c : request.predicate) {
    if (!hasKey(*d, c.key) || std::none_of(std::begin(kOps), std::end(kOps), [&](const char* op) { return c.op == op; })) {
      return out;  // an unknown key or operator matches nothing
    }
    where += (where.empty() ? " WHERE \"" : " AND \"") + c.key + "\" " +
             (c.value.is_null() ? (c.op == "!=" ? "IS NOT NULL" : "IS NULL") : c.op + " ?");
  }
  // An unknown sort key falls back to updatetime, unlike an unknown key in the predicate, which
  // ends the fetch with nothing.
  const std::string sortKey = hasKey(*d, request.sortKey) ? request.sortKey : "updatetime";
  // Ties follow rising objectID in both directions. After value 5 and id 12, an ascending fetch
  // goes on with rows of value 5 and id above 12, then with values above 5; a descending one takes
  // the same ties, then values below 5. A null value means no paging.
  const bool paged = request.after && !request.after->value.is_null();
  if (paged) {
    const char* beyond = request.ascending ? " > ?" : " < ?";
    where += std::string(where.empty() ? " WHERE " : " AND ") + "(\"" + sortKey + "\"" + beyond + " OR (\"" +
             sortKey + "\" = ? AND objectID > ?))";
  }
  std::string sql = "SELECT * FROM \"" + request.entity + "\"" + where;
  sql += " ORDER BY \"" + sortKey + "\" " + (request.ascending ? "ASC" : "DESC") + ", objectID ASC";
  if (request.limit > 0) sql += " LIMIT " + std::to_string(request.limit);
  Statement st(db_, sql);
  if (!st.st) return out;
  int index = 1;
  // Null conditions were written without a mark, so they must be skipped here too, or the later
  // values would land on the wrong marks.
  for (const Condition& c : request.predicate) {
    if (!c.value.is_null()) bindValue(st.st, index++, c.value);
  }
  if (paged) {
    // The value is bound twice, once for the "beyond" test and once for the tie test.
    bindValue(st.st, index++, request.after->value);
    bindValue(st.st, index++, request.after->value);
    sqlite3_bind_int64(st.st, index++, request.after->objectID);
  }
  // Which attribute each column holds, found once for the statement rather
  // than by name in every row.
  const int columns = sqlite3_column_count(st.st);
  int idColumn = -1;
  std::vector<const Attribute*> attributeOf(static_cast<size_t>(columns), nullptr);
  for (int col = 0; col < columns; ++col) {
    const char* raw = sqlite3_column_name(st.st, col);
    const std::string_view name = raw ? raw : "";
    if (name == "objectID") {
      idColumn = col;
      continue;
    }
    auto a = std::find_if(d->attributes.begin(), d->attributes.end(), [&](const Attribute& x) { return x.name == name; });
    if (a != d->attributes.end()) attributeOf[static_cast<size_t>(col)] = &*a;
  }
  while (sqlite3_step(st.st) == SQLITE_ROW) {
    auto object = std::make_shared<ManagedObject>();
    object->entity = request.entity;
    nlohmann::json& values = object->values.edit();
    for (int col = 0; col < columns; ++col) {
      if (col == idColumn) {
        object->objectID = sqlite3_column_int64(st.st, col);
        continue;
      }
      const Attribute* a = attributeOf[static_cast<size_t>(col)];
      if (!a) continue;
      nlohmann::json v = readValue(st.st, col, a->type);
      // Null columns are left out, which valueForKey reports as null all the same.
      if (!v.is_null()) values[a->name] = std::move(v);
    }
    out.push_back(std::move(object));
  }
  return out;
}

std::vector<ObjectPtr> PortalStore::findAllSortedBy(const std::string& entity, const std::string& key,
                                                    bool ascending) {
  FetchRequest r;
  r.entity = entity;
  r.sortKey = key;
  r.ascending = ascending;
  return fetch(r);
}

std::vector<ObjectPtr> PortalStore::findAll(const std::string& entity) {
  return findAllSortedBy(entity, "updatetime", true);
}

// Uncommitted inserts and deletes count too. Zero also stands for an unknown entity, a closed
// store or a failed query.
size_t PortalStore::count(const std::string& entity) {
  if (!describe(entity) || !db_) return 0;
  Statement st(db_, "SELECT COUNT(*) FROM \"" + entity + "\"");
  if (!st.st || sqlite3_step(st.st) != SQLITE_ROW) return 0;
  return static_cast<size_t>(sqlite3_column_int64(st.st, 0));
}

bool PortalStore::save() {
  if (!inTransaction_) return true;
  if (!exec("COMMIT")) {
    // A failed commit gives up all pending changes, and no observer is called.
    rollback();
    return false;
  }
  // The state is reset before the observers run, so one that writes starts a fresh transaction and
  // list instead of adding to the one being reported.
  inTransaction_ = false;
  std::vector<ObjectChange> changes;
  changes.swap(pending_);
  // Walks a copy, because a callback may add or remove observers and so move the vector's
  // elements. One added during this round first hears of the next save.
  std::vector<Observer> observers = observers_;
  for (const Observer& o : observers) {
    // An earlier observer may have removed this one (its owner went away).
    const bool live = std::any_of(observers_.begin(), observers_.end(), [&](const Observer& x) { return x.id == o.id; });
    if (!live) continue;
    std::vector<ObjectChange> mine;
    for (const ObjectChange& c : changes) {
      if (c.object->entity == o.entity) mine.push_back(c);
    }
    if (!mine.empty()) o.fn(mine);
  }
  return true;
}

// Only the database goes back: objects already in the caller's hands keep their changed values.
void PortalStore::rollback() {
  if (inTransaction_) exec("ROLLBACK");
  inTransaction_ = false;
  pending_.clear();
}

int PortalStore::addObserver(const std::string& entity,
                             std::function<void(const std::vector<ObjectChange>&)> fn) {
  // Ids rise from 1 and are not used again, so removing with an old id, or with 0, removes
  // nothing.
  observers_.push_back({nextObserver_, entity, std::move(fn)});
  return nextObserver_++;
}

void PortalStore::removeObserver(int id) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](const Observer& o) { return o.id == id; }),
                   observers_.end());
}

}  // namespace networks
