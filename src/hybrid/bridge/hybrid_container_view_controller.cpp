/*
 * Hosts a web view, carries calls from its scripts to native plug-ins and takes the answers back.
 * A navigation to the bridge address makes containerShouldStartLoad take the script's queue; each
 * well-formed call is posted to the main run loop with its page's address, which runCommand checks
 * before looking up the plug-in. The load events keep shown_url_ and awaiting_document_ current,
 * and scriptPageUrl, and so the check, depends on them; a derived page that handles these events
 * itself has to pass them on.
 */
#include "hybrid/bridge/hybrid_container_view_controller.h"

#include "hybrid/bridge/plugin_registry.h"
#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/ui/web_view.h"
#include "shell/link_policy.h"
#include "platform/json_text.h"

namespace {

constexpr const char* kBridgeScheme = "hybridbridge:";
constexpr const char* kNotAllowedText = "此页面不能调用本地功能";
constexpr const char* kUnknownActionText = "不支持的本地功能";

const std::string& bridgeScript() {
  // Read once, on first use; a missing file is logged and leaves an empty script for the rest of
  // the run.
  static const std::string script = [] {
    const auto path = platform::Bundle::main().pathForResource("bridge", "js", "hybrid");
    auto text = platform::readWholeFile(path);
    if (!text) platform::debugLog("hybrid: the bridge script %s is missing", path.string().c_str());
    return text.value_or("");
  }();
  return script;
}

}  // namespace

HybridContainerViewController::HybridContainerViewController(const std::string& url, const shell::Query& query)
    : SDKViewController(url, query) {
  hybrid::registerApplicationPlugins();
}

HybridContainerViewController::~HybridContainerViewController() {
  // Others may still hold the web view, and its delegate points to this object.
  if (webView) webView->delegate = nullptr;
}

bool HybridContainerViewController::isBridgeUrl(const std::string& url) {
  return shell::links::schemeOf(url) + ":" == kBridgeScheme;
}

void HybridContainerViewController::viewDidLoad() {
  SDKViewController::viewDidLoad();
  webView = std::make_shared<platform::ui::WebView>(view()->bounds());
  webView->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  // The delegate and the script are set before the load starts, so that its events arrive here and
  // the start page gets the bridge.
  webView->delegate = this;
  webView->addUserScript(bridgeScript(), "bridge.js");
  view()->addSubview(webView);
  if (!startPage.empty()) webView->loadRequest(startPage);
}

bool HybridContainerViewController::pageMayCallPlugins() const {
  return webView && shell::links::isAllowedWebLink(scriptPageUrl());
}

std::string HybridContainerViewController::scriptPageUrl() const {
  if (!webView) return "";
  // A load that has ended but not yet been reported is running the new
  // document's scripts; at any other time the last whole document runs.
  if (awaiting_document_ && !webView->isLoading()) return webView->url();
  // Empty until a first load has been reported finished.
  return shown_url_;
}

bool HybridContainerViewController::containerShouldStartLoad(platform::ui::WebView& /*webView*/,
                                                             const std::string& url,
                                                             platform::ui::WebViewNavigationType /*type*/) {
  if (isBridgeUrl(url)) {
    flushCommandQueue();
    // The address is only a signal: refusing it keeps the current page in place.
    return false;
  }
  return true;
}

void HybridContainerViewController::containerDidStartLoad(platform::ui::WebView&) { awaiting_document_ = true; }
void HybridContainerViewController::containerDidFinishLoad(platform::ui::WebView& w) {
  awaiting_document_ = false;
  shown_url_ = w.url();
}
void HybridContainerViewController::containerDidFailLoad(platform::ui::WebView&, int, const std::string&) {
  awaiting_document_ = false;  // the old document stays
}

bool HybridContainerViewController::webViewShouldStartLoadWithRequestNavigationType(
    platform::ui::WebView& w, const std::string& url, platform::ui::WebViewNavigationType type) {
  return containerShouldStartLoad(w, url, type);
}
void HybridContainerViewController::webViewDidStartLoad(platform::ui::WebView& w) { containerDidStartLoad(w); }
void HybridContainerViewController::webViewDidFinishLoad(platform::ui::WebView& w) { containerDidFinishLoad(w); }
void HybridContainerViewController::webViewDidFailLoadWithError(platform::ui::WebView& w, int code,
                                                                const std::string& message) {
  containerDidFailLoad(w, code, message);
}

