/*
 * Each public call only picks a path, an operation tag and the form fields; start() builds the
 * request, and its finish closure carries the answer back. At most one request per address is kept
 * in table_, so a repeated operation replaces the one still running. The receiver is looked up
 * when the answer arrives, not when the request is sent. The entry leaves table_ before the
 * delegate runs, so a delegate may start the same operation again from inside its callback.
 */
#include "office/addressbook/address_book_manager.h"

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "shell/portal_config.h"
#include "platform/json_text.h"

AddressBookManager& AddressBookManager::sharedInstance() {
  // Created once, on first use, and never destroyed: the pages hanging off
  // the window reset it as they go, which at exit is after the end of
  // function-local statics.
  static AddressBookManager* const manager = new AddressBookManager();
  return *manager;
}

void AddressBookManager::getSubOrgsWithOrgCode(const std::string& orgCode) {
  start("/ehr/getSubOrgs.html", kSearchOrgInfo, {{"orgCode", orgCode}});
}

void AddressBookManager::getContactInfoWithEmployeeId(const std::string& employeeId) {
  start("/ehr/getContactInfo.html", kSearchEDetailInfo, {{"employeeId", employeeId}});
}

void AddressBookManager::searchUsersWithKeyWordsPageNumPageSize(const std::string& keywords, unsigned pageNum,
                                                                unsigned pageSize) {
  start("/ehr/getContacts.html", kSearchABookByKey,
        {{"keywords", keywords}, {"pageNum", std::to_string(pageNum)}, {"pageSize", std::to_string(pageSize)}});
}

std::string AddressBookManager::getContactIconWithEmployeeId(const std::string& employeeId) {
  return REZAConfigManager::baseUrl() + "/3v/tormi_head/" + employeeId + ".jpg";
}

void AddressBookManager::resetRequestNetWork() {
  // Delegates are detached before cancel, so a callback raised by cancelling cannot reach finish
  // and erase from table_ while this loop walks it.
  for (auto& [url, request] : table_) {
    request->clearDelegates();
    request->cancel();
  }
  table_.clear();
}

void AddressBookManager::start(const std::string& path, const std::string& type,
                               std::vector<std::pair<std::string, std::string>> fields) {
  // The form fields are not part of the key: asking for the sub-organisations of a second orgCode
  // cancels the request for the first.
  const std::string url = REZAConfigManager::baseUrl() + path;
  if (auto running = table_.find(url); running != table_.end()) {
    // A new call of an operation supersedes the running one, which reports nothing.
    running->second->clearDelegates();
    running->second->cancel();
    table_.erase(running);
  }
  auto request = std::make_shared<networks::HttpRequest>(url, networks::HttpRequest::Method::Post);
  for (auto& [name, value] : fields) request->form.push_back(networks::FormPart::text(name, value));
  // The closure holds the bare pointer and only compares it. Holding the shared pointer would make
  // the request own itself through its own callbacks.
  networks::HttpRequest* key = request.get();
  auto finish = [this, url, type, key](bool ok, networks::HttpRequest& done) {
    auto entry = table_.find(url);
    if (entry == table_.end() || entry->second.get() != key) return;  // superseded
    table_.erase(entry);
    // The delegate is held weakly, so an answer for a page already destroyed is dropped here.
    auto receiver = delegate.lock();
    if (!receiver) return;
    if (ok) {
      nlohmann::json parsed = platform::parseJsonText(done.responseBody);
      std::optional<nlohmann::json> object;
      // An answer that is not JSON still counts as finished, with an empty object; only a failed
      // request takes the other branch.
      if (!parsed.is_discarded()) object = std::move(parsed);
      receiver->addressBookDidFinishedWithObjectAndType(object, type);
    } else {
      receiver->addressBookDidFailedWithErrorCodeAndType(done.error ? done.error->code : 0, type);
    }
  };
  request->onFinished = [finish](networks::HttpRequest& r) { finish(true, r); };
  request->onFailed = [finish](networks::HttpRequest& r) { finish(false, r); };
  // Entered in the table before it starts, because finish treats a request it cannot find there as
  // superseded.
  table_[url] = request;
  networks::HttpQueue::shared().start(request);
}
