// The client of the office address book on the portal server: three form
// POSTs under "/ehr/" whose parsed answers go to the one delegate with the
// tag of the operation. It keeps nothing: no cache, no stored answer.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace networks {
class HttpRequest;
}

class AddressBookDelegate {
 public:
  virtual ~AddressBookDelegate() = default;
  // The parsed answer, or nothing when the answer is not JSON.
  virtual void addressBookDidFinishedWithObjectAndType(const std::optional<nlohmann::json>& /*object*/,
                                                       const std::string& /*type*/) {}
  virtual void addressBookDidFailedWithErrorCodeAndType(int /*code*/, const std::string& /*type*/) {}
  // Part of the protocol; the manager never calls it.
  virtual void addressBookDidFailedInPasswordWithType(const std::string& /*type*/) {}
};

class AddressBookManager {
 public:
  static constexpr const char* kSearchOrgInfo = "SearchOrgInfo";
  static constexpr const char* kSearchEDetailInfo = "SearchEDetailInfo";
  static constexpr const char* kSearchABookByKey = "SearchABookByKey";
  static constexpr const char* kRootOrgCode = "100000";

  static AddressBookManager& sharedInstance();

  void getSubOrgsWithOrgCode(const std::string& orgCode);
  void getContactInfoWithEmployeeId(const std::string& employeeId);
  void searchUsersWithKeyWordsPageNumPageSize(const std::string& keywords, unsigned pageNum, unsigned pageSize);
  // Cancels every running request; none of them reports afterwards.
  void resetRequestNetWork();
  static std::string getContactIconWithEmployeeId(const std::string& employeeId);

  std::weak_ptr<AddressBookDelegate> delegate;
  size_t runningRequests() const { return table_.size(); }

 private:
  void start(const std::string& path, const std::string& type,
             std::vector<std::pair<std::string, std::string>> fields);
  // Address -> the running request of that operation.
  std::map<std::string, std::shared_ptr<networks::HttpRequest>> table_;
};
