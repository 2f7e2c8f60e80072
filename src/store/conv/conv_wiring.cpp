/*
 * Forwards calls between the conversation store and the side stores through two adapter objects
 * that hold no state of their own. MainConvOps takes what the side stores ask for and passes it to
 * the main database object, while SideNeighbours passes the conversation store's questions to the
 * public-service, app-platform, receipt and mass-message stores, or back to the main database
 * object for broadcasts. The install function first lends the open database handle to two side
 * stores and then registers both adapters. Code such as ConvDAO::setAllUnReadToReaded reaches the
 * other stores through these registrations, so they have to be in place before it runs.
 */
#include "store/conv/conv_wiring.h"

#include "store/conv/conv_env.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/receipt_dao.h"
#include "store/side/app_platform_doa.h"
#include "store/side/conv_ops.h"
#include "store/side/public_service_dao.h"
#include "store/side/side_services.h"

using nlohmann::json;

namespace store {
namespace {

// The side stores' conversation operations, served by the main database
// object of the moment.
class MainConvOps : public ConvOps {
 public:
  std::optional<json> searchConversationBy(const std::string& id) override { return db()->searchConversationBy(id); }
  void addConversation(const json& convs) override { db()->addConversation(convs); }
  void updateConversationAndValues(const std::string& id, const json& values) override {
    db()->updateConversationAndValues(id, values);
  }
  void updateConvInfoAndTypeAndNewValue(const std::string& id, int type, const std::string& value) override {
    db()->updateConvInfoAndTypeAndNewValue(id, type, value);
  }
  void updateConversationTimeAndTime(const std::string& id, int32_t time) override {
    db()->updateConversationTimeAndTime(id, time);
  }
  json addConvEmp(const json& members) override { return db()->addConvEmp(members); }
  void deleteConvEmp(const json& members) override { db()->deleteConvEmp(members); }
  void deleteConvEmpBy(const std::string& id) override { db()->deleteConvEmpBy(id); }
  void setAdminFlagOfConvAndEmpAndFlag(const std::string& id, int32_t emp, int32_t flag) override {
    db()->setAdminFlagOfConvAndEmpAndFlag(id, emp, flag);
  }
  int32_t getAdminFlagOfConvAndEmp(const std::string& id, int32_t emp) override {
    return db()->getAdminFlagOfConvAndEmp(id, emp);
  }
  void updateGroupTypeOfConvAndGroupType(const std::string& id, int32_t type) override {
    db()->updateGroupTypeOfConvAndGroupType(id, type);
  }
  int32_t getGroupTypeOfConv(const std::string& id) override { return db()->getGroupTypeOfConv(id); }
  int32_t getAllConvEmpNumByConvId(const std::string& id) override { return db()->getAllConvEmpNumByConvId(id); }
  void processAboutGroupMergedLogoWithConversationAndDicData(Conversation& conv, const json& row) override {
    db()->processAboutGroupMergedLogoWithConversationAndDicData(conv, row);
  }
  void deleteConvAndConvRecordsBy(const std::string& id) override { db()->deleteConvAndConvRecordsBy(id); }
  // The stored row, as the side stores read it.
  std::optional<json> addConvRecord(const json& records) override {
    // The main store's answer is used only for its msg_id; the second query then fetches the
    // complete row, including columns the caller did not supply.
    auto stored = db()->addConvRecord(records);
    if (!stored) return std::nullopt;
    json rows = db()->querySql({"select * from conv_records where id = ?", {(*stored)["msg_id"]}});
    // The insert has already succeeded at this point, so an empty result here means only that the
    // row could not be read back, for instance because it was deleted in between. Callers cannot
    // tell this from a record that was not stored.
    if (rows.size() != 1) return std::nullopt;
    return rows[0];
  }

