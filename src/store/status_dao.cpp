/*
 * Limits how often a status is asked for by comparing the clock with the second stored for an id
 * and kind. needGetStatusAndType ties the rest together: a first question inserts a row, a later
 * one past the interval updates it. The time is written before the answer is given, so it marks
 * the decision to ask and not a finished request.
 */
#include "store/status_dao.h"

#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "store/store_env.h"
#include "store/store_log.h"

namespace {

int64_t statusNowSeconds() { return platform::Clock::current().wallMillis() / 1000; }

}  // namespace

std::shared_ptr<StatusDAO> StatusDAO::getDatabase() {
  static std::shared_ptr<StatusDAO> shared = std::make_shared<StatusDAO>();
  return shared;
}

void StatusDAO::createTable() { createStatusTable(); }

bool StatusDAO::needGetStatusAndType(const std::string& status_id, int status_type) {
  nlohmann::json rows = querySql(
      {"select status_time from get_status_time where status_id = ? and status_type = ?", {status_id, status_type}});
  if (rows.empty() || !rows[0].contains("status_time")) {
    saveStatusTimeAndType(status_id, status_type);
    return true;
  }
  // A time that is not a number (a damaged row) is due: asking again
  // writes a sound one.
  const auto& stored = rows[0]["status_time"];
  const int64_t last = stored.is_number() ? platform::jsonInteger<int64_t>(stored, 0) : 0;
  // With an interval of 60 and a stored time of 1000, 1059 is too early and 1060 is due. A damaged
  // time counts as 0 and is therefore long past.
  if (statusNowSeconds() - last < store::session().statusIntervalSeconds()) return false;
  store::storeLog(std::string(__func__) + "," + status_id + "," + std::to_string(status_type));
  modifyStatusTimeAndType(status_id, status_type);
  return true;
}

void StatusDAO::saveStatusTimeAndType(const std::string& status_id, int status_type) {
  operateSqlDatabaseToResult(
      {"insert into get_status_time(status_type, status_id, status_time) values (?, ?, ?)",
       {status_type, status_id, statusNowSeconds()}},
      _handle, nullptr);
}

void StatusDAO::modifyStatusTimeAndType(const std::string& status_id, int status_type) {
  operateSqlDatabaseToResult(
      {"update get_status_time set status_time = ? where status_id = ? and status_type = ?",
       {statusNowSeconds(), status_id, status_type}},
      _handle, nullptr);
}

// Empties the whole table whatever the age of its rows, so the next question for any id and kind
// is due.
void StatusDAO::deleteInvalidStatusTime() {
  operateSqlDatabaseToResult("delete from get_status_time", _handle, nullptr);
}
