// A thin layer over the two analytics services (provider 1: the Umeng
// service, provider 2: the second agent): events and page tracking go to
// whichever of them is selected. The headless build has neither SDK; the
// default agents write each call (names only) to the trace log, so that
// the developer sees what would be sent; tests install recording ones.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AnalyticsAgent {
 public:
  virtual ~AnalyticsAgent() = default;
  virtual void start(const std::string& appKey, int32_t reportPolicy) = 0;
  virtual void event(const std::string& eventId, const std::optional<std::string>& label,
                     std::optional<int32_t> count) = 0;
  virtual void beginPage(const std::string& page) = 0;
  virtual void endPage(const std::string& page) = 0;
  virtual void setCrashReportEnabled(bool enabled) = 0;
};

// Records every call as one line ("event ios_event1 label=1 acc=12").
class RecordingAnalyticsAgent : public AnalyticsAgent {
 public:
  void start(const std::string& appKey, int32_t reportPolicy) override;
  void event(const std::string& eventId, const std::optional<std::string>& label,
             std::optional<int32_t> count) override;
  void beginPage(const std::string& page) override { record("begin " + page); }
  void endPage(const std::string& page) override { record("end " + page); }
  void setCrashReportEnabled(bool enabled) override { record(enabled ? "crash on" : "crash off"); }
  std::vector<std::string> calls;

 protected:
  virtual void record(std::string line) { calls.push_back(std::move(line)); }
};

// The same lines as trace lines ("analytics umeng: event ios_event1"),
// kept nowhere else: the agents of the running application.
class TraceAnalyticsAgent : public RecordingAnalyticsAgent {
 public:
  explicit TraceAnalyticsAgent(std::string name) : name_(std::move(name)) {}

 protected:
  void record(std::string line) override;

 private:
  std::string name_;
};

class TormiStatManager {
 public:
  enum Provider : int32_t { kUmeng = 1, kSecondAgent = 2 };

  static TormiStatManager& sharedInstance();
  static void releaseInstance();
  // Replaces the agents (nullptr restores the trace-log one).
  static void installAgents(std::shared_ptr<AnalyticsAgent> umeng, std::shared_ptr<AnalyticsAgent> second);
  static AnalyticsAgent& umengAgent();
  static AnalyticsAgent& secondAgent();

  void setStatConfigStatReportPolicyUMengKey(int32_t providers, int32_t policy, const std::string& key);

  static void statEvent(const std::string& eventId);
  static void statEventLabel(const std::string& eventId, const std::string& label);
  static void statEventLabelAcc(const std::string& eventId, const std::string& label, int32_t count);
  static void statEventAcc(const std::string& eventId, int32_t count);
  static void statStartTracPage(const std::string& page);
  static void statEndTracPage(const std::string& page);
  static void statSetCrashReportEnabled(bool enabled);
  // The filter item of a list's drop-down: one of the listed event ids, or
  // nothing for any other pair.
  static void comboxViewStatViewName(const std::string& itemTitle, const std::string& viewName);
  static void smoketest();

  int32_t reportPolicy = 0;
  int32_t statProvider = 0;

 private:
  TormiStatManager() = default;
  static void send(const std::string& eventId, const std::optional<std::string>& label, std::optional<int32_t> count);
};