 private:
  // Looked up for each call instead of being kept in a member, so the adapter cannot hold on to an
  // outdated object. The returned shared pointer keeps the object alive until the forwarded call
  // has finished.
  static std::shared_ptr<OrvixDAO> db() { return OrvixDAO::getDatabase(); }
};

// Each question goes to the store that owns the rows, so the conversation store needs only the
// ConvNeighbours interface and none of the side store classes.
class SideNeighbours : public ConvNeighbours {
 public:
  int32_t getUnreadMsgCountOfPS(int32_t id) override { return ps()->getUnreadMsgCountOfPS(id); }
  // The result is passed on as a pointer to void, which hides the side store's model type from the
  // interface but keeps shared ownership. A caller has to cast it back to the type the
  // public-service store returned, as nothing checks this at run time.
  std::shared_ptr<void> getServiceByServiceId(int32_t id) override { return ps()->getServiceByServiceId(id); }
  int32_t getUnreadMsgCountOfFLT() override { return ps()->getUnreadMsgCountOfFLT(); }
  bool hasFLTGroup() override { return ps()->hasFLTGroup(); }
  void processFltGroupMsgAndId(const json& record, int32_t id) override { ps()->processFltGroupMsgAndId(record, id); }
  void setAllPSMsgToRead() override { ps()->setAllPSMsgToRead(); }
  int32_t getAllNewPushNotiCountWithAppid(const std::string& id) override {
    return apps()->getAllNewPushNotiCountWithAppid(id);
  }
  // The type is erased here in the same way as for getServiceByServiceId, this time over the
  // app-platform store's model.
  std::shared_ptr<void> getAPPModelByAppid(const std::string& id) override { return apps()->getAPPModelByAppid(id); }
  void deleteAPPPushByAppid(const std::string& id) override { apps()->deleteAPPPushByAppid(id); }
  void setAllAppMsgInContactListToRead() override { apps()->setAllAppMsgInContactListToRead(); }
  void addMsgReadStateAndUserList(int32_t id, const std::vector<std::string>& users) override {
    ReceiptDAO::getDataBase()->addMsgReadStateAndUserList(id, users);
  }
  std::string getReadStateOfMsg(int32_t id) override { return ReceiptDAO::getDataBase()->getReadStateOfMsgId(id); }
  // Passes on the mass store's three outcomes unchanged: an empty string for an unknown
  // conversation, nothing for a row without a draft, otherwise the draft.
  std::optional<std::string> getMassLastInputMsgByConvId(const std::string& id) override {
    return MassDAO::getDatabase()->getLastInputMsgByConvId(id);
  }
  // Broadcasts are rows of the main database object.
  int32_t getAllNoReadBroadcastNum(int32_t type) override { return OrvixDAO::getDatabase()->getAllNoReadBroadcastNum(type); }
  // A call from the conversation store comes back to the main database object by this route, for
  // example with types 0 and 2 from setAllUnReadToReaded.
  void setAllBroadcastToRead(int32_t type) override { OrvixDAO::getDatabase()->setAllBroadcastToRead(type); }

 private:
  static std::shared_ptr<PublicServiceDAO> ps() { return PublicServiceDAO::getDatabase(); }
  static std::shared_ptr<APPPlatformDOA> apps() { return APPPlatformDOA::getDatabase(); }
};

}  // namespace

// Handles are lent before the adapters are registered, so that a call arriving through an adapter
// finds the two side stores already on the main database if it is open.
void installConversationStore() {
  auto main_db = OrvixDAO::getDatabase();
  // The side stores register for the connection on their first use; an
  // already open database is lent to them at once.
  for (const std::shared_ptr<Orvix>& side :
       {std::shared_ptr<Orvix>(PublicServiceDAO::getDatabase()), std::shared_ptr<Orvix>(APPPlatformDOA::getDatabase())}) {
    // Without an open main database nothing is lent, and a side store that already has the same
    // handle is not given it again. The comparison also replaces a handle that differs from the
    // main one.
    if (main_db->getDbHandle() && side->getDbHandle() != main_db->getDbHandle()) side->setDbHandle(main_db->getDbHandle());
  }
  setConvOps(std::make_shared<MainConvOps>());
  setSideDirectory(main_db);
  // The main object serves as the side stores' directory directly, whereas operations and
  // questions go through adapters.
  setConvNeighbours(std::make_shared<SideNeighbours>());
}

}  // namespace store
