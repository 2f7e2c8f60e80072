// Schedule helper items: dated reminders in "datehelper_new" with their
// invited employees in "helper_emp". Read state "is_read": 2 newly
// received, 1 unread, 0 read; an item counts as unread while it is above
// 0. "start_date" is the start day as text and is compared as text.
#include "platform/clock.h"
#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_like.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// The keys taken from an incoming item when it is stored. The same names are read back in itemOf
// and written out in the SQL below, so the spelling "warnning" has to stay the same in all of
// them.
const std::vector<std::string> kItemKeys = {
    "helper_id",  "group_id", "helper_title", "helper_detail", "helper_create_emp_id", "create_time",
    "start_time", "end_time", "start_date",   "warnning_type", "warnning_str",         "is_read"};

// The derived fields an item gets besides the basic ones.
enum ItemFields : unsigned {
  // Each value is one bit, so a caller joins what it needs: kCreatorName | kRingStr | kIsRead is
  // 7. A field that was not asked for keeps the default of a new helperObject, which must not be
  // taken for the stored value.
  kBasic = 0,
  kCreatorName = 1,
  kRingStr = 2,
  kIsRead = 4,
  kGroupId = 8,
};

std::shared_ptr<helperObject> itemOf(ConvDAO& dao, const json& row, unsigned fields) {
  auto item = std::make_shared<helperObject>();
  item->helper_id = rowText(row, "helper_id");
  item->helper_name = rowText(row, "helper_title");
  item->helper_detail = rowText(row, "helper_detail");
  item->create_emp_id = rowInt(row, "helper_create_emp_id");
  item->create_time = rowText(row, "create_time");
  item->start_time = rowText(row, "start_time");
  item->end_time = rowText(row, "end_time");
  item->ring_type = rowInt(row, "warnning_type");
  item->start_date = rowText(row, "start_date");
  // This is a separate name lookup for each item, which is why lists that show no creator leave
  // the flag out. It uses create_emp_id, so that field has to be set first.
  if (fields & kCreatorName) item->create_emp_name = dao.getEmpNameByEmpId(std::to_string(item->create_emp_id.get()));
  if (fields & kRingStr) item->ring_str = rowText(row, "warnning_str");
  if (fields & kIsRead) item->is_read = rowInt(row, "is_read");
  if (fields & kGroupId) item->group_id = rowText(row, "group_id");
  return item;
}

store::HelperList itemsOf(ConvDAO& dao, const json& rows, unsigned fields) {
  store::HelperList list;
  for (const json& row : rows) list.push_back(itemOf(dao, row, fields));
  return list;
}

int32_t scheduleCountOf(ConvDAO& dao, const SqlStatement& sql) {
  json rows = dao.querySql(sql);
  // A count(*) query gives exactly one row; any other number means that the read failed, and 0 is
  // returned. The query must name its count "n".
  return rows.size() == 1 ? rowInt(rows[0], "n") : 0;
}

}  // namespace

// --- Writing ---

void ConvDAO::addHelperSchedule(const json& items) {
  if (!items.is_array()) return;
  for (const json& d : items) {
    // Every item is stored by a statement of its own, without a transaction, so one that fails
    // does not undo those before it. Entries that are not objects are skipped.
    if (d.is_object()) step("-[ConvDAO addHelperSchedule:]", replaceIntoTableNewInfoKeys("datehelper_new", d, kItemKeys));
  }
}

void ConvDAO::addHelperEmp(const json& members) {
  if (!members.is_array()) return;
  const char* op = "-[ConvDAO addHelperEmp:]";
  auto conn = store::convConn();
  const int32_t start = conn->getCurrentTime();
  // The statements are built before the transaction begins, so that it spans only their execution.
  std::vector<SqlStatement> statements;
  for (const json& d : members) {
    if (d.is_object()) statements.push_back(replaceIntoTableNewInfoKeys("helper_emp", d, {"helper_id", "emp_id"}));
  }
  TransactionScope transaction(*this);
  if (!transaction.begun()) {
    storeLog(std::string(op) + ",could not begin the transaction");
    return;
  }
  // A failing row is left out; the others are still committed.
  for (const SqlStatement& sql : statements) step(op, sql);
  commitTransaction();
  storeLog("end - start is " + std::to_string(conn->getCurrentTime() - start));
}

