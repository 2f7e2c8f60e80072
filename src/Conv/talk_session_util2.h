// The chat screen's conversation helper: it stores new conversations on the
// device before the server knows them (single chats, groups still to be
// created on the server, mass messages) with a new group's default title
// and id, keeps the records whose file transfer runs so that a record
// loaded anew takes over the live transfer state, and gives a record's
// short text. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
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
  // joined by ","; kind 7: the "mass_send_msg" text of the application's own
  // table in the device's language (empty when absent); otherwise "会话".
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
  // `cancel` stops the record's request; it runs once, when the entry is
  // removed (a transfer that ended removes its entry before it runs).
  void addRecordToDownloadList(const std::shared_ptr<ConvRecord>& record, std::function<void()> cancel = {});
  void addRecordToUploadList(const std::shared_ptr<ConvRecord>& record, std::function<void()> cancel = {});
  bool isRecordInDownloadList(const ConvRecord& record) const;
  bool isRecordInUploadList(const ConvRecord& record) const;
  // A freshly loaded record takes over the running transfer's state.
  void setDownloadPropertyOfRecord(ConvRecord& record) const;
  void setUploadPropertyOfRecord(ConvRecord& record) const;
  // Detaches the listed record from its request and cancels that request;
  // an id not listed changes nothing.
  void removeRecordFromDownloadList(int32_t msgId);
  void removeRecordFromUploadList(int32_t msgId);
  // The listed record with the id, or none.
  std::shared_ptr<ConvRecord> downloadingRecord(int32_t msgId) const;
  std::shared_ptr<ConvRecord> uploadingRecord(int32_t msgId) const;
  // Both lists emptied without cancelling (the transfers' owner stopped
  // them already: a logout).
  void clearTransferLists();

 private:
  struct Entry {
    std::shared_ptr<ConvRecord> record;
    std::function<void()> cancel;
    int32_t msgId() const;
  };
  static void removeEntry(std::vector<Entry>& list, int32_t msgId, bool download);

  std::vector<Entry> downloadRecordList_;
  std::vector<Entry> upLoadRecordList_;
};

}  // namespace conv
