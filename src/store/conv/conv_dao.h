// The conversation store: the tables "conversation", "conv_emp" and
// "conv_records" of the per-user IM database, on the directory store's
// connection and statement mutex.
//
// Conventions:
//  - Operations report no errors: a failed read gives an empty result
//    (nothing, an empty list, "" or 0); a failed write is logged as
//    "<operation>,prepare state is <code>" or "<operation>,exe state is <code>".
//  - Rows travel as row dictionaries (a NULL column has no key) and become
//    records only through the conversions below. Times are whole seconds
//    since 1970 as decimal text.
//  - Every value is a bound parameter, search texts included.
//  - The statement mutex is held only around one statement and never while
//    a change notification ("NEW_CONVERSATION_NOTIFICATION") is posted, so
//    an observer on the main thread can read the store at once.
//  - A new record's row id is read from the insert itself, under the same
//    locks as its step.
//
// Change kinds (the cmdId of the notification): 0 receive setting, 1 new
// broadcast conversation or entry, 2 new record, 3 title, creator and
// creation time, 4 all deleted, 5 title, 6 conversation deleted, 7 last
// record changed, 8 draft, 9 last-message time, 11 group found by its
// members, 12 one record read, 13 all records read, 14 send state, 15 group
// created on the server, 16 avatar changed, 17 top mark, 18 broadcast
// unread count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/directory/org_dao.h"
#include "store/conv/statement_step.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/msg_notice.h"
#include "store/records/shared_records.h"

namespace store {
using ConvList = std::vector<std::shared_ptr<Conversation>>;
using RecordList = std::vector<std::shared_ptr<ConvRecord>>;
using MemberList = std::vector<std::shared_ptr<Emp>>;
using HelperList = std::vector<std::shared_ptr<helperObject>>;
}  // namespace store

class ConvDAO : public OrgDAO {
 public:
  ConvDAO() = default;
  ~ConvDAO() override = default;

  // --- Conversations ---
  // YES only when the row exists and its "recv_flag" is 1.
  bool getRcvMsgFlagOfConvByConvId(const std::string& conv_id);
  // Posts kind 0 with "conv_id" and "rcv_msg_flag" (text).
  void updateRcvMsgFlagOfConvByConvIdAndRcvMsgFlag(const std::string& conv_id, int32_t flag);
  // The row when exactly one has the id.
  std::optional<nlohmann::json> searchConversationBy(const std::string& conv_id);
  // Conversation dictionaries ("conv_id", "conv_type", "conv_title",
  // "conv_remark", "recv_flag", "create_emp_id", "create_time",
  // "last_msg_id"). An existing id keeps its row. A single chat also gets
  // its peer as member. Posts nothing.
  void addConversation(const nlohmann::json& convs);
  // Sets "conv_title", "create_emp_id", "create_time"; posts kind 3.
  void updateConversationAndValues(const std::string& conv_id, const nlohmann::json& values);
  // Shown single chats and groups, latest first, at most 60.
  store::ConvList getRecentConvForTransMsg();
  // The conversation list: shown conversations (top-marked ones always
  // included), at most 100, in display order.
  store::ConvList getRecentConversation(int32_t unused = 0);
  // Conversations whose title contains the text or that have a member the
  // directory finds by it.
  store::ConvList getConversationBy(const std::string& text);
  int32_t getAllConvCount();
  // 20 rows starting at (pages - page) * 20, latest first.
  store::ConvList getConvsOfPageAndAllPageNum(int32_t page, int32_t pages);
  store::ConvList searchChatRecordByConvName(const std::string& text);
  // Deletes every record with its files and every conversation except
  // system and common groups, which stay hidden. Posts kind 4.
  void deleteAllConversation();
  // Type 0 sets the title (posts kind 5); any other the remark.
  void updateConvInfoAndTypeAndNewValue(const std::string& conv_id, int32_t type, const std::string& value);
  int32_t getConvCreateEmpIdByConvId(const std::string& conv_id);

  // --- Change notifications ---
  void sendNewConvNotificationAndCmdType(const nlohmann::json& info, int32_t kind);

