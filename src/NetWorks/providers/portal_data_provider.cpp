/*
 * Carries out the steps portal providers share: keeping request values, turning them into setter
 * arguments, sending a call and storing the rows of its answer. keep() fills
 * substitutionDictionary, kept() and keptValue() read it back, send() passes the arguments to a
 * new PortalApi, and storeRows() ends the round by saving, reading again and reporting success.
 * Values must be kept before they are read for a request or a filter.
 */
#include "NetWorks/providers/portal_data_provider.h"

#include <algorithm>

#include "NetWorks/qz_rest_client.h"
#include "platform/checked_numbers.h"

namespace networks {

void registerEntitiesOnce(std::once_flag& flag, const std::vector<EntityDescription>& entities) {
  // A flag stands for one group: a second group passed with the same flag would not be registered.
  std::call_once(flag, [&] {
    for (const EntityDescription& e : entities) PortalStore::registerEntity(e);
  });
}

}  // namespace networks

std::shared_ptr<PortalApi> PortalDataProvider::send(const std::string& className, const std::string& setter,
                                                    const std::vector<networks::Arg>& args,
                                                    const std::vector<std::pair<std::string, std::string>>& extras) {
  std::shared_ptr<PortalApi> next = PortalApi::make(className, weakDelegate());
  if (!next || !next->setParamList(setter, args)) {
    // A programming slip, but the screen must not wait for ever.
    dic = nlohmann::json{{"msg", "api的参数设置错误了"}};
    // dic is filled first so that the delegate can read the message during this call. `api` still
    // holds the earlier descriptor at this point.
    safeDelegate_NetRequestFailed(this);
    return nullptr;
  }
  for (const auto& [key, value] : extras) next->setParam(key, value);
  api = next;
  QZRestClient::execute(next);
  return next;
}

void PortalDataProvider::sendWithoutDelegate(const std::string& className, const std::string& setter,
                                             const std::vector<networks::Arg>& args) {
  std::shared_ptr<PortalApi> call = PortalApi::make(className);
  if (call && call->setParamList(setter, args)) QZRestClient::execute(call);
}

nlohmann::json PortalDataProvider::keptValue(const std::string& key) const {
  auto it = substitutionDictionary.find(key);
  return it == substitutionDictionary.end() ? nlohmann::json() : *it;
}

networks::Arg PortalDataProvider::kept(const std::string& key) const {
  const nlohmann::json v = keptValue(key);
  if (v.is_string()) return networks::Arg(v.get<std::string>());
  if (v.is_boolean()) return networks::Arg(v.get<bool>());
  // Integers are tested before numbers in general, as is_number() is true for them too: 2 stays an
  // integer, while 2.5 becomes the text 2.500000.
  if (v.is_number_integer()) return networks::Arg(v.get<int64_t>());
  if (v.is_number()) return networks::Arg(std::to_string(v.get<double>()));
  // A file has to be recognised before the general object case below, which would send it as JSON
  // text.
  if (v.is_object() && v.contains("filePath")) {
    return networks::Arg(networks::FileParam{networks::textOf(v, "filePath").value_or(""),
                                             networks::textOf(v, "upload_name").value_or("")});
  }
  if (v.is_object() || v.is_array()) return networks::Arg(platform::dumpReplacing(v));
  return networks::Arg();
}

void PortalDataProvider::keep(nlohmann::json values) {
  substitutionDictionary = nlohmann::json::object();
  for (auto it = values.begin(); it != values.end(); ++it) {
    // A null is left out, so kept() later gives an empty Arg, just as for a key that was not
    // passed.
    if (!it.value().is_null()) substitutionDictionary[it.key()] = it.value();
  }
}

std::shared_ptr<networks::FetchedResultsController> PortalDataProvider::fetchRows(
    std::vector<networks::Condition> predicate, std::string sortKey, bool ascending, int limit) {
  networks::FetchRequest r;
  r.entity = entityName();
  r.predicate = std::move(predicate);
  r.sortKey = std::move(sortKey);
  r.ascending = ascending;
  r.limit = limit;
  auto c = std::make_shared<networks::FetchedResultsController>(r, this);
  c->performFetch();
  return c;
}

void PortalDataProvider::storeRows(const std::vector<nlohmann::json>& rows, bool replaceHeld) {
  if (replaceHeld) clearOldData();
  networks::PortalStore& store = networks::PortalStore::shared();
  // Rows made one after the other get rising stamps, also within one tick
  // of the clock, so a list read newest first is the answer's order turned
  // over rather than whatever ties fall to.
  for (nlohmann::json row : rows) {
    // A row that brings the key keeps its value, even when that value is null.
    if (!row.contains("updatetime")) {
      // With the last stamp and the clock both at 1000 the row gets 1001 and the next 1002; once
      // the clock reads 5000 the stamp is 5000.
      lastStamp_ = std::max(currentTime(), lastStamp_ + 1);
      row["updatetime"] = lastStamp_;
    }
    store.createObject(entityName(), std::move(row));
  }
  // Saving and reading again come before the report, so the delegate finds the new rows in
  // allDatas. An empty answer takes the same steps and counts as success.
  store.save();
  updateAllDatas();
  safeDelegate_QuerySuccessed(this);
}

int32_t PortalDataProvider::nextPageFor(int32_t pageSize) const {
  const auto held = static_cast<int32_t>(allDatas.size());
  // With pageSize 10, 0 rows held give page 1, 10 give page 2 and 11 give page 3. pageSize must be
  // above 0 because it divides.
  return (held + pageSize - 1) / pageSize + 1;
}
