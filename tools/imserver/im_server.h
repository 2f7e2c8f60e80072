// The IM port of the test server. It reads the client's frames (split or
// coalesced), recovers the session key from the login frame with the private
// half of its RSA test pair, decrypts and records every request, answers each
// command family from its script and directory, and pushes whatever a test
// asks for, faults included: kick and forbid notices, a new server key, frames
// that are too long or too short, and a close in the middle of a frame.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "imserver/cipher.h"
#include "imserver/directory.h"
#include "imserver/directory_sync.h"
#include "imserver/frame.h"
#include "imserver/group_service.h"
#include "imserver/login_codec.h"
#include "imserver/message_codec.h"
#include "imserver/message_contents.h"
#include "imserver/offline_messages.h"
#include "imserver/packet.h"
#include "imserver/presence_codec.h"
#include "imserver/request_log.h"
#include "imserver/roaming_service.h"
#include "imserver/tcp_listener.h"

namespace imserver {

// How the server answers; every field may be changed while it runs.
struct ImScript {
  LoginReply login;             // userId 0: the directory's id for the account
  bool checkPasswords = false;  // refuse (result 3) a directory account with another password
  std::deque<int32_t> heartbeatResults;  // answered in order, then 0
  int32_t messageAckResult = 0;
  bool presenceAsBitmap = true;  // status queries: bitmap (frame 110) or grouped (frame 107)
  std::set<uint16_t> silenced;   // commands that get no answer
  std::set<uint16_t> held;       // commands answered only when released
  bool verbose = false;          // print one line per request on standard output
  size_t directoryPageRecords = 0;  // records per directory page (0: as many as fit)
  bool deptsAsFile = false;         // sync-mode answer: departments as a zipped file
  bool linksAsFile = false;         // sync-mode answer: employee-department links as a file
  int32_t orgSyncTypeResult = 0;    // sync-mode answer: its result (not 0: refused)
  int32_t convRecvFlagResult = 0;   // receive-mode answer (114): its result (not 0: refused)
  // A fault: the first page of these list answers (38, 44) claims one
  // record more than it carries.
  std::set<uint16_t> miscountedLists;
  // Demo people read a receipt message at once: each receiver that is
  // online or away and has no link of its own sends its read notice (75).
  bool demoReadsReceipts = false;
  // Demo people answer a mass message at once: each receiver of a copy that
  // is online or away and has no link of its own sends a reply, a single-chat
  // text that names the mass message (receipt flag 2, its id as the source).
  bool demoRepliesToMass = false;
  // Demo people who are away or offline come online when the user writes
  // to them in a single chat: their presence changes (plain frame 107) at
  // once.
  bool demoComesOnlineWhenWritten = false;
  // User-info fields (type numbers) whose changes are refused.
  std::set<uint32_t> refusedModifyFields;
};

class FileService;

class ImServer {
 public:
  explicit ImServer(Directory directory = Directory::demo(), std::optional<RsaKeyPair> key = std::nullopt);
  ~ImServer();
  ImServer(const ImServer&) = delete;
  ImServer& operator=(const ImServer&) = delete;

  bool start(uint16_t port = 0);
  void stop();
  uint16_t port() const { return listener_.port(); }

  RsaKeyPair keyPair() const;
  // Writes the public half as the client's 20-byte key file.
  bool writePublicKeyFile(const std::filesystem::path& path) const;

