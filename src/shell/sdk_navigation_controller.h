// The page router and the base of the portal's navigation controllers.
//
// One table for the whole process maps a URL key ("scheme://host") to a
// page class name; "http" and "https" map the web pages. Opening pushes the
// page for a URL (asking the top page first); presenting shows it in a new
// router of the same class; popping walks back to a page of a registered
// class. A URL no page answers is passed to the system only when the link
// policy allows it (shell/link_policy.h); any other is dropped.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/navigation_controller.h"
#include "shell/page_registry.h"
#include "shell/sdk_view_controller.h"

class SDKNavigationController : public platform::ui::PanBackNavigationController {
 public:
  SDKNavigationController() = default;

  // The router table.
  static void setViewControllerNameForURL(const std::string& className, const std::string& key);
  static std::map<std::string, std::string>& config();
  // "scheme://host" of a URL ("" when it has no scheme).
  static std::string keyForURL(const std::string& url);

  // Routers are made through these, so that the root page can point back.
  template <typename Nav = SDKNavigationController>
  static std::shared_ptr<Nav> initWithRootViewController(std::shared_ptr<SDKViewController> root) {
    auto nav = std::make_shared<Nav>();
    nav->setRootPage(std::move(root));
    return nav;
  }
  // nullptr when no page answers the URL.
  template <typename Nav = SDKNavigationController>
  static std::shared_ptr<Nav> initWithRootViewControllerURL(const std::string& url) {
    auto nav = std::make_shared<Nav>();
    auto page = nav->viewControllerForURLWithQuery(url, std::nullopt);
    if (!page) return nullptr;
    nav->setRootPage(std::move(page));
    return nav;
  }

  std::shared_ptr<SDKViewController> viewControllerForURLWithQuery(const std::string& url,
                                                                   const shell::Query& query);
  bool URLAvailable(const std::string& url) const;
  static bool webURLAvailable(const std::string& url);

  void openURLWithQueryAnimate(const std::string& url, const shell::Query& query, bool animated);
  void openURLWithQuery(const std::string& url, const shell::Query& query) {
    openURLWithQueryAnimate(url, query, true);
  }
  void openURL(const std::string& url);
  void openStringWithQueryAnimate(const std::string& text, const shell::Query& query, bool animated);
  void openStringWithQuery(const std::string& text, const shell::Query& query) {
    openStringWithQueryAnimate(text, query, true);
  }
  void openString(const std::string& text) { openStringWithQueryAnimate(text, std::nullopt, true); }

  void presentURLWithQueryAnimate(const std::string& url, const shell::Query& query, bool animated);
  void presentURLWithQuery(const std::string& url, const shell::Query& query) {
    presentURLWithQueryAnimate(url, query, true);
  }
  void presentURL(const std::string& url) { presentURLWithQueryAnimate(url, std::nullopt, true); }
  void presentString(const std::string& text);

  void cancel();
  void back() { popViewControllerAnimated(true); }

  bool popToNearestViewControllerWithURLAnimate(const std::string& url, bool animated);
  bool popToNearestViewControllerWithURL(const std::string& url) {
    return popToNearestViewControllerWithURLAnimate(url, true);
  }
  bool popToFarestViewControllerWithURLAnimate(const std::string& url, bool animated);
  bool popToFarestViewControllerWithURL(const std::string& url) {
    return popToFarestViewControllerWithURLAnimate(url, true);
  }

  SDKViewController* rootViewController() const { return root_.get(); }
  void setRootViewController(std::shared_ptr<SDKViewController> root) { root_ = std::move(root); }

 protected:
  // A new, empty router of this router's own class.
  virtual std::shared_ptr<SDKNavigationController> makeRouter() const {
    return std::make_shared<SDKNavigationController>();
  }
  void setRootPage(std::shared_ptr<SDKViewController> root);

 private:
  std::shared_ptr<SDKNavigationController> self();
  SDKViewController* topPage() const;
  bool popToPageOfKey(const std::string& url, bool nearest, bool animated);

  std::shared_ptr<SDKViewController> root_;
};

// The portal's navigation controller: its bar colours and the back-swipe rule.
class QZNavigationController : public SDKNavigationController {
 public:
  void viewDidLoad() override;
  // Whether the pan-back drag may start on the touched view.
  bool gestureRecognizerShouldReceiveTouch(const platform::ui::View* touched) const;

 protected:
  bool gestureRecognizerShouldReceiveTouch(platform::ui::PanGestureRecognizer& pan,
                                           const platform::ui::Touch& touch) override;
  std::shared_ptr<SDKNavigationController> makeRouter() const override {
    return std::make_shared<QZNavigationController>();
  }
};
