// OrgConn: the directory step of the post-login chain. Departments, then
// employee-department links, each requested when its stored stamp is older
// than the login answer's, come as pages of packets (or, when a sync-mode
// answer chose it, as a zipped text file of the file service); a part is
// stored in one call after its last page and only then is its stamp stored.
// The chain starts with the packets of the departments and goes on with
// the system groups, the robots and the offline messages. The employee change list and the rank, profession and area
// lists are asked for after the first presence list.
//
// Every waiting step has a deadline: a step whose pages stop coming (or
// never come) is closed and the chain goes on, so the offline messages are
// never held back by the directory; its stamp stays old and the next login
// repeats it. A page that cannot be read is reported through
// downloadOrgError and, likewise, the chain goes on.
//
// The answer handlers and the step openers run on the message thread; the
// deadlines fire on the main run loop. One mutex guards the gathered rows.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "session/roaming/chain_step.h"
#include "store/records/dept.h"
#include "store/records/emp.h"

struct _GetDeptListAck;
struct _GetUserDeptAck;
struct _GetUserListAck;
struct _GetDataListTypeAck;
struct _GetCompInfoAck;
class conn;

namespace engine {
struct OrgAttrAck;
}

class OrgConn {
 public:
  static std::shared_ptr<OrgConn> getConn();

  // The directory step of the login chain: the departments, then the links,
  // then `next` (default: system groups, robots, offline messages).
  void startDirectorySync(conn& c, std::function<void()> next = nullptr);

  // --- sync mode (packets or zipped files) ---
  // Sends the sync-mode request when a part changed, else goes on. The
  // login chain does not send it (it starts with the packets); a refresh
  // of one's own may. Its answer (107) is acted on whenever it comes: with
  // no download running it starts the sync it chose; during the chain's
  // packet download it only decides how the links go on.
  void getOrgSyncType(conn& c);
  void processGetOrgSyncTypeAck(conn& c, const _GetDataListTypeAck& ack);
  void syncDept(conn& c);
  void syncEmpDept(conn& c);
  // YES when at least one row was read and the rows were stored.
  bool parseAndSaveDeptData(conn& c, const std::filesystem::path& file);
  bool parseAndSaveEmpDeptData(conn& c, const std::filesystem::path& file);
  std::optional<OrgSyncTypeAck> orgSyncTypeAck() const;
  void setOrgSyncTypeAck(std::optional<OrgSyncTypeAck> ack);

  // --- packets ---
  bool getDeptInfo(conn& c);
  void processGetDeptList(conn& c, const _GetDeptListAck& ack);
  bool saveDept(conn& c);
  bool getEmpDeptInfo(conn& c);
  void processGetUserDept(conn& c, const _GetUserDeptAck& ack);
  // The company answer: the company and its stamp are stored.
  void processGetCompInfo(conn& c, const _GetCompInfoAck& ack);
  bool saveEmpDept2(conn& c);
  // The employee change list (after the first presence list).
  void getEmployeeInfo(conn& c);
  void processGetUserList(conn& c, const _GetUserListAck& ack);
  void saveEmp2(conn& c);
  // Ranks, then professions, then areas; each asked for when its stamp is
  // older, and its answer stored with its stamp before the next one.
  void getRankInfo(conn& c);
  void getProfInfo(conn& c);
  void getAreaInfo(conn& c);
  void processOrgAttrAck(conn& c, uint16_t command, const engine::OrgAttrAck& ack);
  // The rows of one attribute answer area: 4 digits of used length, then
  // records of a 16-bit length, a 32-bit id, a one-digit change kind and a
  // name (3 digits of length, then the bytes). False for a broken area.
  static bool parseOrgAttrArea(const uint8_t* area, size_t areaBytes, nlohmann::json& rows);

  // A broken page: logged, state 0 and "NO_CONNECT_NOTIFICATION".
  void downloadOrgError(conn& c, const std::string& reason);

  // The whole-database download of a first login (before the user's
  // database is opened): downloaded and unpacked into a scratch folder and
  // checked (it opens, its directory tables are there). Only then does it
  // become the user's database, or, when the user already has one, do its
  // directory tables replace that one's in one transaction (conversations
  // stay). True when the directory is in place and its stamps are stored.
  bool downloadOrgDb(conn& c);

  // The user database alone (the directory stamps of the server's copy),
  // with the database, the state and the tips left as they are: its
  // department and link stamps become the old ones and are stored. No road
  // of the login uses it.
  bool downloadOrgUserDb();

  // Packet counters of the running downloads (tests, logs).
  int deptPage() const;
  int userDeptPage() const;

 private:
  // List `index` of the rank, profession and area chain; the next one
  // follows its answer or its deadline, the area list ends the chain.
  void requestOrgAttr(conn& c, size_t index);
  bool saveDeptRows(conn& c, const nlohmann::json& rows);
  bool saveLinkRows(conn& c, const std::vector<EmpDeptDL>& links);
  void afterDepts(conn& c);
  void afterLinks(conn& c);
  void finishDirectory(conn& c);
  void openStep(conn& c, const char* what);
  bool fileStep(conn& c, bool depts);

  mutable std::mutex mutex_;
  nlohmann::json dept_array_ = nlohmann::json::array();
  std::vector<EmpDeptDL> emp_dept_array_;
  nlohmann::json emp_array_ = nlohmann::json::array();
  nlohmann::json attr_rows_ = nlohmann::json::array();
  std::atomic<int64_t> time_start_{0};  // seconds since 1970 at the request, for the log
  int dept_page_ = 0;
  int user_dept_page_ = 0;
  int attr_page_ = 0;
  // Which download is open: 0 none, 38 departments, 44 links, 42 employee
  // changes, 118/120/122 an attribute list. Pages of any other answer are
  // dropped.
  int open_download_ = 0;
  // The employee change list and the attribute lists run beside the chain.
  bool emp_open_ = false;
  uint16_t attr_open_ = 0;  // the answer command waited for
  std::optional<OrgSyncTypeAck> sync_type_ack_;
  std::function<void()> next_;
  session::ChainStep step_{"-[OrgConn directory step]"};
  session::ChainStep side_step_{"-[OrgConn getEmployeeInfo]"};
  session::ChainStep attr_step_{"-[OrgConn getRankInfo]"};
};

namespace session {

// The shared connection object when it is `c`, for deadlines that may fire
// after it is gone.
std::weak_ptr<conn> weakConn(conn& c);
// The acknowledgement of a directory-clean push (193), type 2.
void sendCleanOrgAck(conn& c, int32_t timestamp);

}  // namespace session
