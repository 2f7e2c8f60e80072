#include "store/side/side_wiring.h"

#include "store/conv/conv_env.h"
#include "store/conv/orvix_dao.h"
#include "store/side/app_platform_doa.h"
#include "store/side/conv_ops.h"
#include "store/side/public_service_dao.h"
#include "store/side/side_services.h"

using nlohmann::json;

namespace store {
namespace {

class OrvixConvOps : public ConvOps {
 public:
  explicit OrvixConvOps(std::shared_ptr<OrvixDAO> dao) : dao_(std::move(dao)) {}

  std::optional<json> searchConversationBy(const std::string& id) override { return dao_->searchConversationBy(id); }
  void addConversation(const json& convs) override { dao_->addConversation(convs); }
  void updateConversationAndValues(const std::string& id, const json& values) override {
    dao_->updateConversationAndValues(id, values);
  }
  void updateConvInfoAndTypeAndNewValue(const std::string& id, int type, const std::string& value) override {
    dao_->updateConvInfoAndTypeAndNewValue(id, type, value);
  }
  void updateConversationTimeAndTime(const std::string& id, int32_t time) override {
    dao_->updateConversationTimeAndTime(id, time);
  }
  json addConvEmp(const json& members) override { return dao_->addConvEmp(members); }
  void deleteConvEmp(const json& members) override { dao_->deleteConvEmp(members); }
  void deleteConvEmpBy(const std::string& id) override { dao_->deleteConvEmpBy(id); }
  void setAdminFlagOfConvAndEmpAndFlag(const std::string& id, int32_t emp, int32_t flag) override {
    dao_->setAdminFlagOfConvAndEmpAndFlag(id, emp, flag);
  }
  int32_t getAdminFlagOfConvAndEmp(const std::string& id, int32_t emp) override {
    return dao_->getAdminFlagOfConvAndEmp(id, emp);
  }
  void updateGroupTypeOfConvAndGroupType(const std::string& id, int32_t type) override {
    dao_->updateGroupTypeOfConvAndGroupType(id, type);
  }
  int32_t getGroupTypeOfConv(const std::string& id) override { return dao_->getGroupTypeOfConv(id); }
  int32_t getAllConvEmpNumByConvId(const std::string& id) override { return dao_->getAllConvEmpNumByConvId(id); }
  void processAboutGroupMergedLogoWithConversationAndDicData(Conversation&, const json&) override {}
  void deleteConvAndConvRecordsBy(const std::string& id) override { dao_->deleteConvAndConvRecordsBy(id); }
  std::optional<json> addConvRecord(const json& records) override { return dao_->addConvRecord(records); }

 private:
  std::shared_ptr<OrvixDAO> dao_;
};

class SideNeighbours : public ConvNeighbours {
 public:
  int32_t getUnreadMsgCountOfPS(int32_t id) override { return PublicServiceDAO::getDatabase()->getUnreadMsgCountOfPS(id); }
  std::shared_ptr<void> getServiceByServiceId(int32_t id) override {
    return PublicServiceDAO::getDatabase()->getServiceByServiceId(id);
  }
  int32_t getUnreadMsgCountOfFLT() override { return PublicServiceDAO::getDatabase()->getUnreadMsgCountOfFLT(); }
  bool hasFLTGroup() override { return PublicServiceDAO::getDatabase()->hasFLTGroup(); }
  void processFltGroupMsgAndId(const json& record, int32_t msg_id) override {
    PublicServiceDAO::getDatabase()->processFltGroupMsgAndId(record, msg_id);
  }
  void setAllPSMsgToRead() override { PublicServiceDAO::getDatabase()->setAllPSMsgToRead(); }
  int32_t getAllNewPushNotiCountWithAppid(const std::string& id) override {
    return APPPlatformDOA::getDatabase()->getAllNewPushNotiCountWithAppid(id);
  }
  std::shared_ptr<void> getAPPModelByAppid(const std::string& id) override {
    return APPPlatformDOA::getDatabase()->getAPPModelByAppid(id);
  }
  void deleteAPPPushByAppid(const std::string& id) override { APPPlatformDOA::getDatabase()->deleteAPPPushByAppid(id); }
  void setAllAppMsgInContactListToRead() override { APPPlatformDOA::getDatabase()->setAllAppMsgInContactListToRead(); }
};

}  // namespace

void installSideStores(std::shared_ptr<OrvixDAO> dao) {
  if (!dao) return;
  setSideDirectory(dao);
  setConvOps(std::make_shared<OrvixConvOps>(dao));
  // The side stores register for the connection when first created.
  PublicServiceDAO::getDatabase()->setDbHandle(dao->getDbHandle());
  APPPlatformDOA::getDatabase()->setDbHandle(dao->getDbHandle());
  setConvNeighbours(std::make_shared<SideNeighbours>());
}

void uninstallSideStores() {
  setConvNeighbours(nullptr);
  setConvOps(nullptr);
  setSideDirectory(nullptr);
}

}  // namespace store
