// conn: the one IM connection object of the process. It owns the protocol
// engine's context, the current user and its credentials, the connection
// state (0 not connected, 1 connecting, 2 loading the directory, 3
// receiving, 4 normal) that the state monitor mirrors, the deadlines of the
// requests that wait for an answer, the server clock, and the message
// thread that takes every received record from the engine.
//
// Adding a receive handler. Every command code is dispatched through the
// registry of session/command_registry.h. A family of commands lives in its
// own file of src/session/ with an install function that registers one
// handler per code:
//     void installMessageHandlers() {
//       session::registerCommandHandler(63, [](conn& c, const uint8_t* body) {...});
//     }
// declare it in session/command_handlers.h and add one call to
// session::installCommandHandlers() (command_handlers.cpp). A handler runs on
// the message thread and gets the engine's host-order body for the length
// of the call only (copy it with session::bodyAs<T>, command_registry.h);
// work that must run later goes through addTaskToQueue with an object made
// from it. A code without a handler is dropped without a trace. The
// diagnostic line of a code that has one (receiveLoopLine) is written by
// the loop before the handler runs.
//
// Adding a request sender. A sender is a member (declared below in the
// section of its family, defined in the family's file) that calls
//     sendRequest("-[conn quitGroup:]", session::RequestKind::QuitGroup,
//                 [&](_ConnCB* ctx) { return CLIENT_QuitGroup(ctx, id); });
// which checks that the user is online, hands the one request to the
// engine, and only when the engine accepted it marks the kind as waiting
// and starts that request's own deadline (session/request_deadlines.h).
// The answer's handler calls stopTimeoutTimer(kind), which ends the oldest
// waiting request of that kind and no other. Pass RequestKind::None for a
// request that has no deadline.
//
// Hooks of the login chain: the login answer's report (result, flags,
// server clock, user online) is LoginConn's; everything after an accepted
// login is the callback set with LoginConn::setAcceptedHandler
// (session/login_conn.h). The session manager's part (network, application
// state, reconnect) is session/session_manager_hooks.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/conn_cb.h"
#include "platform/dispatch_queue.h"
#include "session/request_deadlines.h"
#include "session/messages/outgoing_message.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "store/records/msg_notice.h"
#include "store/records/atomic_property.h"
#include "store/records/session_records.h"


namespace platform {
class SocketClient;
}  // namespace platform

struct _SendMSGAck;
struct _MSGNotice;
struct _GetUserStateListAck;
struct _UserStatusNoticeList;
struct _MsgReadNotice;
struct _BroadcastNotice;

class conn {
 public:
  // The shared instance, created on first use.
  static std::shared_ptr<conn> getConn();
  // Ends the shared instance: threads stopped and joined, engine context
  // torn down, the shared reference cleared (the next getConn makes a new
  // one).
  static void destroyConn();
  // True on a thread that is destroying a conn: what it logs then must not
  // reach for the shared instance (at exit that instance is the one going).
  static bool isTearingDown();

  conn();
  ~conn();
  conn(const conn&) = delete;
  // Stops every thread of the object and waits for them (idempotent).
  void shutdown();
  conn& operator=(const conn&) = delete;

  // --- life of the link (background threads only: they block) ---
  // Key file, fresh engine context, access step and connection; true when
  // the link is up. A failure posts the login code and leaves state 0.
  bool initConn();
  void reInitConn();
  void uninitConn();
  void closeConn() { uninitConn(); }
  // Sends the login with the stored account and password (the arguments
  // are not used); starts the message thread and the login deadline.
  bool loginAndPasswd(const std::string& unusedAccount = {}, const std::string& unusedPassword = {});
  // Logout request (kind 3 with the exit type), state 0, user offline; exit
  // type 1 also sets the stored logout flag. Returns 1.
  int logout(int exitType);
  int logout();
  // The engine context for companions that call the engine directly; null
  // before initConn. Prefer withContext, which keeps a tear-down out.
  _ConnCB* getConnCB() const;
  // Runs f with the engine context (null when there is none) while no
  // tear-down can free it; answers f's result.
  int withContext(const std::function<int(_ConnCB*)>& f) const;
  // One line into the engine log; false without an engine context.
  bool debug(const std::string& text);
  // -1 without a context, -2 when the link is neither up nor ended by a
  // kick, 0 otherwise.
  int getOnLineState() const;
  // The stored "last_connect_ip" and "last_connect_port" into
  // lastConnectIp and lastConnectPort (nothing else reads them; the
  // session's road remembers its server through the access step).
  void getLastConnectData();
  // dnextTime := the current whole seconds since 1970.
  void getTickCountByNext();
  // Opens a TCP connection to the IPv4 address and port without blocking,
  // as a socket of the calling thread's run loop; a failed connection
  // writes "连接失败" on the console. False when it could not be started.
  bool CreateSocketClientPORT(const std::string& ipv4, int port);

