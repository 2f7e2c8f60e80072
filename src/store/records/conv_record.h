// One chat message as the IM keeps it in memory: the stored columns of a
// "conv_records" row, the sender's display facts joined from the directory,
// and the caches and transfer state the chat screens, the file transfers and
// the session layer attach to it. Shared between the main thread and the
// transfer and session threads, so every property reads and writes as a
// whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "store/records/atomic_property.h"
#include "store/records/record_types.h"

class ConvRecord {
 public:
  template <typename T>
  using Property = store::AtomicProperty<T>;

  // Stored fields (one column of "conv_records" each).
  Property<int32_t> msgId;  // id
  Property<std::string> conv_id;
  Property<int32_t> emp_id;
  Property<int32_t> msg_type;  // 0 text, 1 picture, 2 voice, 4 file, 7 long message, 8 group notice
  Property<std::string> msg_body;
  Property<std::string> msg_time;
  Property<int32_t> read_flag;  // 1 unread, 0 read
  Property<int32_t> msg_flag;   // 0 sent by the user, 1 received
  // 0 sending, 1 acknowledged, 2 uploading, 3 upload failed, 4 stopped,
  // 5 file expired, -1 sending failed
  Property<int32_t> send_flag;
  Property<std::string> file_name;
  Property<std::string> file_size;
  Property<int64_t> origin_msg_id;
  Property<int32_t> is_set_redstate;
  Property<int32_t> receiptMsgFlag;  // receipt_msg_flag
  Property<int32_t> readNoticeFlag;  // read_notice_flag

  // Sender and conversation facts. emp_name is read through emp_name().
  Property<std::string> emp_name_eng;
  Property<std::string> emp_code;
  Property<std::string> emp_logo;
  Property<int32_t> emp_sex;
  Property<int32_t> empStatus;
  Property<int32_t> empLoginType;
  Property<int32_t> conv_type;
  Property<std::string> conv_title;

  // Receipt and mass-message facts.
  Property<std::string> receiptTips;
  Property<int32_t> mass_total_emp_count;
  Property<int32_t> mass_reply_emp_count;
  Property<int32_t> recordType;  // 0 chat record, 1 public-service message, 2 mass-message record

  // Display caches (never stored).
  Property<store::Size> msgSize;
  Property<bool> isTimeDisplay;
  Property<std::string> msgTimeDisplay;
  Property<bool> isLinkText;
  Property<bool> isTextPic;
  Property<store::ImageRef> imageDisplay;
  Property<std::string> fileNameAndSize;
  Property<bool> isLastHistoryRecord;
  Property<bool> isChosen;

  // Transfer state.
  Property<bool> isAudioExist;
  Property<bool> isSmallPicExist;
  Property<bool> isBigPicExist;
  Property<bool> isLongMsgExist;
  Property<bool> isFileExists;
  Property<bool> isDownLoading;
  Property<int32_t> download_flag;
  Property<store::RequestRef> downloadRequest;
  Property<store::RequestRef> uploadRequest;
  Property<int32_t> tryCount;

  // The sender's display name: in a Chinese interface the stored name, else
  // the English name, then the account; the sender id when those are empty.
  std::string emp_name() const;
  void setEmp_name(const std::string& name) { emp_name_ = name; }

  bool isTextMsg() const { return msg_type.get() == 0; }
  bool isPicMsg() const { return msg_type.get() == 1; }
  bool isRecordMsg() const { return msg_type.get() == 2; }
  bool isFileMsg() const { return msg_type.get() == 4; }
  bool isLongMsg() const { return msg_type.get() == 7; }
  bool isReceiptMsg() const { return receiptMsgFlag.get() == 1; }

  std::string toString() const;

  // A record from a "conv_records" (recordType 0) or "mass_conv_records"
  // (recordType 2) row: the message id is the text before a "|" in
  // origin_msg_id.
  static std::shared_ptr<ConvRecord> fromRow(const nlohmann::json& row, int32_t record_type);
  // The message id held by an origin_msg_id text ("id" or "id|piece").
  static int64_t messageIdOfOriginText(const std::string& text);

 private:
  Property<std::string> emp_name_;
};
