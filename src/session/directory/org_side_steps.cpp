// The directory steps that follow the first presence list (the employee
// change list; ranks, professions and areas), the receive handlers of the
// directory answers, and their hooks into the presence step.
#include <cstring>
#include <iterator>

#include "engine/byte_order.h"
#include "engine/commands/directory.h"
#include "engine/commands/directory_lists.h"
#include "engine/result_codes.h"
#include "platform/clock.h"
#include "platform/utf8.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/avatars/emp_logo_conn.h"
#include "session/conn.h"
#include "session/directory/directory_tunables.h"
#include "session/directory/org_conn.h"
#include "session/presence/presence_hooks.h"
#include "session/roaming/user_data_conn.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "util/LogUtil.h"

using nlohmann::json;

namespace {

// Sent as the client type with both the employee change request and the three attribute requests.
constexpr uint8_t kSideStepClientType = 2;
// Each answer code is its request's code plus one (117 gives 118), and requestOrgAttr computes
// attr_open_ that way, so these values must stay in step with kAttrSteps.
constexpr uint16_t kRankAnswer = 118, kProfAnswer = 120, kAreaAnswer = 122;

// Maps an answer to the kind saveOrgAttrs stores it under: 118 gives 1, 120 gives 2, and anything
// else falls to 3, so a further list would need its own branch here.
int32_t kindOfAnswer(uint16_t command) {
  return command == kRankAnswer ? 1 : command == kProfAnswer ? 2 : 3;
}

// Reads n bytes as decimal digits without needing a terminator. A byte that is not a digit counts
// as 0 and does not stop the loop, so "0x12" reads as 12; the callers catch bad fields through
// their own length checks.
uint32_t readDigits(const uint8_t* p, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v * 10 + (p[i] >= '0' && p[i] <= '9' ? uint32_t(p[i] - '0') : 0);
  return v;
}

}  // namespace

// Appends one row per record. Rows read before a bad record stay in `rows` when this returns
// false, so the caller must discard them, as processOrgAttrAck does with its page.
bool OrgConn::parseOrgAttrArea(const uint8_t* area, size_t areaBytes, json& rows) {
  if (!area || areaBytes < 4) return false;
  // The leading four digits give the bytes in use including themselves: "0004" is a valid area
  // with no records, while a smaller value or one beyond the buffer is refused before anything is
  // read by it.
  const size_t used = readDigits(area, 4);
  if (used < 4 || used > areaBytes) return false;
  size_t at = 4;
  while (at < used) {
    // length(2) id(4) kind(1 digit) name length(3 digits) name
    if (used - at < 10) return false;
    // The record's length counts its 10 header bytes. It must fit in what is left, which keeps the
    // reads in bounds, and being at least 10 it makes the loop move forward.
    const size_t length = engine::loadBe16(area + at);
    if (length < 10 || length > used - at) return false;
    const uint32_t id = engine::loadBe32(area + at + 2);
    const uint32_t kind = readDigits(area + at + 6, 1);
    const size_t nameBytes = readDigits(area + at + 7, 3);
    // The two lengths must agree exactly: a 5-byte name needs a record length of 15, and any other
    // value fails the whole area.
    if (10 + nameBytes != length) return false;
    rows.push_back(json{{"attr_id", static_cast<int32_t>(id)},
                        {"update_type", static_cast<int32_t>(kind)},
                        {"attr_name", std::string(reinterpret_cast<const char*>(area + at + 10), nameBytes)}});
    at += length;
  }
  return true;
}

// --- employee changes ---

