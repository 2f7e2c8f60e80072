// The conversation-store operations the side stores use on the
// "conversation", "conv_emp" and "conv_records" tables. The main database
// object installs its own with setConvOps; until then SqlConvOps runs the
// same writes on the side store's own connection (without notifications or
// message files).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class Orvix;
class Conversation;

namespace store {

class ConvOps {
 public:
  virtual ~ConvOps() = default;
  // The row of that conversation, or nullopt unless exactly one matches.
  virtual std::optional<nlohmann::json> searchConversationBy(const std::string& conv_id) = 0;
  // Inserts one row per dictionary (conv_id, conv_type, conv_title, ...).
  virtual void addConversation(const nlohmann::json& convs) = 0;
  // conv_title, create_emp_id and create_time from the dictionary.
  virtual void updateConversationAndValues(const std::string& conv_id, const nlohmann::json& values) = 0;
  // type 0 title, 1 remark.
  virtual void updateConvInfoAndTypeAndNewValue(const std::string& conv_id, int type, const std::string& value) = 0;
  virtual void updateConversationTimeAndTime(const std::string& conv_id, int32_t time) = 0;
  // Members with "conv_id" and "emp_id": inserted, or made valid again.
  virtual nlohmann::json addConvEmp(const nlohmann::json& members) = 0;
  virtual void deleteConvEmp(const nlohmann::json& members) = 0;
  virtual void deleteConvEmpBy(const std::string& conv_id) = 0;
  virtual void setAdminFlagOfConvAndEmpAndFlag(const std::string& conv_id, int32_t emp_id, int32_t flag) = 0;
  virtual int32_t getAdminFlagOfConvAndEmp(const std::string& conv_id, int32_t emp_id) = 0;
  // Only a group (conv_type 1) changes.
  virtual void updateGroupTypeOfConvAndGroupType(const std::string& conv_id, int32_t group_type) = 0;
  virtual int32_t getGroupTypeOfConv(const std::string& conv_id) = 0;
  virtual int32_t getAllConvEmpNumByConvId(const std::string& conv_id) = 0;
  virtual void processAboutGroupMergedLogoWithConversationAndDicData(Conversation& conv,
                                                                     const nlohmann::json& row) = 0;
  // The conversation row, its records, and its members marked removed.
  virtual void deleteConvAndConvRecordsBy(const std::string& conv_id) = 0;
  // Stores the first message dictionary; the stored row, or nullopt.
  virtual std::optional<nlohmann::json> addConvRecord(const nlohmann::json& records) = 0;
};

// The conversation operations installed by the main database object, or
// null.
std::shared_ptr<ConvOps> installedConvOps();
void setConvOps(std::shared_ptr<ConvOps> ops);

class SqlConvOps : public ConvOps {
 public:
  explicit SqlConvOps(Orvix& host) : host_(host) {}

  std::optional<nlohmann::json> searchConversationBy(const std::string& conv_id) override;
  void addConversation(const nlohmann::json& convs) override;
  void updateConversationAndValues(const std::string& conv_id, const nlohmann::json& values) override;
  void updateConvInfoAndTypeAndNewValue(const std::string& conv_id, int type, const std::string& value) override;
  void updateConversationTimeAndTime(const std::string& conv_id, int32_t time) override;
  nlohmann::json addConvEmp(const nlohmann::json& members) override;
  void deleteConvEmp(const nlohmann::json& members) override;
  void deleteConvEmpBy(const std::string& conv_id) override;
  void setAdminFlagOfConvAndEmpAndFlag(const std::string& conv_id, int32_t emp_id, int32_t flag) override;
  int32_t getAdminFlagOfConvAndEmp(const std::string& conv_id, int32_t emp_id) override;
  void updateGroupTypeOfConvAndGroupType(const std::string& conv_id, int32_t group_type) override;
  int32_t getGroupTypeOfConv(const std::string& conv_id) override;
  int32_t getAllConvEmpNumByConvId(const std::string& conv_id) override;
  void processAboutGroupMergedLogoWithConversationAndDicData(Conversation&, const nlohmann::json&) override {}
  void deleteConvAndConvRecordsBy(const std::string& conv_id) override;
  std::optional<nlohmann::json> addConvRecord(const nlohmann::json& records) override;

 private:
  bool run(const std::string& text, std::vector<nlohmann::json> values);
  nlohmann::json query(const std::string& text, std::vector<nlohmann::json> values);

  Orvix& host_;
};

}  // namespace store
