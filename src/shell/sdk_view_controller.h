// The base of every portal page: made from a page URL and a query
// dictionary, it keeps both with the URL's parameters, answers the router's
// page contract with harmless defaults, and, as a web view's delegate, sends
// command links ("qzdo") to the command handler and page links ("vivuruza")
// to its router instead of loading them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "shell/page_registry.h"

class SDKNavigationController;

class SDKViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
 public:
  SDKViewController(const std::string& url, const shell::Query& query);
  explicit SDKViewController(const std::string& url) : SDKViewController(url, std::nullopt) {}

  const std::string& url() const { return url_; }
  const std::map<std::string, std::string>& params() const { return params_; }
  const shell::Query& query() const { return query_; }
  void setQuery(shell::Query query) { query_ = std::move(query); }
  // A query value as text ("" when absent); numbers and booleans as text.
  std::string queryText(const std::string& key) const;
  // A query value as a yes or no: a boolean, a number other than 0, or a
  // text that reads as yes (utils::boolValue); absent is no.
  bool queryFlag(const std::string& key) const;

  // The router that shows the page: the one that made it, or else the router
  // the page stands in (a page pushed on it by hand, as a plug-in or a page
  // that makes its successor itself does); nothing outside any router.
  std::shared_ptr<SDKNavigationController> navigator() const;
  void setNavigator(const std::shared_ptr<SDKNavigationController>& nav) { navigator_ = nav; }

  // Pops the page: through its router, or through the navigation controller
  // it stands in when no router shows it.
  void backAction();

  // The page contract.
  virtual bool shouldOpenViewControllerWithURL(const std::string& /*url*/) { return true; }
  virtual void willOpenViewController(SDKViewController& /*page*/) {}
  virtual void pushFromViewControllerWithURL(const std::string& /*from*/) {}
  virtual void presentFromViewControllerWithURL(const std::string& /*from*/) {}
  virtual void openedFromViewControllerWithURL(const std::string& /*from*/) {}

  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;

  std::function<void()> pcCompletionBlock;
  std::function<void()> fvCompletionBlock;

 protected:
  // A page that shows another address than it was made with (the web page).
  void setUrl(const std::string& url) { url_ = url; }

 private:
  std::string url_;
  std::map<std::string, std::string> params_;
  shell::Query query_;
  std::weak_ptr<SDKNavigationController> navigator_;
};

namespace shell {
// Where "qzdo" command links go: the command bus, unless a handler is set.
void setCommandUrlHandler(std::function<void(const std::string& url)> handler);
void execCommandURL(const std::string& url);
}  // namespace shell
