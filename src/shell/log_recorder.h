// The page-view recorder: one record per page view or usage event goes to
// the portal's page-view action ("addLog.html") with the portal user, the
// page URL, the time and the module, service and application code. What is
// sent is fire-and-forget: the answer and any failure are ignored.
//
// Which pages are recorded, and under what URL, module and service, comes
// from the shipped page list "ClassPageViewList.json" (an object keyed by
// page class name, or a list of entries each naming its "ClassName"; each
// entry with "URL" and optional "Model" and "Service"); a page whose own
// class is not in the list is not recorded, even when its parent is.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class SDKViewController;

class LogRecorder {
 public:
  static LogRecorder& sharedInstance();
  // The next sharedInstance() reads the page list again.
  static void releaseInstance();

  // Sends one page-view record; each value may be absent.
  void logUrlModelServiceAppCode(const std::optional<std::string>& url, const std::optional<std::string>& model,
                                 const std::optional<std::string>& service, const std::optional<std::string>& appCode);
  // A record of a page name alone (no action URL; empty module, service
  // and application code).
  void logPageView(const std::optional<std::string>& pageView);
  // The page list's entry of a class, and its "PageViewName".
  std::optional<nlohmann::json> getInfoForClass(const std::string& className);
  std::optional<std::string> pageViewForClass(const std::string& className);
  // Records a view of the page when its class is in the page list; the
  // application code is the page query's "appcode".
  void logViewController(const SDKViewController& page);

  // The page list in use (read from the resources on first use).
  const nlohmann::json& pageList();
  const nlohmann::json& classPages() { return pageList(); }
  // Replaces the page list (tests); nullopt reads the resources again.
  void setPageList(std::optional<nlohmann::json> list);

 private:
  LogRecorder() = default;
  // A field whose value is absent is left out of the request.
  void post(const std::optional<std::string>& pageView, const std::optional<std::string>& url,
            const std::optional<std::string>& model, const std::optional<std::string>& service,
            const std::optional<std::string>& appCode);
  std::optional<nlohmann::json> page_list_;
};
