// ConnResult: a login or request result code with the server's own text,
// and the message a user reads for it. StatusMonitor: the observable mirror
// of the connection state and of the directory-download text.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class ConnResult {
 public:
  ConnResult() = default;
  ConnResult(int32_t code, std::string serverText) : resultCode_(code), serverRetMsg_(std::move(serverText)) {}

  int32_t resultCode() const { return resultCode_; }
  void setResultCode(int32_t code) { resultCode_ = code; }
  const std::string& serverRetMsg() const { return serverRetMsg_; }
  void setServerRetMsg(std::string text) { serverRetMsg_ = std::move(text); }

  // 4, 1, 3, 5 and 12 have texts of their own; any other code gives the
  // server's text, or the unknown-error text when that is empty.
  std::string getResultMsg() const;

  // As the "RESULT" entry of a notification's info.
  nlohmann::json toJson() const;
  static ConnResult fromJson(const nlohmann::json& j);

 private:
  int32_t resultCode_ = 0;
  std::string serverRetMsg_;
};

class StatusMonitor {
 public:
  using Observer = std::function<void(const std::string& keyPath)>;

  static StatusMonitor& getStatusMonitor();

  int connStatus() const;
  // Every write notifies the observers of "connStatus" (also for an
  // unchanged value), on the writing thread.
  void setConnStatus(int status);
  std::string downloadOrgTips() const;
  void setDownloadOrgTips(const std::string& tips);
  // The title for the current state of the connection object.
  std::string getTips() const;

  // Observes "connStatus" or "downloadOrgTips"; answers a token.
  uint64_t addObserver(const std::string& keyPath, Observer observer);
  void removeObserver(uint64_t token);
  // Back to state 0 with no text and no observers (tests).
  void reset();

 private:
  void notify(const std::string& keyPath);

  mutable std::mutex mutex_;
  int conn_status_ = 0;
  std::string download_org_tips_;
  uint64_t next_token_ = 1;
  struct Entry {
    uint64_t token;
    std::string keyPath;
    Observer observer;
  };
  std::vector<Entry> observers_;
};

namespace session {
// The title of a connection state (0..4), the same for conn and the monitor.
std::string tipsForState(int state, const std::string& downloadOrgTips);
}  // namespace session
