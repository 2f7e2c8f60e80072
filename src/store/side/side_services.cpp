/*
 * Holds the process-wide services object and directory store that the side stores ask for, and
 * gives the default answers used until a session installs its own. One mutex guards both holders,
 * and it is held only while a shared pointer is copied or replaced, not while the object is used.
 * The defaults get the user and the time from the session, parents from the directory, and write
 * records through the conversation operations the caller passes in.
 */
#include "store/side/side_services.h"
#include "platform/checked_numbers.h"

#include <mutex>

#include "engine/commands/message.h"
#include "platform/bundle.h"
#include "store/directory/org_dao.h"
#include "store/side/conv_ops.h"
#include "store/side/side_tunables.h"
#include "store/store_env.h"

namespace store {
namespace {

// This and the two holders below are function-local statics, built on first use, so they work even
// when called during the static initialisation of another file.
std::mutex& servicesMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<SideServices>& services() {
  static std::shared_ptr<SideServices> s = std::make_shared<SideServices>();
  return s;
}

std::shared_ptr<OrgDAO>& directory() {
  static std::shared_ptr<OrgDAO> d;
  return d;
}

uint32_t decimalOrZero(const std::string& text) { return platform::integerInText<uint32_t>(text, 0); }

}  // namespace

int64_t SideServices::newMsgId() const {
  return static_cast<int64_t>(CLIENT_NewMsgId(decimalOrZero(session().currentUserId()), kMsgIdClientType,
                                              static_cast<uint32_t>(session().currentServerTime())));
}

std::string SideServices::localizedString(const std::string& key) const {
  std::string text = platform::Bundle::main().localizedString(key);
  // The bundle answers an unknown key with the key itself, which is turned into an empty text
  // here. A translation equal to its key therefore also reads as empty.
  return text == key ? std::string() : text;
}

// The parent text in memory is returned as it stands; only when it is empty is the stored tree
// asked. From there the department itself and the root 0 are dropped: for department 12, the ids
// 12, 5, 3, 0 give "5,3".
std::optional<std::string> SideServices::deptParentStr(int32_t dept_id) const {
  auto dir = sideDirectory();
  if (!dir) return std::nullopt;
  auto dept = dir->conn()->getDeptInMemoryByDeptId(dept_id);
  if (dept && !dept->deptParentDept.empty()) return dept->deptParentDept;
  std::vector<int32_t> parents;
  std::vector<std::string> names, names_eng;
  dir->getDeptParentByDeptIdAndParentDeptArrayAndParentDeptNameArrayAndParentDeptNameEngArray(
      std::to_string(dept_id), parents, names, names_eng);
  std::string text;
  for (int32_t id : parents) {
    if (id == dept_id || id == 0) continue;
    if (!text.empty()) text += ",";
    text += std::to_string(id);
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// The notice is recorded as sent by the signed-in user, under a fresh message id.
void SideServices::saveGroupNotifyMsg(ConvOps& ops, const std::string& conv_id, const std::string& msg,
                                      const std::string& time) {
  ops.addConvRecord(nlohmann::json::array({{{"conv_id", conv_id},
                                             {"emp_id", session().currentUserId()},
                                             {"msg_type", "8"},
                                             {"msg_body", msg},
                                             {"msg_time", time},
                                             {"read_flag", "0"},
                                             {"msg_flag", "0"},
                                             {"send_flag", "1"},
                                             {"file_name", ""},
                                             {"file_size", "0"},
                                             {"origin_msg_id", std::to_string(newMsgId())},
                                             {"msg_group_time", "0"},
                                             {"receipt_msg_flag", "0"}}}));
}

void SideServices::createSingleConversation(ConvOps& ops, const std::string& conv_id, const std::string& title) {
  // An existing conversation keeps its title, even when another one is passed.
  if (ops.searchConversationBy(conv_id)) return;
  ops.addConversation(nlohmann::json::array({{{"conv_id", conv_id},
                                               {"conv_type", "0"},
                                               {"conv_title", title},
                                               {"recv_flag", "0"},
                                               {"create_emp_id", session().currentUserId()},
                                               {"create_time", std::to_string(session().currentServerTime())}}}));
}

std::shared_ptr<SideServices> sideServices() {
  std::lock_guard<std::mutex> lock(servicesMutex());
  return services();
}

void setSideServices(std::shared_ptr<SideServices> s) {
  std::lock_guard<std::mutex> lock(servicesMutex());
  // A null argument brings the defaults back, so sideServices does not return null and callers use
  // it unchecked.
  services() = s ? std::move(s) : std::make_shared<SideServices>();
}

std::shared_ptr<OrgDAO> sideDirectory() {
  std::lock_guard<std::mutex> lock(servicesMutex());
  return directory();
}

// Null is accepted and clears the store. Callers have to test for it, as deptParentStr does.
void setSideDirectory(std::shared_ptr<OrgDAO> d) {
  std::lock_guard<std::mutex> lock(servicesMutex());
  directory() = std::move(d);
}

}  // namespace store