// Only the item itself goes. Its rows in helper_emp stay until deleteHelperScheduleMember is
// called with the same id.
void ConvDAO::deleteHelperSchedule(const std::string& helper_id) {
  step("-[ConvDAO deleteHelperSchedule:]", {"delete from datehelper_new where helper_id = ?", {helper_id}});
}

void ConvDAO::deleteHelperScheduleMember(const std::string& helper_id) {
  step("-[ConvDAO deleteHelperScheduleMember:]", {"delete from helper_emp where helper_id = ?", {helper_id}});
}

void ConvDAO::stepOrLogError(const char* operation, const SqlStatement& sql) {
  if (!stepOk(step(operation, sql))) storeLog(std::string(operation) + ",error");
}

// Only state 1 becomes 0. An item of that day still at 2 stays there until setNewestBeUnread or
// setHadReadedByHelperID changes it.
void ConvDAO::setHadReaded(const std::string& start_date) {
  stepOrLogError("-[ConvDAO setHadReaded:]",
           {"update datehelper_new set is_read = 0 where is_read = 1 and start_date = ?", {start_date}});
}

// Ends the "newly received" state of all items at once. getNewestGetSchedule selects on that
// state, so it has to be called before this; afterwards it finds nothing until new items are
// stored with 2.
void ConvDAO::setNewestBeUnread() {
  stepOrLogError("-[ConvDAO setNewestBeUnread]", "update datehelper_new set is_read = 1 where is_read = 2");
}

// Unlike the update by date, this takes an item from 2 straight to 0 as well as from 1.
void ConvDAO::setHadReadedByHelperID(const std::string& helper_id) {
  stepOrLogError("-[ConvDAO setHadReadedByHelperID:]",
           {"update datehelper_new set is_read = 0 where is_read > 0 and helper_id = ?", {helper_id}});
}

void ConvDAO::updateHelperRingTypeByIDTypeTypeName(const std::string& helper_id, int32_t type,
                                                  const std::string& name) {
  stepOrLogError("-[ConvDAO updateHelperRingTypeByID:Type:TypeName:]",
           {"update datehelper_new set warnning_type = ?, warnning_str = ? where helper_id = ?",
            {type, name, helper_id}});
}

// --- Reading ---

store::HelperList ConvDAO::getHelperSchedule() {
  return itemsOf(*this, querySql("select * from datehelper_new order by start_time desc"), kBasic);
}

std::shared_ptr<helperObject> ConvDAO::getNewestHelperSchedule() {
  // The read state sorts first, so a newly received item (2) comes before an unread one (1), and
  // either before a read one (0) that was created later. The creation time decides only between
  // items of equal state.
  json rows = querySql("select * from datehelper_new order by is_read desc, create_time desc limit 1");
  if (rows.empty()) return nullptr;
  auto item = itemOf(*this, rows[0], kBasic);
  // The number covers all unread items in the table, not just the one returned.
  item->unread = getUnreadHelperNum();
  return item;
}

bool ConvDAO::isTheDateHasSchedule(const std::string& date) {
  return scheduleCountOf(*this, {"select count(*) as n from datehelper_new where start_date = ?", {date}}) > 0;
}

store::HelperList ConvDAO::getTheDateSchedule(const std::string& date) {
  store::HelperList list = itemsOf(
      *this, querySql({"select * from datehelper_new where start_date = ? order by rowid", {date}}), kCreatorName | kRingStr);
  // Fetching a day's list also marks it read. With items in the states 2, 1 and 0,
  // getUnreadHelperNumByDate gives 2 before this call and 1 after it, because the item at 2 is not
  // touched. The returned items carry no read state, as kIsRead is not asked for.
  setHadReaded(date);
  return list;
}

store::HelperList ConvDAO::getTheDateAndFollowingSchedule(const std::string& date) {
  // The comparison is by text, so it follows the calendar only for dates written year first with a
  // fixed number of digits: as text, "9" comes after "10".
  json rows = querySql({"select * from datehelper_new where start_date >= ? order by start_time asc", {date}});
  store::HelperList list = itemsOf(*this, rows, kCreatorName | kRingStr | kIsRead);
  if (list.empty()) return list;
  // The clock is read once, so the whole list is marked against the same moment.
  const int64_t now = platform::Clock::current().wallMillis();
  store::markReminderDays(list, &now);
  // Runs one member query per item. Only invited employees with a directory row count: of three
  // invited ids with one known, the size is 1 and the item is no group item.
  for (auto& item : list) item->is_group = getEmpByhelperid(item->helper_id.get()).size() > 1;
  return list;
}

