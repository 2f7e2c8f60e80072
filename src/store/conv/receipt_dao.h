// Read receipts. For each receipt message the user sent, which receivers
// have read it and when ("msg_read_state"); for each received receipt
// message, whether the user's read notice went out ("read_notice_flag" of
// "conv_records"); and the receipt mode of each conversation
// ("conv_status": 1 the chat screen sends every message as a receipt
// message, 0 off).
//
// One instance on the main database object's connection (lent when the
// database opens), with its own statement mutex. Operations report no
// errors: a failed read gives 0, "" or an empty list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/orvix.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"

class ReceiptDAO : public Orvix {
 public:
  // The single instance, created on the first call and never released.
  static std::shared_ptr<ReceiptDAO> getDataBase();

  // One unread row per receiver of a sent receipt message, the user left
  // out, in one transaction. A receiver already listed keeps its row.
  // Always YES.
  bool addMsgReadStateAndUserList(int32_t msg_id, const std::vector<std::string>& users);
  // The receiver has read the message at `read_time` (no row: no change).
  void updateMsgReadStateAndEmpIdAndReadTime(int32_t msg_id, int32_t emp_id, int32_t read_time);
  // The tip under a receipt message: whether the own read notice went out
  // (received), or read / n unread (sent).
  std::string getReadStateOfMsg(const ConvRecord& record);
  // The same for the stored record of that local id ("" when none).
  std::string getReadStateOfMsgId(int32_t msg_id);
  int32_t getTotalUserCountOfMsg(int32_t msg_id);
  int32_t getReadUserCountOfMsg(int32_t msg_id);
  // YES when the employee is one of the message's receivers.
  bool isReceiverOfMsg(int32_t msg_id, int32_t emp_id);
  void deleteReadStateOfMsg(int32_t msg_id);
  // The receivers with that read flag who have a directory row: while the
  // user is online, online and away ones first, then offline ones (any
  // other status left out), each part by pinyin; otherwise all by pinyin.
  std::vector<std::shared_ptr<Emp>> getReceiptUserAndReadFlag(int32_t msg_id, int32_t read_flag);
  // The receipt mode; a conversation without a row gets one with 0.
  int32_t getConvStatus(const std::string& conv_id);
  void setConvStatusAndStatus(const std::string& conv_id, int32_t status);
  // The read notices of these records (local ids as text) went out.
  void updateMsgReadNoticeFlag(const std::vector<std::string>& msg_ids);

  // Where the own presence comes from (the connection's userStatus); the
  // session layer installs it. Offline (2) until then.
  void setOwnStatusSource(std::function<int32_t()> source);

 private:
  bool run(const char* operation, const SqlStatement& sql);
  int32_t countOf(const SqlStatement& sql);
  int32_t ownStatus() const;

  mutable std::mutex source_mutex_;
  std::function<int32_t()> own_status_;
};
