/*
 * Builds chat messages from database rows and answers the values that need a rule instead of a
 * plain read. fromRow copies the columns into a new record and reduces the origin_msg_id text to a
 * number through messageIdOfOriginText. It stores the sender's names side by side; emp_name picks
 * one on each call, by the session's language at that moment.
 */
#include "store/records/conv_record.h"

#include "platform/checked_numbers.h"
#include "store/records/record_fields.h"
#include "store/store_env.h"

std::string ConvRecord::emp_name() const {
  std::string name;
  if (store::session().isChinese()) {
    name = emp_name_.get();
  } else {
    // Only this branch tries the account; an empty Chinese name falls straight through to the id.
    name = emp_name_eng.get();
    if (name.empty()) name = emp_code.get();
  }
  return name.empty() ? std::to_string(emp_id.get()) : name;
}

std::string ConvRecord::toString() const {
  // Each property is read on its own, so a text built while another thread writes can mix old and
  // new values.
  return "self.msgId is " + std::to_string(msgId.get()) + "self.conv_id is " + conv_id.get() +
         "self.origin_msg_id is " + std::to_string(origin_msg_id.get()) + "self.msg_body is " + msg_body.get() +
         "self.file_name is " + file_name.get() + "self.file_size is " + file_size.get();
}

int64_t ConvRecord::messageIdOfOriginText(const std::string& text) {
  // Without a bar, find gives npos and substr keeps the whole text: "123|2" and "123" both leave
  // "123".
  std::string id = text.substr(0, text.find('|'));
  // The whole part before the bar (leading blanks and a sign allowed).
  size_t lead = 0;
  while (lead < id.size() && std::isspace(static_cast<unsigned char>(id[lead]))) ++lead;
  // A blank just before the bar voids the id: "12 |3" gives 0. Testing lead first keeps back() off
  // an empty string.
  if (lead < id.size() && std::isspace(static_cast<unsigned char>(id.back()))) return 0;
  return platform::integerInText<int64_t>(std::string_view(id).substr(lead), 0);
}

std::shared_ptr<ConvRecord> ConvRecord::fromRow(const nlohmann::json& row, int32_t record_type) {
  using store::rowInt;
  using store::rowText;
  auto r = std::make_shared<ConvRecord>();
  r->msgId = rowInt(row, "id");
  r->conv_id = rowText(row, "conv_id");
  r->emp_id = rowInt(row, "emp_id");
  r->msg_type = rowInt(row, "msg_type");
  r->msg_body = rowText(row, "msg_body");
  r->msg_time = rowText(row, "msg_time");
  r->read_flag = rowInt(row, "read_flag");
  r->msg_flag = rowInt(row, "msg_flag");
  r->send_flag = rowInt(row, "send_flag");
  r->file_name = rowText(row, "file_name");
  r->file_size = rowText(row, "file_size");
  r->origin_msg_id = messageIdOfOriginText(rowText(row, "origin_msg_id"));
  r->is_set_redstate = rowInt(row, "is_set_redstate");
  r->receiptMsgFlag = rowInt(row, "receipt_msg_flag");
  r->readNoticeFlag = rowInt(row, "read_notice_flag");
  r->setEmp_name(rowText(row, "emp_name"));
  r->emp_name_eng = rowText(row, "emp_name_eng");
  r->emp_code = rowText(row, "emp_code");
  r->emp_logo = rowText(row, "emp_logo");
  r->emp_sex = rowInt(row, "emp_sex");
  r->empStatus = rowInt(row, "emp_status");
  r->empLoginType = rowInt(row, "emp_login_type");
  r->conv_type = rowInt(row, "conv_type");
  r->conv_title = rowText(row, "conv_title");
  r->recordType = record_type;
  return r;
}
