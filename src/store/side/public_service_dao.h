// Public-service accounts, their messages and the articles of multi-article
// messages, with the conversations through which they appear in the list:
// an account of type 1 has its own conversation (type 2, id = the account
// id); every account of type 0 shares one entry conversation (type 3).
// The same class keeps the flight-group entry conversation (type 9) that
// gathers the groups whose ids begin with "g".
//
// A message and its articles are stored in one transaction; each new id is
// taken by its own insert, and a failing insert rolls the whole message
// back and answers NO.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "store/side/side_records.h"
#include "store/side/side_store.h"

class PublicServiceDAO : public store::SideStore {
 public:
  static std::shared_ptr<PublicServiceDAO> getDatabase();

  // --- Accounts ---
  bool savePublicService(const std::vector<std::shared_ptr<ServiceModel>>& services);
  bool addOneService(const ServiceModel& service);
  void createConversation(const ServiceModel& service);
  int32_t getServiceIdByName(const std::string& text);
  // serviceId -1 when not exactly one account has that id.
  std::shared_ptr<ServiceModel> getServiceByServiceId(int32_t service_id);
  int32_t getServiceCount();
  std::vector<std::shared_ptr<ServiceModel>> getAllService();
  void saveLastInputMsgOfServiceAndLastInputMsg(int32_t service_id, const std::string& text);

  // --- Messages and articles ---
  bool saveServiceMessage(ServiceMessage& message);
  bool saveDetailMessage(ServiceMessageDetail& detail);
  int32_t getMaxMsgId();
  int32_t getMaxMsgIdOfDetail();
  // Text messages as chat records, the others as service messages.
  using PageItem = std::variant<std::shared_ptr<ConvRecord>, std::shared_ptr<ServiceMessage>>;
  std::vector<PageItem> getServiceMessageByServiceIdAndLimitAndOffset(int32_t service_id, int32_t limit,
                                                                     int32_t offset);
  std::shared_ptr<ServiceMessage> getMessageByServiceMsgId(int32_t msg_id);
  std::vector<std::shared_ptr<ServiceMessageDetail>> getDetailMsgByMessage(const ServiceMessage& message);
  // -1: among all accounts. msgId -1 when there is none.
  std::shared_ptr<ServiceMessage> getLastPSMsg(int32_t service_id);
  std::vector<std::shared_ptr<Conversation>> getAllPSMsgList();
  int32_t getServiceMsgCountByServiceId(int32_t service_id);
  bool hasPSMsg();
  void deleteServiceMessage(const ServiceMessage& message);
  // The local picture of an article: <user>/ps_<account>/<message>_<article>.png
  static std::filesystem::path getDtlImgPath(const ServiceMessageDetail& detail);

  static void saveResultToServiceModel(const nlohmann::json& row, ServiceModel& model);
  static void saveResultToServiceMessage(const nlohmann::json& row, ServiceMessage& message);
  static void saveResultToServiceMessageDetail(const nlohmann::json& row, ServiceMessageDetail& detail);
  static void saveResultToConvRecord(const nlohmann::json& row, ConvRecord& record);
  static void convertServiceMessageToConvRecord(const ServiceMessage& message, ConvRecord& record);

  // --- Read state ---
  // -1 all messages, -2 those of stored type-0 accounts, else one account.
  int32_t getUnreadMsgCountOfPS(int32_t which);
  void updateReadFlagOfPSMsg(int32_t service_id);
  void updateReadFlagByServiceMsgId(int32_t msg_id);
  void setAllPSMsgToRead();

  // --- Flight groups ---
  bool hasFLTGroup();
  int32_t getUnreadMsgCountOfFLT();
  std::shared_ptr<ConvRecord> getLastConvRecordOfFLT();
  std::optional<std::vector<std::shared_ptr<Conversation>>> getRecentFLTGroup() { return std::nullopt; }
  std::optional<std::string> createConvOfFltGroupType(const std::optional<std::string>& conv_id);
  void processFltGroupMsgAndId(const nlohmann::json& record, int32_t row_id);
  // Removes malformed flight groups and those whose flight day ended more
  // than seven days ago, oldest first, up to the first valid one.
  void deleteNotValidFltGroup();

 private:
  std::optional<std::string> entryConversationFor(const ServiceMessage& message);
};