  // --- Storing records ---
  // Stores the first record dictionary of the array (see conv_records.cpp
  // for its keys); raises the local alert for notice and acknowledges a
  // received message ("rcv_msg_id", "rcv_net_id") once it is kept: stored
  // now, stored before, or with nothing to store (an empty body). One the
  // store failed to write is not acknowledged, so the server sends it
  // again. Answers {"msg_id", "origin_msg_id"}, or nothing.
  std::optional<nlohmann::json> addConvRecord(const nlohmann::json& records,
                                              std::shared_ptr<MsgNotice> notice = nullptr);
  // With `failed`, sets it when the record was not stored because a
  // statement failed (not for an empty body or a record stored before).
  std::optional<nlohmann::json> addConvRecord_temp(const nlohmann::json& record, bool* failed = nullptr);
  void processReceiptMsgAndMsgId(const nlohmann::json& record, int32_t msg_id);
  // After an upload: the server key (and file name) of a record, send
  // state 0. Type 0 changes nothing.
  void updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(
      const std::string& msg_id, const std::string& body, const std::optional<std::string>& file_name,
      const std::string& time, const std::string& conv_id, int32_t msg_type);

  // --- Rows to records ---
  std::shared_ptr<ConvRecord> getConvRecordByDicData(const nlohmann::json& row);
  std::shared_ptr<Conversation> getConversationByDicData(const nlohmann::json& row);
  // Converts rows, fills unread counts, leaves out empty service, app and
  // flight-group rows.
  store::ConvList getConvListByResult(const nlohmann::json& rows);
  // A group row shows its merged logo file when the list allows it ("Y")
  // and the file exists; otherwise it gets the faces of its members.
  // Drawing a missing logo is the group-logo store's.
  virtual void processAboutGroupMergedLogoWithConversationAndDicData(Conversation& conv, const nlohmann::json& row);

  // --- Merged group logos (conv_group_logos.cpp) ---
  // Each drawing runs in the background on a queue of its own and writes
  // "<conv_id>.png" from the members' faces as they are at that moment;
  // the later of two drawings of one group wins.
  // Draws the missing logo of a group conversation from its members.
  void startMergedLogoDrawing(const Conversation& conv);
  void asynCreateMergedLogoWithConvIdAndConvTitle(const std::string& conv_id, const std::string& conv_title);
  // Redraws every group the employee is a valid member of.
  void processWhenLogoChangeWithEmpId(const std::string& emp_id);
  bool getStateUnreadTipMeAndTip(const std::string& conv_id, const std::string& tip);
  // Line feeds and carriage returns off both ends (leading "\n", leading
  // "\r", trailing "\n", trailing "\r", in that order).
  static std::string removeBackspaceLineOfMsgBody(const std::string& body);

  // --- Members ---
  // Member dictionaries ("conv_id", "emp_id"). Adds new members and makes
  // removed ones valid again (their flags kept), in one transaction.
  // Answers {emp_id: "1"} for each added or revalidated member.
  nlohmann::json addConvEmp(const nlohmann::json& members);
  // Marks the members removed ("is_valid" 1).
  void deleteConvEmp(const nlohmann::json& members);
  // Members, removed ones included, who are online or away.
  int32_t getOnlineEmpNumByConvId(const std::string& conv_id);
  // Valid members with an "employee" row and a department link.
  int32_t getAllConvEmpNumByConvId(const std::string& conv_id);
  // Valid members: online on a computer, away, online on a phone, others;
  // each part by department sort (descending), then account.
  store::MemberList getAllConvEmpBy(const std::string& conv_id);
  // At most four faces: members with an avatar on the device first, then
  // others with the default face (their avatar is requested).
  store::MemberList getGroupLogoEmpArrayBy(const std::string& conv_id);
  // Mention candidates other than the user: online and away, then offline.
  store::MemberList getChooseTipEmp(const std::string& conv_id);
  // "conv_id", "conv_type" of the ten latest single chats and groups.
  nlohmann::json getRecentContact();
  bool isFirstSndMsgToConvAndEmpId(const std::string& conv_id, int32_t emp_id);

