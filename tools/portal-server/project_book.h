// The projects and members side of the test portal. Fixtures give the
// listed projects and the members; on top of them the book keeps the
// projects the client creates ("insterProject.do"), which later project
// lists of that type show first, and checks what a project record must
// hold. A project record that names an existing "ID" (created here or
// listed in the fixtures) is saved in place, and its details answer what
// was saved.
// The member list ("getUser.do") is filtered by the asked name, as the
// office server searches people.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace portalserver {

class ProjectBook {
 public:
  // The answer to one request of these paths, from the fixture answer and
  // the request's fields; the fixture unchanged for any other path.
  nlohmann::json answer(const std::string& path, const std::multimap<std::string, std::string>& params,
                        nlohmann::json fixture, int64_t nowMillis, const nlohmann::json& fixtures);

 private:
  nlohmann::json insert(const std::multimap<std::string, std::string>& params, int64_t nowMillis,
                        const nlohmann::json& fixtures);
  static nlohmann::json details(const nlohmann::json& kept, const nlohmann::json& fixture, int64_t nowMillis);
  void addCreated(nlohmann::json& list, const std::multimap<std::string, std::string>& params) const;

  // Created and saved projects, in the order they were created.
  std::vector<nlohmann::json> projects_;
  int nextId_ = 1;
};

}  // namespace portalserver
