// The chat screen's conversation helper: it stores new conversations on the
// device before the server knows them (single chats, groups still to be
// created on the server, mass messages) with a new group's default title
// and id, keeps the records whose file transfer runs so that a record
// loaded anew takes over the live transfer state, and gives a record's
// short text. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/conv/mass_dao.h"

class ConvRecord;
class Emp;

namespace conv {

class talkSessionUtil2 {
 public:
  static talkSessionUtil2& getTalkSessionUtil();

  // Kind 1 with three members or more: the third, second and first names
  // joined by ","; kind 7: the "mass_send_msg" text; otherwise "会话".
  static std::string getDefaultTitleAndConvEmpArray(int32_t kind, const std::vector<std::shared_ptr<Emp>>& emps);
  // The time text, the user id's last eight characters (zero-padded) and a
  // counter digit 0..9 that goes round.
  static std::string getNewConvIdByNowTime(const std::string& timeText);
  // Kind 1: the group ("last_msg_id" -1), its members and the invitation
  // notice naming the members other than the user.
  static void createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
      int32_t kind, const std::string& convId, const std::string& title, const std::string& createTime,
      const std::vector<std::shared_ptr<Emp>>& emps, int32_t massTotalEmpCount);
  // Kind 7: the receivers (employees other than the user, departments), the
  // mass conversation and its opening line.
  static void createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
      int32_t kind, const std::string& convId, const std::string& title, const std::string& createTime,
      const std::vector<store::MassMember>& members, int32_t massTotalEmpCount);
  // The single chat with the peer, unless it exists.
  void createSingleConversationAndTitle(const std::string& convId, const std::string& title);
  // At most 15 UTF-16 units: a picture's name, a file's name, else the body
  // with its emoticons as their placeholders.
  std::string getTitleStrByConvRecord(const ConvRecord& record);

  // --- records whose transfer runs, by msgId ---
  void addRecordToDownloadList(const std::shared_ptr<ConvRecord>& record);
  void addRecordToUploadList(const std::shared_ptr<ConvRecord>& record);
  bool isRecordInDownloadList(const ConvRecord& record) const;
  bool isRecordInUploadList(const ConvRecord& record) const;
  // A freshly loaded record takes over the running transfer's state.
  void setDownloadPropertyOfRecord(ConvRecord& record) const;
  void setUploadPropertyOfRecord(ConvRecord& record) const;
  // Lets the listed record's request go; an id not listed changes nothing.
  void removeRecordFromDownloadList(int32_t msgId);
  void removeRecordFromUploadList(int32_t msgId);

 private:
  std::vector<std::shared_ptr<ConvRecord>> downloadRecordList_;
  std::vector<std::shared_ptr<ConvRecord>> upLoadRecordList_;
};

}  // namespace conv