  // --- Flags and upkeep ---
  // NO for a group that exists only on this device ("last_msg_id" -1).
  bool isGroupCreate(const std::string& conv_id);
  // "last_msg_id" 0; posts kind 15.
  void setGroupCreateFlag(const std::string& conv_id);
  void updateConversationTimeAndTime(const std::string& conv_id, int32_t time);
  void deleteConvEmpBy(const std::string& conv_id);
  bool userExistInConvEmp(const std::string& conv_id);
  // Current members' ids, ascending, joined with ",".
  std::string getConvEmpBy(const std::string& conv_id);
  void setRcvMsgFlagOfConvAndEmpAndFlag(const std::string& conv_id, int32_t emp_id, int32_t flag);
  void setAdminFlagOfConvAndEmpAndFlag(const std::string& conv_id, int32_t emp_id, int32_t flag);
  int32_t getAdminFlagOfConvAndEmp(const std::string& conv_id, int32_t emp_id);
  // Type 0: the first record (lowest time); any other: the last.
  std::optional<nlohmann::json> getConvMsgTimeAndType(const std::string& conv_id, int32_t type);
  void updateConvInfoToIsReadedSendReadLimt(const std::string& conv_id, int32_t unused = 0);
  // The newest record becomes the last one (or the last body empties);
  // posts kind 7.
  void updateConvLastRecord(const std::string& conv_id);
  // The shown conversation of the id, converted and counted.
  std::shared_ptr<Conversation> getConversationByConvId(const std::string& conv_id);
  // The user's own group with exactly these members (latest first); shows
  // it again and posts kind 11.
  std::shared_ptr<Conversation> searchConvsationByConvEmps(const store::MemberList& emps);
  void updateDisplayFlagAndFlag(const std::string& conv_id, int32_t flag);
  // Answers the server time it used; posts kind 17.
  int32_t SetTopFlagAndConv(int32_t flag, const std::string& conv_id);
  bool isSetTopWithConvId(const std::string& conv_id);
  void updateGroupTypeOfConvAndGroupType(const std::string& conv_id, int32_t group_type);
  int32_t getGroupTypeOfConv(const std::string& conv_id);
  std::vector<std::string> selectConvNeedGetGroupInfo();
  // Employee ids (text) to "Y"; nothing when empty.
  std::optional<nlohmann::json> selectContactNeedDownLoadLogo();

  // --- Reading records ---
  int32_t getConvRecordCountBy(const std::string& conv_id);
  // Unread received records of the 100 newest shown conversations plus
  // unread broadcasts and IM notices; handed to the session manager.
  int32_t getAllNumNotReadedMessge();
  std::vector<int32_t> getNotReadMsgId(const std::string& conv_id);
  // 20 records per page (from 1), oldest first.
  store::RecordList getConvRecordListByAndPage(const std::string& conv_id, int32_t page);
  std::shared_ptr<ConvRecord> getConvRecordByMsgId(const std::string& msg_id);
  // The user's own records still sending, newest first.
  store::RecordList getAllSendingRecords();
  store::RecordList getConvRecordByAndLimitAndOffset(const std::string& conv_id, int32_t limit, int32_t offset);
  // The `limit` newest records before the record (its time and id), or the
  // newest of all without one; oldest first. Reads only the page, however
  // long the conversation.
  store::RecordList getConvRecordsBeforeAndLimit(const std::string& conv_id,
                                                 const std::optional<std::pair<std::string, int32_t>>& before,
                                                 int32_t limit);
  // The `limit` oldest records from the record (its time and id) on, that
  // record included when it exists; oldest first. Reads only the page.
  store::RecordList getConvRecordsFromAndLimit(const std::string& conv_id, const std::pair<std::string, int32_t>& from,
                                               int32_t limit);
  store::RecordList getPicConvRecordBy(const std::string& conv_id);

  // --- Read, send and draft states ---
  void setAllUnReadToReaded();
  // Posts kind 12 when the record exists.
  void updateReadStatusByMsgIdSendRead(const std::string& msg_id, int32_t unused = 0);
  void updateSendMsgReadStatusAndConvIdAndSenderId(const std::string& msg_id, const std::string& conv_id,
                                                   const std::string& sender_id);
  // Posts kind 13; answers 0.
  int32_t updateTextMessageToReadState(const std::string& conv_id);
  int32_t getIsRedStateByMsgID(const std::string& msg_id);
  void updateMessageToReadState(const std::string& msg_id);
  // Posts kind 14 when the record exists.
  void updateSendFlagByMsgIdAndSendFlag(const std::string& msg_id, int32_t send_flag);
  void updateSendFlagToUploadFailIfUploading();
  // The user's own record with that network id (exactly one), as text.
  std::optional<std::string> getMsgIdByOriginMsgId(const std::string& origin_msg_id);
  // The sender's records with that network id or one of its split-text
  // parts ("<id>|<part>"); nothing when there is none.
  std::optional<std::vector<std::string>> getMsgIdArrayByOriginMsgIdAndSenderId(const std::string& msg_id,
                                                                                 int32_t sender_id);
  // "" for an unknown conversation; nothing when the row has no draft.
  std::optional<std::string> getLastInputMsgByConvId(const std::string& conv_id);
  // Posts kind 8; nothing clears the draft.
  void updateLastInputMsgByConvIdLastInputMsg(const std::string& conv_id, const std::optional<std::string>& draft);
  // Posts kind 9, then shows a hidden conversation again.
  void updateLastInputMsgTimeByConvIdNowTime(const std::string& conv_id, const std::string& time);

