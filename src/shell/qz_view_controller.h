// The portal page: its drawn title and back button, portrait only, the
// navigation bar hidden on the full-screen pages, the login's save time
// renewed while it is shown, and an empty view chosen by the outcome of its
// last request.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/data_provider.h"
#include "NetWorks/server_api.h"
#include "Utils/controls/empty_views.h"
#include "platform/ui/label.h"
#include "shell/sdk_view_controller.h"

namespace shell {

// The empty-state view of the portal's pages: the application's logo, a
// description line and a tap action.
using EmptyDefaultView = ::EmptyDefaultView;

}  // namespace shell

class QZViewController : public SDKViewController, public DataProviderDelegate, public ServerApiDelegate {
 public:
  enum EmptyViewType : int32_t { kEmptyNone = 0, kEmptySucceeded = 1, kEmptyFailed = 2, kEmptyNoConnection = 3 };

  QZViewController(const std::string& url, const shell::Query& query) : SDKViewController(url, query) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // Draws the title in the navigation bar; the page's own title is left as it is.
  void setTitle(const std::string& text);

  bool isNetReachable() const;
  bool isTopViewController() const;
  // Whether a page of this page's class (or a subclass of it) stands in its
  // navigation controller's stack.
  bool isControllerExistInPushStacks() const;
  static bool isExist(const platform::ui::ViewController& page);

  virtual std::string emptyTitle() const;
  std::shared_ptr<shell::EmptyDefaultView> emptyView();
  std::shared_ptr<shell::EmptyDefaultView> emptyViewFromRelateView(platform::ui::View& relate);
  // The size of an empty view over a table: the screen's width and the page's height.
  platform::ui::Size emptyViewSize();
  // An empty footer with a zero frame: it ends a table's separators after its last row.
  static std::shared_ptr<platform::ui::View> defaultFooterView();
  virtual platform::ui::View* baseView() { return view().get(); }
  virtual void reloadEmptyView();
  void removeEmptyView();
  virtual bool needAddLog() const { return true; }
  virtual void updateDataWhenLoginSuccess() {}
  virtual void viewOpenByNotification() {}

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;
  void serverApi_FinishedFailed(ServerApi*, const ServerResult&) override {}

  // Portal pages stand upright on every system, whatever their container allows.
  bool shouldAutorotate() override { return false; }
  bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) override {
    return orientation == platform::ui::InterfaceOrientation::Portrait;
  }
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
  platform::ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() override {
    return platform::ui::InterfaceOrientation::Portrait;
  }

  int32_t emptyViewType = kEmptyNone;
  bool isFromNotification = false;
  platform::ui::BarButtonItemPtr bbiBack;
  // What the back picture does instead of going back through the page's
  // navigator: an opener that pushes the page itself hands it its own
  // back action. Kept for the back item the page makes when it loads.
  void setOpenerBackAction(std::function<void()> action);

 protected:
  std::shared_ptr<shell::EmptyDefaultView> emptyView_;

 private:
  std::function<void()> openerBack_;
};
