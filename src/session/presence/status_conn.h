// The query side of presence: the frequent-contact query after each login,
// a repeating timer that asks for the status of exactly the users the
// current screen shows (each screen item at most once per status
// interval), and the portal's presence requests, answered with
// "com_tormi_orvix_im_status" when their notice list comes back.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/commands/presence.h"
#include "platform/run_loop.h"

// What a screen that shows presence tells the query timer about itself.
struct StatusView {
  enum class Kind { None, ContactList, TalkSession, UserInfo, ChatMessage, OrgTree };
  struct PathEntry {
    bool isDept = false;  // a Dept (not the company root or a group)
    int32_t deptType = 0;
    int32_t deptId = 0;
  };
  Kind kind = Kind::None;
  // The conversation list: each item's conv_id and conv_type.
  std::vector<std::pair<std::string, int32_t>> itemArray;
  // The chat screen and the conversation details: talkType 0 single, 1 group.
  std::string convId;
  int32_t talkType = 0;
  std::vector<int32_t> convEmps;
  // The profile card.
  int32_t empId = 0;
  // The organisation tree: the path shown.
  std::vector<PathEntry> deptArray;
};

// Implemented by the screens; they set themselves as curViewController
// when they appear and clear it when they disappear.
class StatusViewSource {
 public:
  virtual ~StatusViewSource() = default;
  virtual StatusView statusView() const = 0;
};

class StatusConn {
 public:
  static std::shared_ptr<StatusConn> getConn();

  // Query kind 1 (frequent contacts), then (re)starts the query timer on
  // the main thread and waits for it. NO without an engine context or when
  // the engine refuses.
  bool getCommonEmpStatus();
  // Main thread: a repeating timer of the status interval; every recorded
  // fetch time is forgotten and the current screen is asked for at once.
  void startGetStatusTimer();
  void stopGetStatusTimer();
  // Main thread: the query for the current screen.
  void getStatus();
  // Kind 3 for the listed users (sent in queries of at most 400 ids).
  bool getEmpStatus(const std::vector<std::string>& empIds);
  bool getDeptStatus(int32_t deptId);
  // The portal's request by account: 0 when a query went out, else -1 (and
  // an empty answer was posted).
  int getUserStatusByUserAccoutList(const std::vector<std::string>& accounts);
  // YES when these ids are exactly a waiting portal request (its key is
  // then removed).
  bool isStatusReqFromTormiApp(std::vector<std::string> empIds);
  void processStatusRspFromTormiApp(const _UserStatusNoticeList& list);

  void setCurViewController(std::weak_ptr<StatusViewSource> screen);
  std::shared_ptr<StatusViewSource> curViewController() const;
  std::shared_ptr<platform::Timer> getStatusTimer() const;
  std::vector<std::string> getStatusEmpIdStrArray() const;

 private:
  bool sendQuery(uint8_t kind, const std::vector<uint32_t>& ids);
  std::vector<std::string> idsForScreen(const StatusView& view, bool* deptQueried);

  mutable std::mutex mutex_;
  std::weak_ptr<StatusViewSource> cur_view_;
  std::shared_ptr<platform::Timer> timer_;
  std::vector<std::string> waiting_keys_;
};