  // --- Deleting records and their files ---
  // Removes the files a record names, inside the folder of received files.
  void deleteMsgFile(const nlohmann::json& row);
  void deleteOneMsg(const std::string& msg_id);
  // Posts kind 7.
  void deleteConvRecordBy(const std::string& conv_id);
  // Posts kind 6.
  void deleteConvAndConvRecordsBy(const std::string& conv_id);
  void deleteGroupMemberEmpid(const std::string& conv_id, int32_t emp_id);

  // --- The offline batch ---
  // Stores the received-record dictionaries in one transaction together
  // with the last records they set; a record already stored (same sender
  // and network id) or with an empty body is skipped. Any other failure
  // rolls the whole batch back. YES only when it committed: only then may
  // the messages be acknowledged. A batch record older than a
  // conversation's current last record does not replace it. After a commit
  // the stored records ("conv_id", "msg_id") are added to the connection's
  // offline list and the collected read sync is applied.
  bool saveOfflineMsgs(const nlohmann::json& records);
  // Read-sync entries ("conv_id", "msg_timestamp"): records up to that time
  // become read.
  void updateMsgReadFlag(const nlohmann::json& entries);
  nlohmann::json getUnreadMsgCountOfMsgReadArray(const nlohmann::json& entries);
  // Posts "com_tormi_orvix_im_unread" with "im_unread".
  void sendUnreadMsgNumNotification();

  // --- Read receipts (conv_receipts.cpp) ---
  // Local ids of the records from that sender whose network id is exactly
  // the text (oldest first).
  std::vector<std::string> getMsgIdArrayByExactOriginMsgIdAndSenderId(const std::string& origin_msg_id,
                                                                      int32_t sender_id);
  // YES when the employee belongs to the conversation of the record: the
  // peer of a single chat, or a member of a group (one who has left
  // included: a read before leaving still counts).
  bool isEmpInConvOfRecord(int32_t record_id, int32_t emp_id);
  // The user's own records that a read notice for that network id is
  // about: the one record stored under the id, or else every part of a
  // split text stored under "<id>|<part>"; empty when there is none.
  std::vector<int32_t> getOwnMsgIdArrayOfReadNotice(const std::string& origin_msg_id);

  // --- Broadcasts and IM notices ("system_broadcast"; broadcasts.cpp) ---
  // Broadcast dictionaries: "sender_id", "recver_id", "msg_id", "sendtime",
  // "msglen", "asz_titile", "asz_message" (texts), "broadcast_type" (0
  // broadcast, 2 IM notice). Each row is stored unread and moves its
  // kind's conversation (type 6 for IM notices, else 5); posts kind 1.
  void saveBroadcast(const nlohmann::json& broadcasts);
  bool isBroadcastSaved(const std::string& msg_id);
  void createbroadcastConv(const nlohmann::json& broadcast);
  // Rows of the type, newest "sendtime" first.
  nlohmann::json getBroadcastList(int32_t type);
  void deleteBroadcastByOne(const std::string& msg_id);
  void deleteBroadcastByOneAndConvId(const std::string& msg_id, const std::string& conv_id);
  void deleteAllBroadcast(int32_t type);
  int32_t getAllNoReadBroadcastNum(int32_t type);
  void setAllBroadcastToRead(int32_t type);
  // YES when exactly one unread row has the id.
  bool needUpdateBroadcastReadFlag(const std::string& msg_id);
  // Posts kind 18 with "conv_id" and "unread_msg_count" (the type's count).
  void updateBroadcastReadFlagToReadAndUpdateConvIdAndBroadcastType(const std::string& msg_id,
                                                                   const std::string& conv_id, int32_t type);