  // Script and data (thread-safe).
  void setLoginReply(LoginReply reply);
  void setCheckPasswords(bool on);
  void queueHeartbeatResult(int32_t result);
  void setMessageAckResult(int32_t result);
  void setPresenceAsBitmap(bool on);
  void silence(uint16_t command, bool on = true);
  // Requests of the command wait for their answer until released; a release
  // answers the waiting ones, oldest first, and says how many there were.
  void hold(uint16_t command, bool on = true);
  size_t releaseHeld(uint16_t command);
  void setVerbose(bool on);
  void setDemoReadsReceipts(bool on);
  void setDemoRepliesToMass(bool on);
  void setDemoComesOnlineWhenWritten(bool on);
  void setDirectory(Directory directory);
  Directory directory() const;
  // Edits the directory in place (directory_sync.h has the edits that move
  // its stamps on).
  void changeDirectory(const std::function<void(Directory&)>& edit);
  void setDirectoryPageRecords(size_t records);
  // What the sync-mode answer (107) offers for each part; a file needs the
  // file service.
  void setDirectoryFileMode(bool depts, bool links);
  // The result the sync-mode answer carries (0 accepted; a refusal otherwise).
  void setOrgSyncTypeResult(int32_t result);
  // The result the receive-mode answer carries (0 accepted).
  void setConvRecvFlagResult(int32_t result);
  // The fault above for one list answer command (on or off).
  void setMiscountedList(uint16_t answerCommand, bool on = true);
  // Refuses (or takes again) changes of one user-info field.
  void refuseModifyField(uint32_t fieldType, bool on = true);
  void setFileService(FileService* service);  // not owned; null: none

  // Offline messages, handed out at the client's count request.
  OfflineStore& offline() { return offline_; }
  // Roaming lists, system groups, robots and avatar changes.
  RoamingService& roaming() { return roaming_; }
  // Groups (thread-safe copies).
  std::optional<GroupRecord> group(const std::string& groupId) const;
  void putGroup(GroupRecord group);

  RequestLog& requests() { return log_; }
  const RequestLog& requests() const { return log_; }
  uint64_t connectionCount() const { return listener_.acceptedCount(); }
  // Waits (real time) until n connections have been served since the start.
  size_t openConnections() const;
  bool waitForConnections(uint64_t n, std::chrono::milliseconds timeout) const;
  // The user id of the newest connection once it has logged in.
  std::optional<uint32_t> loggedInUser() const;

  // Pushes to the newest open connection. False when there is none, when an
  // encrypted frame is asked for before the login frame gave a session key,
  // or when the send fails.
  bool pushPacket(uint16_t command, const Bytes& body, uint8_t frameType = kFramePush);
  bool pushMessage(const MsgNotice& notice);
  // Pushes to the newest logged-in connection of the user and answers the
  // net id it carried (a fresh one when the notice has 0), or 0 when the
  // user has no such connection or the send failed. Pushing the same notice
  // again with that net id is what a server does when it saw no receive
  // acknowledgement.
  uint32_t pushMessageTo(uint32_t userId, const MsgNotice& notice);
  // The receive acknowledgements (64) recorded so far: message id, net id.
  std::vector<std::pair<uint64_t, uint32_t>> receiveAcks() const;
  bool pushGroupedStatus(const std::array<std::vector<uint32_t>, 4>& groups, bool plainFrame = true);
  bool pushStatusBitmap(uint32_t firstId, uint32_t lastId, const std::map<uint32_t, uint8_t>& values);
  bool pushKick(uint32_t userId);
  bool pushForbid(uint32_t userId);
  bool pushSpecialList(const std::vector<SpecialEntry>& special, const std::vector<WhiteEntry>& white);
  // Sends a fresh public key in a type-99 frame; later logins must use it.
  bool sendNewKey();

  // Faults.
  bool sendRawBytes(const Bytes& bytes);
  bool sendFrameWithLengthField(uint8_t type, uint32_t lengthField, const Bytes& payload);
  // An encrypted answer frame of exactly `frameBytes` bytes whose packet is
  // as long as the frame allows (packet header length capped at 65,535).
  bool sendOversizedFrame(size_t frameBytes);
  // An encrypted packet whose header claims `lengthField` bytes.
  bool sendPacketWithHeaderLength(uint16_t command, uint16_t lengthField, const Bytes& body);
  // Sends the first `sentBytes` of a pushed message frame (half of it when 0),
  // then closes the connection.
  bool closeMidFrame(size_t sentBytes = 0);
  // Closes the newest connection, or every connection.
  void disconnect();
  void disconnectAll();
  // Breaks the newest connection the other ways a link is lost: a reset
  // (the client reads ECONNRESET), or a link that stays open but goes
  // silent (what arrives is dropped unanswered and nothing is pushed) until
  // the client gives it up.
  void resetNewest();
  void silenceNewest();