void OrgConn::getEmployeeInfo(conn& c) {
  // The stored stamp is compared with the server's: equal or newer means nothing to fetch, 0 means
  // only the stamp is saved, and anything between asks for the changes since the old stamp.
  const int32_t oldStamp = c.oldEmpUpdateTime.load(), newStamp = c.empUpdateTime.load();
  session::logf("%s,old time is %d , new time is %d", "-[OrgConn getEmployeeInfo:]", oldStamp, newStamp);
  if (oldStamp >= newStamp) return;
  if (oldStamp == 0) {
    // The first download on this device: the links brought every employee.
    OrvixUser::getDatabase()->saveEmpUpdateTime();
    return;
  }
  {
    // The gathering state is reset before the request goes out, because processGetUserList ignores
    // a page that arrives while emp_open_ is false.
    std::lock_guard<std::mutex> lock(mutex_);
    emp_array_ = json::array();
    user_dept_page_ = 0;
    emp_open_ = true;
  }
  // When the deadline passes, the pages gathered so far are thrown away and the stamp is not
  // saved, so an incomplete list is never applied.
  side_step_.open(session::kDirectoryStepTimeoutSeconds, [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    emp_open_ = false;
    emp_array_ = json::array();
  });
  c.withContext([&](_ConnCB* ctx) {
    return ctx ? CLIENT_GetUserList(ctx, static_cast<uint32_t>(oldStamp), kSideStepClientType) : -1;
  });
}

// Takes one page of the change list. Pages collect in emp_array_ until one arrives with value7
// equal to 0; then saveEmp2 applies them together.
void OrgConn::processGetUserList(conn& c, const _GetUserListAck& ack) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A page that comes after the deadline, or after a bad page ended the run, is dropped here.
    if (!emp_open_) return;
    ++user_dept_page_;
  }
  if (ack.result != 0) {
    session::logf("员工资料同步失败");
    return;
  }
  // The page is parsed into a local array first, without the lock, so emp_array_ receives rows
  // only from pages that passed both checks below.
  json page = json::array();
  int cursor = 0;
  int ret;
  engine::UserListItem item{};
  while ((ret = CLIENT_ParseUserList(ack.area, &cursor, &item)) == engine::kOk) {
    page.push_back(json{{"emp_id", std::to_string(item.userId)}, {"update_type", item.mark}});
  }
  // Ends the run and discards the earlier pages too. It takes mutex_ itself, so it must not be
  // called with the lock held.
  auto drop = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    emp_open_ = false;
    emp_array_ = json::array();
  };
  // The parser has to stop at the end of the list; any other code means the page was not read
  // through, and the whole run is given up.
  if (ret != engine::kListEnd) {
    session::logf("%s", ret == engine::kErrInvalidArgument ? "Parameter error" : "Package error");
    session::logf("没有解析完成，需要重新获取");
    drop();
    side_step_.close();
    return;
  }
  // A page that parses well but holds a different number of rows than the answer announces also
  // ends the run.
  if (page.size() != ack.recordCount) {
    session::logf("解析完成，但数据不一致");
    drop();
    side_step_.close();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& e : page) emp_array_.push_back(std::move(e));
    // A non-zero value7 means another page follows, so the step is opened again with a fresh
    // deadline and emp_open_ stays true.
    if (ack.value7 != 0) {
      side_step_.open(session::kDirectoryStepTimeoutSeconds, [drop] { drop(); });
      return;
    }
    session::logf("变化的员工总页数:%d", user_dept_page_);
    emp_open_ = false;
  }
  // The step is closed and the lock released before saveEmp2, which locks mutex_ again; calling it
  // inside the block above would deadlock.
  side_step_.close();
  saveEmp2(c);
}

void OrgConn::saveEmp2(conn& c) {
  const int32_t started = c.getCurrentTime();
  json gathered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The rows are moved out under the lock so that the database work below runs without it.
    gathered = std::move(emp_array_);
    emp_array_ = json::array();
  }
  // Every entry, whatever its change kind, marks the stored details as
  // stale: the profile is fetched again the next time it is shown.
  auto db = OrvixDAO::getDatabase();
  for (const json& e : gathered) db->updateEmpInfoFlag(e.value("emp_id", ""));
  session::logf("%s,addorupdate %d ,delete %d", "-[OrgConn saveEmp2]", static_cast<int>(gathered.size()), 0);
  // Saved after the flags are set, and also when the list was empty. Ending before this point
  // leaves the stamp unsaved.
  OrvixUser::getDatabase()->saveEmpUpdateTime();
  session::logf("同步员工资料完成完成,%d", static_cast<int>(c.getCurrentTime() - started));
}

// --- ranks, professions, areas ---

