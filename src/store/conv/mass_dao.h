// The mass-message store: conversations that send one message to many
// receivers (departments and employees), their receivers, the user's mass
// records and the receivers' replies ("mass_conversation",
// "mass_conv_member", "mass_conv_records"), the reply statistics with the
// temporary receiver tree ("temp_department", "temp_employee"), and the
// copy of mass records into single chats. One instance on the per-user
// database's connection, with its own statement mutex.
//
// Conventions (as the conversation store's): no errors are reported; a
// failed read gives an empty result, a failed write is logged as
// "<operation>,prepare state is <code>" or "<operation>,exe state is <code>".
// Every value is a bound parameter, lists of ids one parameter per id. None
// of these operations posts a notification itself; what they store into the
// ordinary tables goes through the main database object, which posts its
// own change kinds.
//
// A reply is a row with "msg_flag" 1: "emp_id" the receiver, "send_msg_id"
// the local id of the mass record it answers, "read_flag" 1 while unread.
// Receivers split by rank per department link: upper rank 1 to 5, lower
// rank 0 or above 5 (a link without a rank counts as 0).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/orvix.h"
#include "store/conv/statement_step.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "store/records/shared_records.h"

namespace store {
using MassMember = std::variant<std::shared_ptr<Emp>, std::shared_ptr<Dept>>;
using MassRecordList = std::vector<std::shared_ptr<ConvRecord>>;
using MassConvList = std::vector<std::shared_ptr<massConversationObject>>;
using MassEmpList = std::vector<std::shared_ptr<Emp>>;
}  // namespace store

class MassDAO : public Orvix {
 public:
  MassDAO() = default;
  ~MassDAO() override = default;

  // The single instance; it borrows the open per-user database at once and
  // every later one that the root store opens.
  static std::shared_ptr<MassDAO> getDatabase();

  // --- Conversations, receivers and records ---
  // "conv_id", "conv_title", "create_emp_id", "create_time", "last_msg_id"
  // (-1 from the creator), "emp_count". An existing id keeps its row.
  void addConversation(const nlohmann::json& conv);
  // "conv_id", "member_type" (0 department, 1 employee), "member_id"; one
  // transaction, a receiver listed twice is logged and skipped.
  void addConvMember(const nlohmann::json& members);
  // Stores one record dictionary (the columns of "mass_conv_records";
  // numbers as numbers or decimal text; a missing or empty "origin_msg_id"
  // gets a fresh network id) and updates the conversation. Answers
  // {"msg_id", "origin_msg_id"}, or nothing when the row was not stored
  // (a duplicate sender and network id included).
  std::optional<nlohmann::json> addConvRecord(const nlohmann::json& record);
  // YES when the conversation has no row or its "last_msg_id" is -1.
  bool isFirstSendMsg(const std::string& conv_id);
  void updateConvTitleAndConvTitle(const std::string& conv_id, const std::string& title);
  // A reply moves only the last-message time; a mass record becomes the
  // last message (and the title when it is the first one, tips excepted).
  void updateConvLastMsgAndNewMsgId(const nlohmann::json& record, int32_t msg_id);
  std::shared_ptr<ConvRecord> getConvRecordByMsgId(const std::string& msg_id);
  // The user's mass records ("msg_flag" 0).
  int32_t getConvRecordCountBy(const std::string& conv_id);
  store::MassRecordList getConvRecordByAndLimitAndOffset(const std::string& conv_id, int32_t limit, int32_t offset);
  // "" for an unknown conversation; nothing when the row has no draft.
  std::optional<std::string> getLastInputMsgByConvId(const std::string& conv_id);
  // After an upload: the file-service key (a file's with one "_" after it),
  // the file name when given, send state 0.
  void updateConvRecordAndMSGAndFileNameAndMsgType(const std::string& msg_id, const std::string& body,
                                                   const std::optional<std::string>& file_name, int32_t msg_type);
  // A row into a record (recordType 2) with its receiver and replier counts.
  void putDataToConvRecord(const nlohmann::json& row, ConvRecord& record);
  int32_t getTotalEmpCountByConvId(const std::string& conv_id);
  // Distinct receivers who replied to the mass record.
  int32_t getReplyEmpCountByMsgId(int32_t msg_id);
  // One Emp (emp_id only) or Dept (dept_id only) per receiver row.
  std::vector<store::MassMember> getConvMemberByConvId(const std::string& conv_id);
  // The user's own record with that network id, when exactly one.
  std::optional<std::string> getMsgIdByOriginMsgId(const std::string& origin_msg_id);
  void updateSendFlagByMsgIdAndSendFlag(const std::string& msg_id, int32_t send_flag);
  // Copies the conversation's mass records (tips excepted) into the single
  // chat with the receiver and marks the receiver's replies read; the chat
  // is created first when reply_count is 1 or more.
  void transferMassMsgByMsgIdAndEmpIdAndReplyCount(int32_t msg_id, int32_t emp_id, int32_t reply_count);
  void createSingleConversation(int32_t emp_id);
  void transferMassMsg(const ConvRecord& record);
  // The last-message columns of an ordinary conversation, shown again.
  void updateLastMsgAndConvId(const ConvRecord& record, const std::string& conv_id);
  // Every employee the conversation reaches (named ones and those linked
  // to a named department or one it covers), the user left out, ascending.
  std::vector<int32_t> getReceiverEmpIdsByConvId(const std::string& conv_id);