 private:
  struct Session {
    uint64_t id = 0;
    int fd = -1;
    std::mutex mutex;  // guards everything below and every write to fd
    bool closed = false;
    bool silent = false;  // a half-open link: reads dropped, nothing sent
    std::optional<SessionKey> key;
    uint32_t userId = 0;
    bool loggedIn = false;
  };
  using SessionPtr = std::shared_ptr<Session>;

  void serve(int fd, uint64_t id);
  void handleFrame(const SessionPtr& s, const Bytes& frame);
  void handlePacket(const SessionPtr& s, uint8_t frameType, const Bytes& plain);
  void answer(const SessionPtr& s, const Packet& p, const nlohmann::json& fields);
  void answerLogin(const SessionPtr& s, const nlohmann::json& fields);
  void answerMessage(const SessionPtr& s, const Packet& p);
  void answerStatusQuery(const SessionPtr& s, const nlohmann::json& fields);
  void answerGroup(const SessionPtr& s, const Packet& p, const nlohmann::json& fields);
  void answerGroupChange(const SessionPtr& s, const Packet& p, const nlohmann::json& fields);
  void answerOfflineCount(const SessionPtr& s);
  void answerOrgSyncType(const SessionPtr& s, const nlohmann::json& fields);
  void answerReceiptReaders(const SessionPtr& s, const SendMsgRequest& m);
  // The read notices (75) of the demo people who receive the sender's
  // receipt message: its one receiver, or its group's members.
  void pushDemoReadNotices(const SessionPtr& s, uint32_t senderId, const std::string& groupId, uint32_t receiverId,
                           uint64_t msgId);
  // What the user sent from another device, once its offline messages are in.
  void pushSentElsewhere(const SessionPtr& s, uint32_t userId);
  void answerMassReply(const SessionPtr& s, const SendMsgRequest& m);
  void bringDemoReceiverOnline(const SessionPtr& s, const SendMsgRequest& m);
  void pushToMembers(const std::vector<uint32_t>& users, uint32_t except, uint16_t command, const Bytes& body);
  // Writes the packets to the link in one send.
  bool sendPacketsOn(const SessionPtr& s, uint8_t frameType, uint16_t command, const std::vector<Bytes>& bodies);
  void answerRoaming(const SessionPtr& s, const Packet& p, const nlohmann::json& fields);

  SessionPtr newest() const;
  SessionPtr sessionOfUser(uint32_t userId) const;
  bool sendFrame(const SessionPtr& s, const Bytes& frame);
  bool sendPacketOn(const SessionPtr& s, uint8_t frameType, uint16_t command, const Bytes& body);
  Bytes buildPacketFrame(Session& s, uint8_t frameType, const Bytes& packet);  // under s.mutex
  void closeSession(const SessionPtr& s);
  uint32_t nextSequence() { return sequence_++; }

  TcpListener listener_;
  RequestLog log_;
  mutable std::mutex mutex_;  // script_, directory_, key_, sessions_, groups_
  mutable std::condition_variable cv_;
  ImScript script_;
  Directory directory_;
  RsaKeyPair key_;
  std::map<uint64_t, SessionPtr> sessions_;
  uint64_t sessions_seen_ = 0;
  std::map<std::string, GroupRecord> groups_;
  struct HeldRequest {
    SessionPtr session;
    Packet packet;
    nlohmann::json fields;
  };
  std::vector<HeldRequest> held_;
  OfflineStore offline_;
  RoamingService roaming_;
  FileService* file_service_ = nullptr;
  std::atomic<uint32_t> sequence_{1};
  std::atomic<uint32_t> net_id_{1};
};

}  // namespace imserver