namespace {

// One attribute list: its log name, its request code, and pointers to the conn members holding the
// stored and the server's stamp, so requestOrgAttr can serve all three.
struct AttrStep {
  const char* name;
  uint16_t request;
  std::atomic<int32_t> conn::*oldStamp;
  std::atomic<int32_t> conn::*newStamp;
};

// The order is the order of the steps: the index passed to requestOrgAttr points in here, and
// processOrgAttrAck follows the same order from rank to profession to area.
const AttrStep kAttrSteps[] = {
    {"-[OrgConn getRankInfo]", 117, &conn::oldRankUpdateTime, &conn::newRankUpdateTime},
    {"-[OrgConn getProfInfo]", 119, &conn::oldProfUpdateTime, &conn::newProfUpdateTime},
    {"-[OrgConn getAreaInfo]", 121, &conn::oldAreaUpdateTime, &conn::newAreaUpdateTime},
};

}  // namespace

void OrgConn::getRankInfo(conn& c) { requestOrgAttr(c, 0); }
void OrgConn::getProfInfo(conn& c) { requestOrgAttr(c, 1); }
void OrgConn::getAreaInfo(conn& c) { requestOrgAttr(c, 2); }

// Requests one list, or moves on to the next when this one is up to date. With ranks and
// professions current and areas old, a call with index 0 passes through 1 and sends request 121.
void OrgConn::requestOrgAttr(conn& c, size_t index) {
  const AttrStep& s = kAttrSteps[index];
  const bool last = index + 1 == std::size(kAttrSteps);
  const int32_t oldStamp = (c.*s.oldStamp).load(), newStamp = (c.*s.newStamp).load();
  session::logf("%s,old time is %d , new time is %d", s.name, oldStamp, newStamp);
  if (oldStamp >= newStamp) {
    // Nothing has been opened yet at this point, so skipping a list needs no clean-up.
    if (!last) requestOrgAttr(c, index + 1);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only this answer code is accepted from now on. It is set before the send so that a quick
    // answer is not refused.
    attr_open_ = static_cast<uint16_t>(s.request + 1);  // each answer follows its request's code
    attr_rows_ = json::array();
    attr_page_ = 0;
  }
  // The deadline can pass after the connection is gone, so the callback keeps a weak reference and
  // continues only if the conn still exists.
  std::weak_ptr<conn> weak = session::weakConn(c);
  attr_step_.open(session::kDirectoryStepTimeoutSeconds, [this, weak, index, last] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      attr_open_ = 0;
    }
    // A list that times out does not hold up the others; after the areas there is nothing left to
    // start.
    if (last) return;
    if (auto live = weak.lock()) requestOrgAttr(*live, index + 1);
  });
  c.withContext([&](_ConnCB* ctx) {
    return ctx ? CLIENT_GetOrgAttrInfo(ctx, s.request, static_cast<uint32_t>(oldStamp), kSideStepClientType) : -1;
  });
}