void HybridContainerViewController::flushCommandQueue() {
  if (!webView) return;
  // Plain calls of the bridge script's functions: nothing is compiled per
  // round trip.
  const std::string text = webView->callScriptFunction("hybrid.takeQueue", {});
  const nlohmann::json queue = platform::parseJsonText(text);
  if (!queue.is_array()) return;
  // The posted actions hold the page weakly: it may be gone when they run, and the call is then
  // dropped without an answer.
  std::weak_ptr<platform::ui::ViewController> alive = weak_from_this();
  // Taken now, since the web view may have moved to another page by the time an action runs.
  const std::string pageUrl = scriptPageUrl();
  for (const auto& entry : queue) {
    // An entry is [callback id, web name, method, arguments]. A malformed one gets no answer, and
    // the rest of the queue still goes on.
    if (!entry.is_array() || entry.size() < 4 || !entry[0].is_string() || !entry[1].is_string() ||
        !entry[2].is_string()) {
      platform::debugLogLine("hybrid: a queued call of the wrong form is dropped");
      continue;
    }
    hybrid::InvokedUrlCommand command;
    command.callbackId = entry[0].get<std::string>();
    command.className = entry[1].get<std::string>();
    command.methodName = entry[2].get<std::string>();
    // Arguments of another type become an empty list, so plug-ins can count on an array.
    command.arguments = entry[3].is_array() ? entry[3] : nlohmann::json::array();
    // Posted rather than run here, because the flush happens inside the web view's navigation
    // decision.
    platform::RunLoop::main().post([alive, command, pageUrl] {
      auto page = alive.lock();
      if (page) static_cast<HybridContainerViewController*>(page.get())->runCommand(command, pageUrl);
    });
  }
}

void HybridContainerViewController::runCommand(const hybrid::InvokedUrlCommand& command,
                                               const std::string& pageUrl) {
  using hybrid::PluginResult;
  if (!webView || !shell::links::isAllowedWebLink(pageUrl)) {
    // The logged address is cut at its first ? or #, which keeps query values out of the log; with
    // neither, find_first_of gives npos and substr keeps it whole.
    platform::debugLog("hybrid: %s.%s refused: the page %s may not call plug-ins", command.className.c_str(),
                       command.methodName.c_str(), pageUrl.substr(0, pageUrl.find_first_of("?#")).c_str());
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, kNotAllowedText),
                     command.callbackId);
    return;
  }
  hybrid::HybridPlugin* plugin = getCommandInstance(command.className);
  // An unknown web name and an unknown method get the same error answer. When execute returns true
  // nothing is sent here; answering is left to the plug-in.
  if (!plugin || !plugin->execute(command)) {
    platform::debugLog("hybrid: no action %s.%s", command.className.c_str(), command.methodName.c_str());
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, kUnknownActionText),
                     command.callbackId);
  }
}

hybrid::HybridPlugin* HybridContainerViewController::getCommandInstance(const std::string& webName) {
  auto cls = hybrid::PluginRegistry::shared().classForWebName(webName);
  if (!cls) return nullptr;
  // Keyed by class, so two web names of one class share an object and its state.
  auto it = plugins_.find(*cls);
  if (it != plugins_.end()) return it->second.get();
  auto plugin = hybrid::PluginRegistry::shared().make(*cls);
  if (!plugin) return nullptr;
  plugin->viewController = this;
  return (plugins_[*cls] = std::move(plugin)).get();
}

void HybridContainerViewController::sendPluginResult(const hybrid::PluginResult& result,
                                                     const std::string& callbackId) {
  auto args = hybrid::answerArguments(result, callbackId);
  if (!args) {
    platform::debugLog("hybrid: an answer to a malformed callback id is dropped");
    return;
  }
  if (webView) webView->callScriptFunction("hybrid.answer", *args);
}