  // --- state and notifications ---
  void setConnStatus(int status);
  int connStatus() const { return conn_status_.load(); }
  // 2 when the directory stamps say the directory must be fetched, else 3.
  void setCurConnStatus();
  void setDownloadOrgTips(const std::string& tips);
  std::string downloadOrgTips() const { return download_org_tips_.get(); }
  std::string getTips() const;
  // Posts "com_tormi_orvix_im_login" with {"login_ret_code": code}.
  void sendTormiLoginNotification(int code);
  // Posts "ORG_NOTIFICATION" with command 28: the directory screens reload.
  void sendRefreshOrgNotification();

  // --- small requests ---
  bool setRcvFlagOfConvAndRcvMsgFlag(const std::string& convId, int rcvMsgFlag);
  int getCompInfo() { return 1; }
  int changeUserStatus(int status);

  // --- server clock and message ids ---
  // Server time of the login answer plus the local seconds since it came.
  int32_t getCurrentTime() const;
  std::string getSCurrentTime() const;
  int64_t getNewMsgId() const;
  // Sets the server clock: nServerCurrentTime and dTime (local now).
  void saveServerTime(uint32_t serverTime);
  // The base-2 digits of a value, most significant first ("0" for 0 and
  // below).
  static std::string toBinary(int32_t value);

  // --- requests ---
  // The one road of every request sender (see the top of this file).
  bool sendRequest(const char* name, session::RequestKind kind, const std::function<int(_ConnCB*)>& send);
  // Starts / ends the deadline of one waiting request of the kind (any
  // thread; the deadline timers run on the main run loop).
  uint64_t startTimeoutTimer(session::RequestKind kind, int seconds);
  void stopTimeoutTimer(session::RequestKind kind);
  bool isWaiting(session::RequestKind kind) const { return deadlines_.isWaiting(kind); }
  session::RequestDeadlines& deadlines() { return deadlines_; }

  // --- check-time probe ---
  // Starts the probe thread when none runs (after the offline messages).
  void startCheckTimeThread();
  void stopCheckTimeThread();
  void sendCheckTime();  // the probe thread's body
  void checkTimeTimeout();
  void stopCheckTimeTimer();
  // Foreground probe: 0 sent, 1 the engine refused it, 2 not sent (state
  // not 4, or a probe less than 4 seconds ago).
  int sendConnCheckCmd();
  // The engine call that sends the foreground probe (83 with its serial);
  // CLIENT_CheckTime when unset. Replaceable to watch the probe.
  std::function<int(_ConnCB*, uint32_t serial)> sendForegroundProbe;
  // Sends the unread total (from unreadCountSource).
  bool putUnreadMsgCountToServer();
  // A probe is out and its answer has not come yet.
  bool awaitsCheckTimeAnswer() const;
  std::function<int()> unreadCountSource;  // the main database object's unread total

  // --- receive loop ---
  void getMessage();  // the message thread's body
  // The thread ends at the top of its next pass (the logout answer).
  void cancelMessageThread();
  // Stops and joins the message thread (tear-down).
  void stopMessageThread();
  bool hasMessageThread() const { return msg_thread_running_.load(); }
  // Posts notificationName with notificationObject on the main thread and
  // waits for the observers.
  void notifyMessage(const nlohmann::json& userInfo);
  // Runs the task on org_queue_, after every task queued before it.
  void addTaskToQueue(std::function<void()> task);
  // Waits until every queued task has run (tests, tear-down).
  void waitForQueuedTasks();

  // --- connection attempt (what the session manager runs) ---
  // Unless one runs or the user is online: state 1, then initConn and the
  // login on a thread of their own. With `automatic` only when
  // needAutoConnect allows it. False when nothing was started.
  bool startConnectAttempt(bool automatic);
  void waitForConnectAttempt();