// Gathers the pages of the open list, stores them after the last one and starts the next list. A
// failed answer or a failed save still leads on to the next list.
void OrgConn::processOrgAttrAck(conn& c, uint16_t command, const engine::OrgAttrAck& ack) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refuses an answer to a list that was finished or timed out; attr_open_ is 0 when none is
    // open.
    if (attr_open_ != command) return;
    ++attr_page_;
  }
  auto goOn = [this, &c, command] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      attr_open_ = 0;
    }
    // The old step is closed first because the next request opens the same attr_step_; closing it
    // afterwards would end the new deadline.
    attr_step_.close();
    if (command == kRankAnswer) {
      getProfInfo(c);
    } else if (command == kProfAnswer) {
      getAreaInfo(c);
    }
  };
  json page = json::array();
  // The page is accepted only if the result is 0, the area parses to its end and the row count
  // equals value8. Otherwise the list is abandoned along with its earlier pages.
  if (ack.result != 0 || !parseOrgAttrArea(ack.area, sizeof ack.area, page) || page.size() != ack.value8) {
    session::logf("%s,应答有误 %d", "-[OrgConn processOrgAttrAck:]", static_cast<int>(command));
    goOn();  // the stamp stays old: the next login asks again
    return;
  }
  json gathered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& row : page) attr_rows_.push_back(std::move(row));
    // More pages follow. Unlike the employee list, the deadline is not renewed, so all pages of
    // one list share the time set at the request.
    if (ack.value6 != 0) return;
    gathered = std::move(attr_rows_);
    attr_rows_ = json::array();
  }
  const int32_t kind = kindOfAnswer(command);
  // Stamps move only after a successful save. The copy in conn is raised as well, so a later
  // requestOrgAttr on this connection finds old equal to new and skips the list.
  if (OrvixDAO::getDatabase()->saveOrgAttrs(kind, gathered)) {
    auto user = OrvixUser::getDatabase();
    if (kind == 1) {
      user->saveRankUpdateTime();
      c.oldRankUpdateTime = c.newRankUpdateTime.load();
    } else if (kind == 2) {
      user->saveProfUpdateTime();
      c.oldProfUpdateTime = c.newProfUpdateTime.load();
    } else {
      user->saveAreaUpdateTime();
      c.oldAreaUpdateTime = c.newAreaUpdateTime.load();
    }
  }
  goOn();
}

void OrgConn::processGetCompInfo(conn& c, const _GetCompInfoAck& ack) {
  (void)c;
  if (ack.result != 0) return;
  // The field may be full with no terminating zero, so strnlen bounds the read to its size.
  const std::string name =
      platform::validUtf8Field(std::string_view(ack.info.text18, strnlen(ack.info.text18, sizeof ack.info.text18)));
  OrvixDAO::getDatabase()->addCompany(std::to_string(ack.info.companyId), name);
  OrvixUser::getDatabase()->saveCompUpdateTime();
}

namespace session {
namespace {

// The presence step's follow-ups: the directory's own steps, the changed
// avatars and the roaming lists.
class DirectoryPresenceHooks : public PresenceHooks {
 public:
  // Starting the ranks is enough: professions and areas follow from them through requestOrgAttr
  // and processOrgAttrAck.
  void getRankInfo(conn& c) override { OrgConn::getConn()->getRankInfo(c); }
  void getEmployeeInfo(conn& c) override { OrgConn::getConn()->getEmployeeInfo(c); }
  void syncEmpLogo(conn&) override { EmpLogoConn::getConn()->syncEmpLogo(); }
  void sendUserDataSync(conn&, int dataType) override { UserDataConn::getConn()->sendUserDataSync(dataType); }
};

}  // namespace

void installDirectoryHandlers() {
  registerCommandHandler(34, [](conn& c, const uint8_t* body) {
    OrgConn::getConn()->processGetCompInfo(c, bodyAs<_GetCompInfoAck>(body));
  });
  registerCommandHandler(38, [](conn& c, const uint8_t* body) {
    OrgConn::getConn()->processGetDeptList(c, bodyAs<_GetDeptListAck>(body));
  });
  registerCommandHandler(42, [](conn& c, const uint8_t* body) {
    OrgConn::getConn()->processGetUserList(c, bodyAs<_GetUserListAck>(body));
  });
  registerCommandHandler(44, [](conn& c, const uint8_t* body) {
    OrgConn::getConn()->processGetUserDept(c, bodyAs<_GetUserDeptAck>(body));
  });
  registerCommandHandler(107, [](conn& c, const uint8_t* body) {
    OrgConn::getConn()->processGetOrgSyncTypeAck(c, bodyAs<_GetDataListTypeAck>(body));
  });
  for (uint16_t answer : {kRankAnswer, kProfAnswer, kAreaAnswer}) {
    // The three lists share one handler. The code is captured by value because the loop variable
    // is gone when an answer arrives, and processOrgAttrAck needs it to tell the lists apart.
    registerCommandHandler(answer, [answer](conn& c, const uint8_t* body) {
      OrgConn::getConn()->processOrgAttrAck(c, answer, bodyAs<engine::OrgAttrAck>(body));
    });
  }
  setPresenceHooks(std::make_shared<DirectoryPresenceHooks>());
}

}  // namespace session
