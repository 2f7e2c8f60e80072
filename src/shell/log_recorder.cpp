#include "shell/log_recorder.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <iterator>

#include "NetWorks/portal_api.h"
#include "NetWorks/qz_rest_client.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/console_log.h"
#include "Utils/date_helpers.h"
#include "shell/call_log.h"
#include "shell/page_registry.h"
#include "shell/rez_account.h"
#include "shell/sdk_view_controller.h"
#include "platform/json_text.h"

namespace {

// "yyyy" is the calendar year; the week-based "YYYY" would date the last
// days of December into the next year.
constexpr const char* kLogTimePattern = "yyyy-MM-dd HH:mm:ss";

std::mutex g_log_recorder_mutex;
std::unique_ptr<LogRecorder>& logRecorderSlot() {
  static std::unique_ptr<LogRecorder> recorder;
  return recorder;
}

std::optional<std::string> entryText(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

LogRecorder& LogRecorder::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_log_recorder_mutex);
  if (!logRecorderSlot()) logRecorderSlot().reset(new LogRecorder());
  return *logRecorderSlot();
}

void LogRecorder::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_log_recorder_mutex);
  logRecorderSlot().reset();
}

std::optional<nlohmann::json> LogRecorder::getInfoForClass(const std::string& className) {
  const nlohmann::json& list = pageList();
  if (list.is_array()) {
    // The list form: entries in order, each naming its class; the first
    // whose "ClassName" is the class wins.
    for (const auto& entry : list) {
      if (entry.is_object() && entry.contains("ClassName") && entry["ClassName"] == className) return entry;
    }
    return std::nullopt;
  }
  auto it = list.find(className);
  if (it == list.end() || !it->is_object()) return std::nullopt;
  return *it;
}

std::optional<std::string> LogRecorder::pageViewForClass(const std::string& className) {
  auto info = getInfoForClass(className);
  if (!info) return std::nullopt;
  auto it = info->find("PageViewName");
  if (it == info->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void LogRecorder::logPageView(const std::optional<std::string>& pageView) {
  post(pageView, std::nullopt, std::string(), std::string(), std::string());
}

const nlohmann::json& LogRecorder::pageList() {
  if (!page_list_) {
    page_list_ = nlohmann::json::object();
    const auto path = platform::Bundle::main().pathForResource("ClassPageViewList", "json");
    if (!path.empty()) {
      std::ifstream in(path);
      nlohmann::json list = platform::parseJsonText(std::string(std::istreambuf_iterator<char>(in), {}));
      if (list.is_object() || list.is_array()) {
        page_list_ = std::move(list);
      } else {
        platform::Console::log("LogRecorder: the page list is neither a JSON object nor a list; no page views are recorded");
      }
    }
  }
  return *page_list_;
}

void LogRecorder::setPageList(std::optional<nlohmann::json> list) { page_list_ = std::move(list); }

void LogRecorder::logUrlModelServiceAppCode(const std::optional<std::string>& url,
                                            const std::optional<std::string>& model,
                                            const std::optional<std::string>& service,
                                            const std::optional<std::string>& appCode) {
  post(std::nullopt, url, model, service, appCode);
}

void LogRecorder::post(const std::optional<std::string>& pageView, const std::optional<std::string>& url,
                       const std::optional<std::string>& model, const std::optional<std::string>& service,
                       const std::optional<std::string>& appCode) {
  auto api = PortalApi::make("ServerLogRecoderApi");
  if (!api) return;
  const auto& account = REZAAccountManager::sharedInstance().account();
  // The portal reads the time as its own (Asia/Shanghai), whatever zone
  // the device is in.
  const std::string time = utils::stringWithFormat(platform::Clock::current().wallMillis(), kLogTimePattern);
  api->setParamList("setParamListWithUserid:pageview:url:time:model:service:appCode:",
                    {account ? account->userid : std::nullopt, pageView, url, time, model, service, appCode});
  shell::CallLog::add("log.page " + (url ? *url : pageView.value_or("")) + " " + model.value_or(""));
  QZRestClient::execute(api);
}

void LogRecorder::logViewController(const SDKViewController& page) {
  // The entry of the page's own class: a subclass of a listed page is not
  // recorded under its parent's entry.
  const std::string className = shell::pageClassName(page);
  if (className.empty()) return;
  const auto info = getInfoForClass(className);
  if (!info) return;
  const auto url = entryText(*info, "URL");
  if (!url) return;  // an entry without "URL" is not reported; an empty one is
  // A missing module is left out of the record; a missing service is sent
  // empty.
  logUrlModelServiceAppCode(url, entryText(*info, "Model"), entryText(*info, "Service").value_or(""),
                            page.queryText("appcode"));
}