  // ===== Messages: sending, the send answer, the receive road and the
  // login chain's stamps (session/msg_send.cpp, msg_receive.cpp,
  // msg_alerts.cpp, login_chain.cpp) =====
  // Senders: online check, one request to the engine; true when accepted.
  bool sendMsgAndConvTypeAndMsgTypeAndMsgAndMsgIdAndTimeAndReceiptMsgFlag(const std::string& convId, int convType,
                                                                        int msgType, const std::string& msg,
                                                                        int64_t msgId, int32_t time,
                                                                        int receiptMsgFlag);
  bool sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
      const std::string& convId, int convType, int msgType, int32_t fileSize, const std::string& fileName,
      const std::string& fileUrl, int64_t msgId, int32_t time, int receiptMsgFlag);
  bool sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
      const std::string& convId, int convType, int msgType, int32_t fileSize, const std::string& messageHead,
      const std::string& fileUrl, int64_t msgId, int32_t time, int receiptMsgFlag);
  bool sendMsgReadNotice(const ConvRecord& record);
  // A stored mass record to its receivers (the given employees, or, with
  // none given, every employee its conversation reaches): one single-chat
  // copy each through the send road (session/mass_send.cpp). True when
  // every copy went out; the record then waits for the copies' answers.
  // Otherwise it is marked failed (state -1, command 14 {"mass_msg_id"}).
  bool sendMassMsgAndConvRecord(const std::vector<std::shared_ptr<Emp>>& members, const ConvRecord& record);
  // Sends a stored own record again with its message id, at the current
  // server time; every own record still sending (the end of the login
  // chain); answers how many went out.
  bool reSendMsg(const ConvRecord& record);
  int reSendUnsentMessages();
  // The send answer (62): state 1 and command 13 {"MSG_ID": record id}, or
  // state -1 and command 14 with the same info.
  void processSendMsgAck(const _SendMSGAck& ack);
  bool getUserInfoAuto(int32_t empId);
  // The profile card's request: the answer comes as
  // "GETUSERINFO_NOTIFICATION" 25 stored, 26 failed, 27 no answer in time.
  bool getUserInfo(int32_t empId);
  // Changes one field of the logged-in user's own entry (29): the answer
  // comes as "MODIFYUSER_NOTIFICATION" 15 accepted or 16 refused, or
  // "TIMEOUT_NOTIFICATION" 0. A value longer than the request's value field
  // (kModifyUserInfoValueBytes of UTF-8) is refused here, never cut.
  static constexpr size_t kModifyUserInfoValueBytes = 50;
  bool modifyUserInfoAndNewValue(int fieldType, const std::string& value);
  bool getGroupInfo(const std::string& groupId);
  // Tells the recent contacts of the own new portrait (93), whose key this
  // is; the server answers nothing that is waited for.
  void notifyRecentContactWhenUpdateLogo(const std::string& logo);
  // Asks the server to create the group (47) with these members, even
  // while offline (the engine refuses when it is not logged in); the
  // answer comes as "CONVERSATION_NOTIFICATION" 6 created, 7 refused or 8
  // no answer in time (session/groups/group_requests.cpp).
  bool createConversationAndNameAndEmps(const std::string& groupId, const std::string& name,
                                        const std::vector<std::shared_ptr<Emp>>& emps);
  // Adds (operation 0) or removes (1) group members (57); the answer comes
  // as "MODIFYMEBER_NOTIFICATION" 9 done or 10 refused, or
  // "TIMEOUT_NOTIFICATION" 0 when none comes in time.
  bool modifyGroupMemberAndEmpsAndOperType(const std::string& groupId, const std::vector<std::shared_ptr<Emp>>& emps,
                                           int operation);
  // Asks the server to change a group's name (value type 0) or other
  // information (51); the answer comes as "MODIFYGROUPNAME_NOTIFICATION" 11
  // {"GRP_ID"} or 12, no answer in time as "TIMEOUT_NOTIFICATION" 0.
  bool modifyGroupInfoAndValueAndValueType(const std::string& groupId, const std::string& value, int valueType);
  // Asks the server to let the user leave the group (89); the answer comes
  // as "QUIT_GROUP_NOTIFICATION" 32 left or 33 refused, no answer in time
  // as 34.
  bool quitGroup(const std::string& groupId);

  // The receive road (63): converted on the message thread, stored on the
  // task queue, acknowledged (64) once per message, announced with
  // "CONVERSATION_NOTIFICATION" command 19 and user info {"msg_notice":
  // {"convId", "msgId" (record id text), "msgType" 0}}.
  std::shared_ptr<MsgNotice> getMsgNoticeObject(const _MSGNotice& record);
  void handleIncomingMessage(const _MSGNotice& record);
  void processRcvMsg(std::shared_ptr<MsgNotice> notice);
  void sendMsgNotice2AndConvIdAndAlert(const std::string& msgId, const std::string& convId, bool alert);
  void saveGroupNotifyMsgAndMsgAndMsgTime(const std::string& convId, const std::string& msg,
                                          const std::string& msgTime);
  void createLocalNotification(const MsgNotice& notice);
  // True when the engine took it (or it was the last one sent).
  bool sendRcvMsgAckWithMsgIdAndNetId(int64_t msgId, int32_t netId);
  // The in-app new-message alert (the IM settings' player): 2 when the
  // conversation is open on screen, else 1. Nothing when unset.
  std::function<void(int soundFlag)> playNewMessageAlert;
  std::atomic<int64_t> lastRcvMsgId{0};
  std::atomic<int32_t> lastRcvNetId{0};
  std::atomic<int32_t> offlineMsgCurCount{0};
  // Records of the last offline batch that the store wrote (copies of
  // records stored before are not counted).
  std::atomic<int32_t> offlineMsgStoredCount{0};
  // Offline phase: command-19 notices held back ("msg_id", "conv_id") and
  // offline records collected for the batch store; taken out by the
  // offline completion.
  void addOffLineMsgs(const nlohmann::json& rows);
  // Sends the offline count request (85) and starts the offline phase;
  // false when it did not go out (session/offline/offline_count.cpp).
  bool getOfflineMsgNum();
  // Offline records collected and not yet stored (the session manager does
  // not reconnect on its own while there are any).
  size_t offlineMsgArrayCount();

  // --- acknowledgements of the offline phase (session/offline/offline_acks.cpp) ---
  // During the phase, an offline message that needs no storing (a copy of
  // one stored before) is acknowledged with the batch, after the completion.
  void addOfflinePhaseAck(int64_t msgId, int32_t netId);
  std::vector<std::pair<int64_t, int32_t>> takeOfflinePhaseAcks();
  // Sends the receive acknowledgements (64) of a completed phase on a
  // thread of its own, in order and paced; it stops when the link closes
  // or the user goes offline (what it did not send the server sends
  // again). A second batch waits for the first.
  void startOfflineAcks(std::vector<std::pair<int64_t, int32_t>> acks);
  struct OfflineAckProgress {
    size_t total = 0;
    size_t sent = 0;
    bool running = false;
  };
  OfflineAckProgress offlineAckProgress() const;
  // Stops the sender and waits for it (a logout, the tear-down).
  void stopOfflineAcks();
  nlohmann::json takeOffLineMsgs();
  nlohmann::json takeOfflineMsgArray();

 private:
  bool sendOutgoing(const char* name, const std::optional<session::OutgoingMessage>& message);
  // Hands one request to the engine with its deadline armed first, so that
  // an answer handled before the send returns finds it to stop; a refused
  // send drops that deadline again. No online check (sendRequest has it).
  bool sendWithDeadline(const char* name, session::RequestKind kind, const std::function<int(_ConnCB*)>& send);
  void acknowledgeUnstored(const MsgNotice& notice, bool collect);
  void prepareSingleConversation(const std::string& convId, const MsgNotice& notice);
  bool prepareGroupConversation(const std::string& convId, const MsgNotice& notice);
  std::mutex rcv_ack_mutex_;
  std::mutex offline_mutex_;  // offLineMsgs and offlineMsgArray
  nlohmann::json offLineMsgs = nlohmann::json::array();
  nlohmann::json offlineMsgArray = nlohmann::json::array();

 public:
  // ===== end of messages =====

  // ===== Presence, read notices and the special-list stamps
  // (session/presence/, session/receipts/) =====
  // A presence list page (66): gathered until the last page; the first list
  // of a login resets the stored and in-memory presence (saveEmpStatus on
  // org_queue_), later ones only change it.
  void processGetUserStateList(const _GetUserStateListAck& ack);
  void saveEmpStatus();
  // Status entries ("emp_id", "emp_status", "emp_login_type" as text):
  // stores those that changed and posts "EMP_STATUS_CHANGE_NOTIFICATION".
  void updateEmpStatusOfStatusNotice(const nlohmann::json& entries);
  // Applies one entry to the in-memory records; true when one changed.
  bool updateOnlineEmpCount(const nlohmann::json& entry);
  // Status notices (25): a waiting portal request's answer, or changes.
  void saveEmpStatusOfTormi(const _UserStatusNoticeList& list);
  // A stored message shows its sender online.
  void setUserStatusToOnlineIfNotOnline(const MsgNotice& notice);
  // After the first presence list and after the offline messages.
  void executeAfterSaveUserStatus();
  // Sends nothing (the foreground probe's answer calls it).
  bool getUserStateList(bool /*flag*/) { return false; }
  // A peer read one of the user's receipt messages (75).
  void processMsgReadNotice(const _MsgReadNotice& notice);
  // A broadcast or IM notice (71): stored once by its message id.
  void processBroadcastNotice(const _BroadcastNotice& notice);
  // The special-list and white-list stamps kept as "%d|%d" in
  // newBlacklistUpdateTime; 0 when missing.
  int32_t getWhiteTime() const;
  int32_t getSpeicalTime() const;
  void setNewBlacklistTimeAndWhiteTime(int32_t specialTime, int32_t whiteTime);
  std::atomic<bool> isFirstProcessUserStateList{false};
  // Server time of the last presence list asked for (set by each accepted
  // login, whose answer brings the first list).
  std::atomic<int32_t> lastGetUserStateListTime{0};
  // Employee ids (text) whose avatars are due, set by the follow-up steps.
  store::AtomicProperty<nlohmann::json> contactNeedDownloadLogo;

 private:
  void saveEmpStatusOf(nlohmann::json entries);
  void finishSaveEmpStatus(nlohmann::json entries, bool loaded);
  std::mutex emp_status_mutex_;  // empStatusArray
  nlohmann::json empStatusArray = nlohmann::json::array();

 public:
  // ===== end of presence =====

  // --- fields ---
  store::AtomicProperty<std::string> userId;
  store::AtomicProperty<std::string> userEmail;
  store::AtomicProperty<std::string> userPasswd;  // in memory only, never logged
  store::AtomicProperty<std::string> userName;
  // The own employee record as the directory holds it: read after each
  // login and again when the own profile arrives; empty before.
  store::AtomicProperty<std::shared_ptr<Emp>> curUser;
  store::AtomicProperty<std::string> deviceToken;
  std::atomic<int32_t> emp_sex{0};
  std::atomic<int32_t> userRcvMsgFlag{0};
  std::atomic<int32_t> maxGroupMember{80};
  std::atomic<int32_t> userStatus{2};  // 0 online, 2 offline

  std::atomic<bool> isKick{false};
  std::atomic<bool> isDisable{false};
  std::atomic<bool> isInvalidPassword{false};

  std::atomic<bool> forceUpdate{false};
  std::atomic<bool> hasNewVersion{false};
  store::AtomicProperty<std::string> updateVersion;
  store::AtomicProperty<std::string> updateUrl;

  std::atomic<int64_t> connStartTime{0};
  store::AtomicProperty<std::string> lastConnectIp;
  std::atomic<int32_t> lastConnectPort{0};
  std::atomic<int64_t> dnextTime{0};
  std::atomic<uint32_t> nServerCurrentTime{0};
  std::atomic<int64_t> dTime{0};  // local Unix seconds when the server time came

  std::atomic<uint32_t> checkTimeSerial{0};
  std::atomic<uint32_t> activeCheckTimeSerial{0};
  std::atomic<int32_t> checkTimeInterval{0};
  std::atomic<int32_t> lastSendCheckTimeCmdTime{0};

  std::atomic<bool> isOfflineMsgFinish{true};
  // The completion of this login's offline phase has done all of its
  // steps (announcements, resends, requests, follow-ups); set again by the
  // next login's count request.
  std::atomic<bool> offlineCompletionDone{false};
  std::atomic<int32_t> offlineMsgTotal{0};
  std::atomic<int32_t> curRcvOfflineMsgCount{0};

  // Old (stored) and new (login answer) stamps of the directory.
  std::atomic<int32_t> compUpdateTime{0};
  std::atomic<int32_t> oldDeptUpdateTime{0};
  std::atomic<int32_t> deptUpdateTime{0};
  std::atomic<int32_t> oldEmpUpdateTime{0};
  std::atomic<int32_t> empUpdateTime{0};
  std::atomic<int32_t> oldEmpDeptUpdateTime{0};
  std::atomic<int32_t> empDeptUpdateTime{0};
  std::atomic<int32_t> oldVgroupTime{0};
  std::atomic<int32_t> VgroupTime{0};
  std::atomic<int32_t> oldRankUpdateTime{0};
  std::atomic<int32_t> newRankUpdateTime{0};
  std::atomic<int32_t> oldProfUpdateTime{0};
  std::atomic<int32_t> newProfUpdateTime{0};
  std::atomic<int32_t> oldAreaUpdateTime{0};
  std::atomic<int32_t> newAreaUpdateTime{0};
  store::AtomicProperty<std::string> oldBlacklistUpdateTime;
  store::AtomicProperty<std::string> newBlacklistUpdateTime;
  std::atomic<int32_t> oldCommonDeptUpdateTime{0};
  std::atomic<int32_t> newCommonDeptUpdateTime{0};
  std::atomic<int32_t> oldCommonEmpUpdateTime{0};
  std::atomic<int32_t> newCommonEmpUpdateTime{0};
  std::atomic<int32_t> oldDefaultCommonEmpUpdateTime{0};
  std::atomic<int32_t> newDefaultCommonEmpUpdateTime{0};
  std::atomic<int32_t> oldCurUserInfoUpdateTime{0};
  std::atomic<int32_t> newCurUserInfoUpdateTime{0};
  std::atomic<int32_t> oldCurUserLogoUpdateTime{0};
  std::atomic<int32_t> newCurUserLogoUpdateTime{0};
  std::atomic<int32_t> oldEmpLogoUpdateTime{0};
  std::atomic<int32_t> newEmpLogoUpdateTime{0};
  std::atomic<int32_t> oldRobotUpdateTime{0};
  std::atomic<int32_t> newRobotUpdateTime{0};
  std::atomic<bool> isRefreshOrgByHand{false};

  std::atomic<int32_t> systemGroupSyncCount{0};
  std::atomic<int32_t> systemGroupCurCount{0};

  store::AtomicProperty<std::string> curConvId;

  // The reusable notification of the receive loop (message thread only).
  std::string notificationName;
  std::shared_ptr<OrvixNotification> notificationObject = std::make_shared<OrvixNotification>();

  // Stores the presence of the own user in the directory (the main
  // database object's updateUserStatusAndStatus). The shared connection
  // installs it when it is made; an empty one stores nothing.
  std::function<void(const std::string& userId, int32_t status)> updateOwnStatus;

 private:
  void reportReceiveError(int result);
  void dispatch(uint16_t command, const uint8_t* body);
  void probeLoop();
  void armCheckTimeTimer();
  void runConnectAttempt();

  mutable std::shared_mutex context_mutex_;
  std::unique_ptr<_ConnCB> conncb_;

  std::atomic<int> conn_status_{0};
  store::AtomicProperty<std::string> download_org_tips_;

  session::RequestDeadlines deadlines_;
  platform::OperationQueue org_queue_{1};

  std::mutex threads_mutex_;  // the thread objects below
  std::mutex socket_client_mutex_;
  std::shared_ptr<platform::SocketClient> socket_client_;  // the last CreateSocketClientPORT's
  std::thread msg_thread_;
  std::atomic<bool> msg_thread_running_{false};
  std::atomic<bool> msg_thread_cancelled_{false};
  // Set by a logout request, cleared by the next login. The engine closes
  // the link 50 ms after it queued the logout answer and then keeps queued
  // packets back, so the loop may never see that answer: a closed link
  // after the user's own logout ends the thread as the answer would.
  std::atomic<bool> logout_sent_{false};
  std::unique_ptr<engine::Waiter> msg_waiter_;

  std::thread check_time_thread_;
  std::atomic<bool> check_time_running_{false};
  std::atomic<bool> check_time_cancelled_{false};
  // Set when shutdown begins (under threads_mutex_): a reconnect that the
  // main loop serves while shutdown waits for the threads starts none anew.
  bool shut_down_ = false;
  std::unique_ptr<engine::Waiter> check_time_waiter_;
  mutable std::mutex check_timer_mutex_;
  std::shared_ptr<platform::Timer> check_time_timer_;

  void offlineAckLoop();
  std::vector<std::pair<int64_t, int32_t>> offline_phase_acks_;  // under offline_mutex_
  std::thread offline_ack_thread_;  // under threads_mutex_
  std::atomic<bool> offline_ack_running_{false};
  std::unique_ptr<engine::Waiter> offline_ack_waiter_;
  mutable std::mutex offline_ack_mutex_;
  std::vector<std::pair<int64_t, int32_t>> offline_acks_;
  std::atomic<size_t> offline_acks_sent_{0};

  std::thread attempt_thread_;
  std::atomic<bool> attempt_running_{false};
};
