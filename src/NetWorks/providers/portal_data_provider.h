// What the portal's concrete providers share on top of DataProvider: the
// latest descriptor in `api`, the kept request values read back as setter
// arguments, a fetch of the provider's entity with its filter and order,
// and the one way an answer's rows are stored (old rows of the filter go
// on a refresh, each new row is stamped, the store is saved, the rows are
// read again and success is reported).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/data_provider.h"
#include "NetWorks/portal_api.h"
#include "NetWorks/providers/answer_values.h"

namespace networks {

// Registers a group of entities once per process.
void registerEntitiesOnce(std::once_flag& flag, const std::vector<EntityDescription>& entities);

}  // namespace networks

namespace networks::detail {

// The answer's dictionary, or an empty object when it holds none.
inline const nlohmann::json& answerOf(const ServerResult& result) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  return result.dic && result.dic->is_object() ? *result.dic : kEmpty;
}

}  // namespace networks::detail

class PortalDataProvider : public DataProvider {
 public:
  std::shared_ptr<PortalApi> api;

 protected:
  // A new descriptor of the class with this provider as delegate, filled by
  // the setter, kept in `api` and handed to the executor. nullptr (and a
  // failure reported) when the class or the setter is unknown.
  // extras are put after the setter, before the call goes out.
  std::shared_ptr<PortalApi> send(const std::string& className, const std::string& setter,
                                  const std::vector<networks::Arg>& args,
                                  const std::vector<std::pair<std::string, std::string>>& extras = {});
  // The same without keeping it in `api` and with no delegate (fire and forget).
  static void sendWithoutDelegate(const std::string& className, const std::string& setter,
                                  const std::vector<networks::Arg>& args);

  // The kept value as a setter argument; absent when it was not kept.
  networks::Arg kept(const std::string& key) const;
  // The kept value, or null.
  nlohmann::json keptValue(const std::string& key) const;
  // Starts a new substitution dictionary from the present values.
  void keep(nlohmann::json values);

  // A fetch of this provider's entity, already performed.
  std::shared_ptr<networks::FetchedResultsController> fetchRows(std::vector<networks::Condition> predicate,
                                                                std::string sortKey, bool ascending,
                                                                int limit = 0);
  // The storing sequence of a list answer; rows without "updatetime" are
  // stamped with currentTime() as they are made, each later than the one
  // before. A refresh first removes the rows held, unless replaceHeld is
  // false (a page added to them).
  void storeRows(const std::vector<nlohmann::json>& rows, bool replaceHeld = true);
  // Next page of a paged list: ceiling(rows held / pageSize) + 1.
  int32_t nextPageFor(int32_t pageSize) const;

 private:
  double lastStamp_ = 0;
};