store::HelperList ConvDAO::getNewestGetSchedule() {
  json rows = querySql("select * from datehelper_new where is_read = 2 order by start_time asc");
  store::HelperList list = itemsOf(*this, rows, kCreatorName | kRingStr | kIsRead);
  // No current time is handed over here, unlike in getTheDateAndFollowingSchedule.
  store::markReminderDays(list, nullptr);
  return list;
}

std::shared_ptr<helperObject> ConvDAO::getTheDateScheduleByID(const std::string& helper_id) {
  json rows = querySql({"select * from datehelper_new where helper_id = ?", {helper_id}});
  if (rows.empty()) return nullptr;
  return itemOf(*this, rows[0], kCreatorName | kRingStr | kGroupId);
}

std::shared_ptr<helperObject> ConvDAO::getTheDateScheduleByGroupID(const std::string& conv_id) {
  json rows = querySql({"select * from datehelper_new where group_id = ? order by rowid", {conv_id}});
  if (rows.empty()) return nullptr;
  // Several items can belong to one group. The rows ascend by rowid, so the last one has the
  // highest: of rowids 3 and 8, the item at 8 is returned.
  return itemOf(*this, rows.back(), kCreatorName | kRingStr | kGroupId);
}

store::MemberList ConvDAO::getEmpByhelperid(const std::string& helper_id) {
  store::MemberList list;
  // The subquery only filters, so an employee listed twice for the item still appears once. The
  // order is that of the employee table, not that of the invitations.
  for (const json& row : querySql({"select * from employee where emp_id in "
                                   "(select emp_id from helper_emp where helper_id = ?) order by rowid",
                                   {helper_id}})) {
    list.push_back(getEmpByDicData(row));
  }
  return list;
}

std::optional<std::string> ConvDAO::getGroupIdByHelperID(const std::string& helper_id) {
  json rows = querySql({"select group_id from datehelper_new where helper_id = ?", {helper_id}});
  // Nothing means that there is no such item or that its row carries no group_id; an item stored
  // with an empty group id gives an empty text instead.
  if (rows.empty() || !rows[0].contains("group_id")) return std::nullopt;
  return rowText(rows[0], "group_id");
}

// --- Counts ---

int32_t ConvDAO::getUnreadHelperNum() {
  // Counts the states 1 and 2 together, so setNewestBeUnread does not change the result while
  // setHadReaded can lower it.
  return scheduleCountOf(*this, "select count(*) as n from datehelper_new where is_read > 0");
}

int32_t ConvDAO::getUnreadHelperNumByDate(const std::string& date) {
  return scheduleCountOf(*this,
                         {"select count(*) as n from datehelper_new where start_date = ? and is_read > 0", {date}});
}

// An item whose is_read is null is in neither this count nor the unread one, since both
// comparisons fail for it.
int32_t ConvDAO::getHadreadHelperNumByDate(const std::string& date) {
  return scheduleCountOf(*this,
                         {"select count(*) as n from datehelper_new where start_date = ? and is_read = 0", {date}});
}

int32_t ConvDAO::getUnreadHelperNumByYearMonth(const std::string& year_month) {
  // The month is searched as a part of the start date, so "2024-03" finds "2024-03-15". It must be
  // written just as the stored dates are. kLikeEscape has to follow the placeholder directly, as
  // the escape clause belongs to the LIKE before it.
  return scheduleCountOf(*this, {std::string("select count(*) as n from datehelper_new where start_date like ?") +
                                     store::kLikeEscape + " and is_read > 0",
                                 {store::containsPattern(year_month)}});
}

int32_t ConvDAO::getHadreadHelperNumByYearMonth(const std::string& year_month) {
  // Uses the same pattern as the unread count of the month, so that both look at the same items; a
  // change to one pattern has to be made in the other.
  return scheduleCountOf(*this, {std::string("select count(*) as n from datehelper_new where start_date like ?") +
                                     store::kLikeEscape + " and is_read = 0",
                                 {store::containsPattern(year_month)}});
}
