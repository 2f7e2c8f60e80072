/*
 * Lets a web page open the native share sheet by navigating to a share: address, and keeps named
 * pasteboards in a map inside the process. The bridge takes the web view's delegate slot and
 * remembers the previous delegate. Load events pass through to that one, and a start-load request
 * reaches it only when captureRequestWebView has not claimed the address. A claimed address is
 * parsed into a record, the shared SorvaneShareUtils is given the page and what belongs to it, and
 * the share call comes last. The pasteboard map is reached under a single mutex.
 */
#include "hybrid/share/share_js_bridge.h"

#include <mutex>

#include "Utils/string_helpers.h"
#include "hybrid/share/sorvane_share_utils.h"
#include "platform/debug_log.h"
#include "platform/deployment_settings.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/web/url_resolve.h"
#include "platform/ui/view_controller.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/sdk_view_controller.h"

namespace hybrid::share {

// The query is split before decoding, so an escaped "&" or "=" stays inside its key or value.
// "?a=1&b=x=y&c=" gives a as "1" and c as an empty string, while b is dropped. A repeated key
// keeps its last value.
std::map<std::string, std::string> shareParameters(const std::string& url) {
  std::map<std::string, std::string> params;
  const size_t q = url.find('?');
  if (q == std::string::npos) return params;
  const std::string query = url.substr(q + 1);
  size_t start = 0;
  // The last piece ends at query.size(), which puts start one past it and ends the loop; an empty
  // query gives one empty piece, which is not kept.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(start, end - start);
    // Only a piece of exactly a key and a value counts: a second "=" (one
    // not escaped as %3D) loses the parameter.
    const size_t eq = piece.find('=');
    if (eq != std::string::npos && piece.find('=', eq + 1) == std::string::npos) {
      auto key = utils::urlDecoded(piece.substr(0, eq));
      auto value = utils::urlDecoded(piece.substr(eq + 1));
      if (key && value) params[*key] = *value;
    }
    start = end + 1;
  }
  return params;
}

ShareJSBridge::ShareJSBridge(platform::ui::WebView& webView, std::weak_ptr<platform::ui::ViewController> page)
    : innerDelegate(webView.delegate), web_view_(&webView), page_(std::move(page)) {
  webView.delegate = this;
}

// The slot is handed back only while this bridge still holds it, so a delegate set later is not
// overwritten. web_view_ is a plain pointer, so the web view must outlive the bridge.
ShareJSBridge::~ShareJSBridge() {
  if (web_view_ && web_view_->delegate == this) web_view_->delegate = innerDelegate;
}

bool ShareJSBridge::webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& w, const std::string& url,
                                                                    platform::ui::WebViewNavigationType type) {
  if (captureRequestWebView(url, w)) return false;
  return innerDelegate ? innerDelegate->webViewShouldStartLoadWithRequestNavigationType(w, url, type) : true;
}

void ShareJSBridge::webViewDidStartLoad(platform::ui::WebView& w) {
  if (innerDelegate) innerDelegate->webViewDidStartLoad(w);
}
void ShareJSBridge::webViewDidFinishLoad(platform::ui::WebView& w) {
  if (innerDelegate) innerDelegate->webViewDidFinishLoad(w);
}
void ShareJSBridge::webViewDidFailLoadWithError(platform::ui::WebView& w, int code, const std::string& message) {
  if (innerDelegate) innerDelegate->webViewDidFailLoadWithError(w, code, message);
}

bool ShareJSBridge::captureRequestWebView(const std::string& url, platform::ui::WebView& w) {
  if (url.rfind("share:", 0) != 0) return false;  // the scheme, case included
  auto page = page_.lock();
  // With the page gone there is nothing to share from, yet the address is still claimed, so the
  // web view does not try to load it.
  if (!page) return true;
  const auto params = shareParameters(url);
  auto get = [&](const char* k) {
    auto it = params.find(k);
    return it == params.end() ? std::string() : it->second;
  };
  // A picture address relative to the page is read against the page.
  std::string picurl = get("picurl");
  if (!picurl.empty() && picurl.find("://") == std::string::npos && !w.url().empty()) {
    picurl = platform::ui::web::resolveUrl(w.url(), picurl);
  }
  std::string rest = url.substr(6);
  if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
  const std::string host = rest.substr(0, rest.find_first_of("/?#"));

  SorvaneShareUtils& utils = SorvaneShareUtils::sharedInstance();
  utils.setViewController(page);
  if (auto* base = dynamic_cast<SDKViewController*>(page.get())) {
    utils.setSdkNav(std::weak_ptr<platform::ui::NavigationController>(base->navigator()));
  } else if (auto* nav = page->navigationController()) {
    utils.setSdkNav(std::dynamic_pointer_cast<platform::ui::NavigationController>(nav->shared_from_this()));
  }
  std::shared_ptr<SorvaneShareData> record;
  if (host == "sharelink") {
    record = SorvaneShareData::shareDataWithImageUrlImageTitleUrl(picurl, nullptr, get("title"), get("linkurl"));
    utils.setShareContentType(kShareContentLink);
  } else if (host == "sharepic") {
    record = SorvaneShareData::shareDataWithImageUrlImageTitleUrl(picurl, nullptr, get("title"), "");
    utils.setShareContentType(kShareContentPicture);
  }
  if (record) record->des = get("description");
  platform::debugLog("share: a page asks to share (%s)", host.c_str());
  // Any other host arrives here with a null record and leaves the content type as it was.
  utils.shareWithShareDataInViewShareCompleteBlock(record, page->view().get(), nullptr);
  return true;
}

// ---- named pasteboard ----

namespace {
std::mutex g_pasteboards_mutex;
// Callers hold g_pasteboards_mutex for as long as they use the returned reference.
std::map<std::string, std::map<std::string, std::string>>& namedPasteboards() {
  static std::map<std::string, std::map<std::string, std::string>> boards;
  return boards;
}
}  // namespace

UIPasteboardManager::UIPasteboardManager() {
  const auto& settings = platform::DeploymentSettings::current();
  name = settings.string("shared_pasteboard_name", "com.orvix.portal.pasteboard");
  type = settings.string("shared_pasteboard_type", "com.orvix.portal.item");
  std::lock_guard<std::mutex> lock(g_pasteboards_mutex);
  namedPasteboards()[name];  // made when missing
  persistent = true;
}

UIPasteboardManager& UIPasteboardManager::sharedInstance() {
  static UIPasteboardManager m;
  return m;
}

// A missing board and a missing item both give nullopt, while a stored empty string comes back as
// a value.
std::optional<std::string> UIPasteboardManager::getValueFromPasteboard() const {
  std::lock_guard<std::mutex> lock(g_pasteboards_mutex);
  auto board = namedPasteboards().find(name);
  if (board == namedPasteboards().end()) return std::nullopt;
  auto item = board->second.find(type);
  if (item == board->second.end()) return std::nullopt;
  return item->second;
}

void UIPasteboardManager::setNamedPasteboardItem(const std::string& n, const std::string& t, const std::string& v) {
  std::lock_guard<std::mutex> lock(g_pasteboards_mutex);
  namedPasteboards()[n][t] = v;
}

// Only the items go; the board names stay in the map.
void UIPasteboardManager::clearNamedPasteboards() {
  std::lock_guard<std::mutex> lock(g_pasteboards_mutex);
  for (auto& [n, items] : namedPasteboards()) items.clear();
}

}  // namespace hybrid::share
