/*
 * Maps result codes and connection states to localized text, and keeps a lock-protected copy of
 * the connection state and download text that observers can follow. A setter stores its value
 * under the mutex and releases it; notify then copies the matching callbacks under the lock and
 * runs them outside it. getTips does not read that copy: it asks the connection object and passes
 * the answer through session::tipsForState.
 */
#include "session/conn_result.h"

#include "session/conn.h"
#include "util/StringUtil.h"

std::string ConnResult::getResultMsg() const {
  switch (resultCode_) {
    case 4: return StringUtil::getLocalizableString("connResult_invalidUser");
    case 1: return StringUtil::getLocalizableString("connResult_noLogin");
    case 3: return StringUtil::getLocalizableString("connResult_invalidPasswd");
    case 5: return StringUtil::getLocalizableString("connResult_reqtimeout");
    case 12: return StringUtil::getLocalizableString("connResult_forbiddenUser");
    default: break;
  }
  // Code 0 lands here too, so a default-constructed result without server text reads as the
  // unknown error.
  if (!serverRetMsg_.empty()) return serverRetMsg_;
  return StringUtil::getLocalizableString("connResult_unkonwmError");
}

nlohmann::json ConnResult::toJson() const {
  return {{"resultCode", resultCode_}, {"serverRetMsg", serverRetMsg_}};
}

ConnResult ConnResult::fromJson(const nlohmann::json& j) {
  ConnResult r;
  if (!j.is_object()) return r;
  // A missing or wrongly typed field keeps its default: a resultCode sent as the text "4" is not
  // an integer and leaves the code at 0.
  if (auto it = j.find("resultCode"); it != j.end() && it->is_number_integer()) r.resultCode_ = it->get<int32_t>();
  if (auto it = j.find("serverRetMsg"); it != j.end() && it->is_string()) r.serverRetMsg_ = it->get<std::string>();
  return r;
}

namespace session {

std::string tipsForState(int state, const std::string& downloadOrgTips) {
  switch (state) {
    case 0: return StringUtil::getLocalizableString("contact_noConnecting");
    case 1: return StringUtil::getLocalizableString("contact_connecting");
    case 2: return downloadOrgTips;
    case 3: return StringUtil::getLocalizableString("contact_loading");
    case 4: return StringUtil::getLocalizableString("main_chats");
    default: return {};
  }
}

}  // namespace session

StatusMonitor& StatusMonitor::getStatusMonitor() {
  // Never destroyed: screens that the window still holds at exit stop
  // observing in their destructors, after the statics are gone.
  static auto* monitor = new StatusMonitor;
  return *monitor;
}

int StatusMonitor::connStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return conn_status_;
}

void StatusMonitor::setConnStatus(int status) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    conn_status_ = status;
  }
  // The lock must be released by now, because notify takes the same non-recursive mutex.
  notify("connStatus");
}

std::string StatusMonitor::downloadOrgTips() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return download_org_tips_;
}

void StatusMonitor::setDownloadOrgTips(const std::string& tips) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    download_org_tips_ = tips;
  }
  notify("downloadOrgTips");
}

std::string StatusMonitor::getTips() const {
  auto c = conn::getConn();
  return session::tipsForState(c->connStatus(), c->downloadOrgTips());
}

uint64_t StatusMonitor::addObserver(const std::string& keyPath, Observer observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t token = next_token_++;
  observers_.push_back(Entry{token, keyPath, std::move(observer)});
  return token;
}

void StatusMonitor::removeObserver(uint64_t token) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(observers_, [token](const Entry& e) { return e.token == token; });
}

void StatusMonitor::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // next_token_ keeps counting, so a token from before the reset cannot remove an observer added
  // after it.
  conn_status_ = 0;
  download_org_tips_.clear();
  observers_.clear();
}

void StatusMonitor::notify(const std::string& keyPath) {
  // Callbacks run from copies without the lock, so an observer may read the state or add and
  // remove observers. One that another thread removes meanwhile can still be called once.
  std::vector<Observer> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& e : observers_) {
      if (e.keyPath == keyPath) targets.push_back(e.observer);
    }
  }
  for (const auto& o : targets) o(keyPath);
}