  // --- File messages, records of type 4 (conv_file_queries.cpp) ---
  // Newest first, with sender (records without one left out) and
  // conversation.
  store::RecordList getFileConvRecordsWithLimitAndOffset(int32_t limit, int32_t offset);
  // Records not failed (send state 0 or more), senders or not.
  int32_t getFileConvRecordsCount();
  // File name joined with the conversation title contains the text.
  store::RecordList searchConvRecordsWithStr(const std::string& text);
  // Send state 5 on every file record of the key.
  void setConvRecordsHasExpiredWithUrl(const std::string& key);
  void updateConvFileRecordWithOLdMSGAndMSG(const std::string& old_key, const std::string& new_key);

  // --- Virtual groups ("vir_group_emps"; virtual_groups.cpp) ---
  // Entries "virgroup_id", "virgroup_emp_id", "conv_title", replacing.
  void addVirGroupEmp(const nlohmann::json& entries);
  void insertContactPersonToVirGroup(int32_t emp_id);
  void deleteContactPersonFromVirGroup(int32_t emp_id);
  void deleteOffenGroupFromVirGroup(const std::string& conv_id);
  store::MemberList getEmpsFromVirGroupByVirgroupid(const std::string& group_id);
  // Online and away members, then offline ones, each by account.
  store::MemberList getEmpFromVirGroupAndLevel(const std::string& group_id, int32_t level);
  // Records with a sender in the directory, oldest first.
  store::RecordList getConvRecordByVirGroupAndLimitAndOffset(const std::string& conv_id, int32_t limit,
                                                             int32_t offset);
  store::RecordList getVirGroupConvRecordListByAndPage(const std::string& conv_id, int32_t page);
  std::shared_ptr<ConvRecord> getVirGroupConvRecordByDicData(const nlohmann::json& row);
  void updateVirGroupTitleAndTitle(const std::string& conv_id, const std::string& title);
  store::ConvList getOffenGroupAndLevel(const std::string& id, int32_t level);
  nlohmann::json getVirGroups();

  // --- Schedule helper items ("datehelper_new", "helper_emp"; schedule_items.cpp) ---
  void addHelperSchedule(const nlohmann::json& items);
  // Invitee rows ("helper_id", "emp_id") in one transaction.
  void addHelperEmp(const nlohmann::json& members);
  void deleteHelperSchedule(const std::string& helper_id);
  void deleteHelperScheduleMember(const std::string& helper_id);
  void setHadReaded(const std::string& start_date);
  void setNewestBeUnread();
  void setHadReadedByHelperID(const std::string& helper_id);
  void updateHelperRingTypeByIDTypeTypeName(const std::string& helper_id, int32_t type, const std::string& name);
  store::HelperList getHelperSchedule();
  std::shared_ptr<helperObject> getNewestHelperSchedule();
  bool isTheDateHasSchedule(const std::string& date);
  // Marks the date's unread items read afterwards.
  store::HelperList getTheDateSchedule(const std::string& date);
  store::HelperList getTheDateAndFollowingSchedule(const std::string& date);
  store::HelperList getNewestGetSchedule();
  std::shared_ptr<helperObject> getTheDateScheduleByID(const std::string& helper_id);
  std::shared_ptr<helperObject> getTheDateScheduleByGroupID(const std::string& conv_id);
  store::MemberList getEmpByhelperid(const std::string& helper_id);
  std::optional<std::string> getGroupIdByHelperID(const std::string& helper_id);
  int32_t getUnreadHelperNum();
  int32_t getUnreadHelperNumByDate(const std::string& date);
  int32_t getHadreadHelperNumByDate(const std::string& date);
  int32_t getUnreadHelperNumByYearMonth(const std::string& year_month);
  int32_t getHadreadHelperNumByYearMonth(const std::string& year_month);

 protected:
  using StepResult = store::StepResult;
  // One statement by the stores' prepared-statement pattern (statement_step.h).
  StepResult step(const char* operation, const SqlStatement& sql);
  static bool stepOk(const StepResult& r) { return store::stepOk(r); }
  // One statement; a failure is logged as "<operation>,error".
  void stepOrLogError(const char* operation, const SqlStatement& sql);

 private:
  store::ConvList convListOf(const SqlStatement& sql);
  store::RecordList recordsOf(const SqlStatement& sql);
};
