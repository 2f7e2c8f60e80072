#include "shell/office_data_manager.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "platform/user_defaults.h"
#include "shell/im_entry.h"
#include "shell/oa_global_manager.h"
#include "shell/rez_account.h"

namespace {

std::mutex g_office_data_manager_mutex;
std::unique_ptr<OfficeDataManager>& officeDataManagerSlot() {
  static std::unique_ptr<OfficeDataManager> instance;
  return instance;
}

constexpr const char* kOaKey = "UKey_NumberOfOA";
constexpr const char* kNoticeKey = "UKey_NumberOfNotice";
constexpr const char* kReportKey = "UKey_NumberOfReport";

int32_t storedCount(const char* key) {
  const int64_t v = platform::UserDefaults::standard().integerForKey(key);
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

void storeCount(const char* key, int32_t value) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setInteger(key, value);
  defaults.synchronize();
}

void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

bool isUnread(const networks::ManagedObject& row) {
  const nlohmann::json v = row.valueForKey("isread");
  if (v.is_number()) return v.get<double>() == 0;
  if (v.is_boolean()) return !v.get<bool>();
  return v.is_null();  // never marked
}

}  // namespace

OfficeDataManager& OfficeDataManager::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_office_data_manager_mutex);
  if (!officeDataManagerSlot()) officeDataManagerSlot().reset(new OfficeDataManager());
  return *officeDataManagerSlot();
}

void OfficeDataManager::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_office_data_manager_mutex);
  officeDataManagerSlot().reset();
}

OfficeDataManager::OfficeDataManager()
    : oaNumber_(storedCount(kOaKey)), noticeNumber_(storedCount(kNoticeKey)), reportNumber_(storedCount(kReportKey)) {}

void OfficeDataManager::setOaNumber(int32_t number) {
  oaNumber_ = std::max(0, number);
  storeCount(kOaKey, oaNumber_);
  post("NN_NumberOfOA");
  updateIconBadgeNumber();
}

void OfficeDataManager::setNoticeNumber(int32_t number) {
  noticeNumber_ = std::max(0, number);
  storeCount(kNoticeKey, noticeNumber_);
  post("NN_NumberOfNotice");
}

void OfficeDataManager::setReportNumber(int32_t number) {
  reportNumber_ = std::max(0, number);
  storeCount(kReportKey, reportNumber_);
  post("NN_NumberOfReport");
}

void OfficeDataManager::setOaAppCode(const std::optional<std::string>& code) {
  oaAppCode_ = code;
  if (code) OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey(*code, "UKey_AppCodeOfOA");
}

void OfficeDataManager::setNoticeAppCode(const std::optional<std::string>& code) {
  noticeAppCode_ = code;
  if (code) OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey(*code, "UKey_AppCodeOfNotice");
}

void OfficeDataManager::setReportAppCode(const std::optional<std::string>& code) {
  reportAppCode_ = code;
  if (code) OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey(*code, "UKey_AppCodeOfReport");
}

void OfficeDataManager::updateIconBadgeNumber() {
  const long unread = std::max(0, shell::ImEntry::current().getUnReadMsgCount());
  platform::ui::Application::shared().applicationIconBadgeNumber = unread + oaNumber_;
}

bool OfficeDataManager::markRead(const networks::ObjectPtr& row, const std::string& entity, const std::string& key,
                                 int32_t otherPage) {
  if (!row || !isUnread(*row)) return false;
  networks::PortalStore& store = networks::PortalStore::shared();
  row->values["isread"] = 1;
  store.updateObject(row);
  if (!key.empty()) {
    networks::FetchRequest request;
    request.entity = entity;
    request.predicate = {{"pageview", "=", otherPage}, {key, "=", row->valueForKey(key)}};
    request.sortKey = "updatetime";
    request.ascending = false;
    request.limit = 1;
    for (const auto& copy : store.fetch(request)) {
      copy->values["isread"] = 1;
      store.updateObject(copy);
    }
  }
  store.save();
  return true;
}

void OfficeDataManager::readOAArrproveWithEntityPageview(const networks::ObjectPtr& row, int32_t pageview) {
  markRead(row, "OaApproveEntity", "taskid", pageview == kPageOfficeHome ? kPageApprovalsDone : kPageOfficeHome);
}

void OfficeDataManager::readOANoticeWithEntityPageview(const networks::ObjectPtr& row, int32_t pageview) {
  if (!markRead(row, "OaNoticeEntity", "onid", pageview == kPageOfficeHome ? kPageNotices : kPageOfficeHome)) return;
  setNoticeNumber(noticeNumber_ - 1);  // stays at 0 when nothing was counted
}

void OfficeDataManager::readReportWithEntityPageview(const networks::ObjectPtr& row, int32_t /*pageview*/) {
  if (!markRead(row, "ReportEntity", "", 0)) return;
  setReportNumber(reportNumber_ - 1);
}

void OfficeDataManager::clearData() {
  storeCount(kOaKey, 0);
  storeCount(kNoticeKey, 0);
  storeCount(kReportKey, 0);
  // The held counts go too, so the icon badge and the home pages show no
  // approvals of the user who just left until the next answers arrive.
  oaNumber_ = 0;
  noticeNumber_ = 0;
  reportNumber_ = 0;
  post("NN_NumberOfOA");
  post("NN_NumberOfNotice");
  post("NN_NumberOfReport");
  updateIconBadgeNumber();
  for (const char* entity : {"OaApproveEntity", "OaNoticeEntity", "ReportEntity", "ServiceListEntity"}) {
    deleteEntitysWith(entity);
  }
}

void OfficeDataManager::deleteEntitysWith(const std::string& entityName) {
  networks::PortalStore& store = networks::PortalStore::shared();
  for (const auto& row : store.findAll(entityName)) {
    if (entityName == "ServiceListEntity") {
      const nlohmann::json code = row->valueForKey("containercode");
      if (code.is_string() && code.get<std::string>() == "APPHOME") continue;  // the portal home's services stay
    }
    store.deleteObject(row);
  }
  store.save();
}

std::string OfficeDataManager::getReceiveMessageKey(const std::string& serviceResId) const {
  const auto account = REZAAccountManager::sharedInstance().account();
  return (account ? account->loginName.value_or("") : std::string()) + "-" + serviceResId + "-isclose";
}

bool OfficeDataManager::isReceiveMessage(const std::string& serviceResId) const {
  const auto value = OAGlobalManager::sharedInstance().getNSUserDefaultsValueForKey(getReceiveMessageKey(serviceResId));
  if (!value) return true;
  if (value->is_boolean()) return !value->get<bool>();
  if (value->is_number()) return value->get<double>() == 0;
  return true;
}

void OfficeDataManager::setRerviceResIdIsReceiveMessage(const std::string& serviceResId, bool isReceiveMessage) {
  OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey(isReceiveMessage ? 0 : 1,
                                                                 getReceiveMessageKey(serviceResId));
  post("NN_ServiceReceiveMessageStatusChange");
}
