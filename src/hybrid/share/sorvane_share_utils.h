// The one share controller: a caller fills a share record, sets the content
// type and the presenting screen and calls the share entry. The controller
// shows the share sheet, opens the input view for the chosen target, builds
// the target's message and hands it to the service through the sign-in
// manager; the outcome comes back through a completion that runs once.
#pragma once

#include "platform/ui/alert_controller.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hybrid/share/share_views.h"
#include "hybrid/share/sorvane_share_data.h"

namespace platform::ui {
class NavigationController;
class ViewController;
class View;
}  // namespace platform::ui

namespace hybrid::share {

class SorvaneShareUtilsDelegate {
 public:
  virtual ~SorvaneShareUtilsDelegate() = default;
  virtual void showViewsOfSuperview() {}
};

using ShareCompleteBlock = std::function<void(bool success, const std::string& message)>;

class SorvaneShareUtils : public IconShareActionSheetDelegate {
 public:
  static SorvaneShareUtils& sharedInstance();

  void setViewController(std::weak_ptr<platform::ui::ViewController> vc) { viewController = std::move(vc); }
  void setSdkNav(std::weak_ptr<platform::ui::NavigationController> nav) { sdkNav = std::move(nav); }
  void setShareContentType(int type) { shareContentType = type; }
  void setShareUtilsDelegate(std::weak_ptr<SorvaneShareUtilsDelegate> d) { shareUtilsDelegate = std::move(d); }

  void shareWithShareDataInViewShareCompleteBlock(std::shared_ptr<SorvaneShareData> record, platform::ui::View* view,
                                                  ShareCompleteBlock complete);

  // The sheet's delegate.
  int numberOfItemsInActionSheet() override { return static_cast<int>(shareItems.size()); }
  std::shared_ptr<IconShareActionSheetCell> cellForActionAtIndex(int index) override;
  void didTapOnItemAtIndex(int index) override;
  // From system 8 an icon's tap: the alert goes, then the tap is handled.
  void actionForItem(platform::ui::Button& button);

  void shareWithTitleType(const std::string& title, int type);
  void changeBottomPos(double keyboardTop);
  // The send step, called by the input view with its own completion.
  void shareDatasWithShareCompleteBlock(ShareCompleteBlock complete);
  void shareToDestination();
  void safeBlock_ShareCompleteBlockErrorMessage(bool success, const std::string& message);
  void removeObserverOfSelf();

  std::weak_ptr<platform::ui::NavigationController> sdkNav;
  std::shared_ptr<SorvaneShareData> shareData;
  int shareContentType = kShareContentLink;
  std::weak_ptr<SorvaneShareUtilsDelegate> shareUtilsDelegate;
  std::weak_ptr<platform::ui::ViewController> viewController;
  std::shared_ptr<ShareInputView> shareView;
  std::shared_ptr<SorvaneIconShareActionSheet> sheet;
  // From system 8 the sheet's grid is shown in this alert.
  std::weak_ptr<platform::ui::AlertController> alert;
  std::vector<SorvaneShareItem> shareItems;
  int shareType = 0;
  ShareCompleteBlock shareCompleteBlock;

  // Back to a fresh controller (tests).
  void reset();

 private:
  SorvaneShareUtils();
  bool checkWechatInstall();
  void tellSuperview();
  bool observing_ = false;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace hybrid::share
