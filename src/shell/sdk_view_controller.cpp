/*
 * Holds what pages share: their address and query, the way to their router, and the handling of
 * special links tapped in a web view. Such a link goes either to the command handler or to the
 * router, and the web view is then told not to load it.
 */
#include "shell/sdk_view_controller.h"

#include "Utils/string_helpers.h"
#include "shell/link_policy.h"
#include "shell/sdk_command_manager.h"
#include "shell/sdk_navigation_controller.h"
#include "platform/checked_numbers.h"

namespace shell {
namespace {
std::function<void(const std::string&)>& commandHandler() {
  static std::function<void(const std::string&)> h;
  return h;
}
}  // namespace

void setCommandUrlHandler(std::function<void(const std::string& url)> handler) {
  commandHandler() = std::move(handler);
}

void execCommandURL(const std::string& url) {
  // A handler takes the place of the command bus entirely. Setting an empty function brings the
  // bus back, since an empty one tests false here.
  if (commandHandler()) {
    commandHandler()(url);
    return;
  }
  SDKCommandManager().execURL(url);
}

}  // namespace shell

// The parameters are read once from the first address. A later setUrl does not touch them, so
// params() still answers for the URL the page was made with.
SDKViewController::SDKViewController(const std::string& url, const shell::Query& query)
    : url_(url), params_(utils::params(url)), query_(query) {}

std::string SDKViewController::queryText(const std::string& key) const {
  if (!query_ || !query_->is_object()) return {};
  auto it = query_->find(key);
  if (it == query_->end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
  // Whole numbers are written plainly, so 7 gives "7". Fractions, arrays and objects fall through
  // to their JSON text.
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return platform::dumpReplacing(*it);
}

bool SDKViewController::queryFlag(const std::string& key) const {
  if (!query_ || !query_->is_object()) return false;
  auto it = query_->find(key);
  if (it == query_->end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return utils::boolValue(it->get_ref<const std::string&>());
  return false;
}

std::shared_ptr<SDKNavigationController> SDKViewController::navigator() const {
  // The link to the router is weak because the router's stack owns the page; a strong one would
  // keep both alive. Once the router is gone, the lock fails and the containing controller is
  // tried.
  if (auto nav = navigator_.lock()) return nav;
  if (auto* nav = dynamic_cast<SDKNavigationController*>(navigationController())) {
    return std::static_pointer_cast<SDKNavigationController>(nav->shared_from_this());
  }
  return nullptr;
}

void SDKViewController::backAction() {
  if (auto nav = navigator()) {
    nav->popViewControllerAnimated(true);
  } else if (auto* nav = navigationController()) {
    nav->popViewControllerAnimated(true);
  }
}

bool SDKViewController::webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView&,
                                                                        const std::string& url,
                                                                        platform::ui::WebViewNavigationType) {
  const std::string scheme = shell::links::schemeOf(url);
  if (scheme == "qzdo") {
    shell::execCommandURL(url);
    return false;
  }
  if (scheme == "vivuruza") {
    // A page link is never loaded by the web view, even when there is no router to open it.
    if (auto nav = navigator()) nav->openURL(url);
    return false;
  }
  return true;
}