  // --- Reply statistics ---
  // Newest "last_msg_time" first, each with its unread count.
  store::MassConvList getAllMassConversation();
  int32_t getAllUnReadNum();
  int32_t getUnReadNumByConvId(const std::string& conv_id);
  int32_t getUnReadNumByMsgId(int32_t msg_id);
  int32_t getUnReadNumByEmpIdAndMsgId(int32_t emp_id, int32_t msg_id);
  // Unread replies to the record from lower-rank receivers of the
  // conversation.
  int32_t getUnReadNumByConvIDAndMsgId(const std::string& conv_id, int32_t msg_id);
  // Unread replies from temporary employees of the department's subtree.
  int32_t getUnReadNumByDeptIdAndMsgId(const std::string& dept_id, int32_t msg_id);
  // Receivers by rank, each once, by status then pinyin.
  store::MassEmpList getEmpsEqAndBelowTreeRankByConvIDAndMsgId(const std::string& conv_id, int32_t msg_id);
  store::MassEmpList getEmpsEqAndAboveTreeRankByConvIDAndMsgId(const std::string& conv_id, int32_t msg_id);
  // Lower-rank repliers of the record.
  store::MassEmpList getEmpsEqAndBelowTreeRankByMsgId(int32_t msg_id);
  // Empties and refills the temporary tree with the lower-rank receivers
  // of the conversation, their departments and those departments'
  // ancestors.
  void createTempDeptAndEmpByConvIDAndMsgId(const std::string& conv_id, int32_t msg_id);
  void addItemToTempDept(const nlohmann::json& item);
  // {"dept_name", "dept_sort"} of a directory department.
  std::optional<nlohmann::json> getDeptNameByID(const std::string& dept_id);
  // Children of the parent in the temporary tree, by sort key.
  std::vector<std::shared_ptr<Dept>> getTempDeptInfoWithLevelAndLevelAndSelectedAndMsgId(
      const std::string& parent_id, int32_t level, bool selected, int32_t msg_id);
  // Temporary employees of the department; nothing when none.
  std::optional<store::MassEmpList> getTempDeptEmpInfoWithLevelAndLevelAndSelectedAndMsgId(
      const std::string& dept_id, int32_t level, bool selected, int32_t msg_id);
  int32_t getBelowThreeEmpNum();
  bool isInTheSameDept();
  void putDicDataToEmp(const nlohmann::json& row, Emp& emp);
  std::shared_ptr<Emp> getEmpByDicData(const nlohmann::json& row);

  // --- Upkeep and the merge into single chats ---
  void updateLastInputMsgByConvIdLastInputMsg(const std::string& conv_id, const std::string& draft);
  void updateLastInputMsgTimeByConvIdNowTime(const std::string& conv_id, const std::string& time);
  void deleteMassMemberBy(const std::string& conv_id);
  // Records and their files; the conversation and its receivers stay.
  void deleteConvRecordBy(const std::string& conv_id);
  // The conversation, its records with their files, and its receivers.
  void deleteConvAndConvRecordsBy(const std::string& conv_id);
  void deleteOneMsg(const std::string& msg_id);
  void deleteMsgFile(const nlohmann::json& row);
  // Pictures of the conversation, replies included, oldest first.
  store::MassRecordList getPicConvRecordBy(const std::string& conv_id);
  // Moves the records of a conversation "<x>|<employee>" into the single
  // chat with the employee when the employee's first message in it is more
  // than three days old (or there is none). YES when it merged.
  bool mergeMassMessageToSingleConv(const Conversation& conv);

 private:
  using StepResult = store::StepResult;
  // One statement by the stores' prepared-statement pattern (statement_step.h).
  StepResult step(const char* operation, const SqlStatement& sql);
  static bool stepOk(const StepResult& r) { return store::stepOk(r); }
  bool run(const SqlStatement& sql) { return operateSqlDatabaseToResult(sql, _handle, nullptr); }
  int32_t countOf(const SqlStatement& sql);
  store::MassRecordList recordsOf(const SqlStatement& sql);
  store::MassEmpList empsOf(const SqlStatement& sql, int32_t msg_id);
  // The department ids the conversation's named departments cover.
  std::vector<int32_t> departmentListOf(const std::string& conv_id);
  // "emp_id in (...)" of the receivers of one rank group, with its values.
  SqlStatement receiversOf(const std::string& conv_id, bool lower_rank);
};
