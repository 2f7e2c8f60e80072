/*
 * Carries one share from the icon sheet to its outcome. A tapped icon fixes shareType and opens
 * the input view; the send step may sign in to Weibo first, and shareToDestination then makes the
 * service's call. Late answers hold a weak copy of generation_, which a new entry or a reset
 * replaces, so answers to an older share are dropped. The presenting screen has to be set before
 * the entry, because the input view is opened in it.
 */
#include "hybrid/share/sorvane_share_utils.h"

#include "hybrid/share/sorvane_oauth_utils.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"

namespace hybrid::share {
namespace {
constexpr const char* kKeyboardWillChangeFrame = "UIKeyboardWillChangeFrameNotification";
constexpr double kKeyboardFollowSeconds = 0.3;
}

SorvaneShareUtils& SorvaneShareUtils::sharedInstance() {
  // The object is never deleted, which is why the callbacks below can capture a plain this.
  static SorvaneShareUtils* utils = new SorvaneShareUtils();  // lives for the run
  return *utils;
}

SorvaneShareUtils::SorvaneShareUtils() {
  // The position in this list is the index the sheet passes back: 0 is the WeChat chat, 1 the
  // timeline.
  shareItems.push_back(SorvaneShareItem::shareItemWithShareTypeTitleIconNameUmEventAutoShare(
      kShareTypeWeChat, "微信", "share_weixin", "", true));
  shareItems.push_back(SorvaneShareItem::shareItemWithShareTypeTitleIconNameUmEventAutoShare(
      kShareTypeTimeline, "朋友圈", "share_pengyouquan", "", true));
}

// shareItems is kept, because only the constructor fills it.
void SorvaneShareUtils::reset() {
  removeObserverOfSelf();
  if (sheet) sheet->removeFromSuperview();
  if (shareView) shareView->removeFromSuperview();
  if (auto a = alert.lock()) a->dismissViewControllerAnimated(false);
  alert.reset();
  sheet.reset();
  shareView.reset();
  shareData.reset();
  shareCompleteBlock = nullptr;
  shareType = 0;
  shareContentType = kShareContentLink;
  viewController.reset();
  sdkNav.reset();
  shareUtilsDelegate.reset();
  // Dropping the only owner of the old token expires the weak copies in waiting callbacks,
  // although the controller itself lives on.
  generation_ = std::make_shared<int>(0);
}

void SorvaneShareUtils::tellSuperview() {
  if (auto d = shareUtilsDelegate.lock()) d->showViewsOfSuperview();
}

void SorvaneShareUtils::shareWithShareDataInViewShareCompleteBlock(std::shared_ptr<SorvaneShareData> record,
                                                                   platform::ui::View* view,
                                                                   ShareCompleteBlock complete) {
  // A new entry ends what the last one left waiting (a sign-in's share, a
  // target's late answer): it would send or report this entry's record.
  generation_ = std::make_shared<int>(0);
  shareData = std::move(record);
  shareCompleteBlock = std::move(complete);
  if (sheet) sheet->removeFromSuperview();
  sheet = std::make_shared<SorvaneIconShareActionSheet>(this, "", numberOfItemsInActionSheet());
  // A cancel tells the delegate but does not run the stored completion.
  auto cancelled = [this] {
    tellSuperview();
    removeObserverOfSelf();
  };
  if (platform::ui::Device::current().systemVersionBefore(8)) {
    sheet->onCancel = cancelled;
    sheet->showInView(view);
    return;
  }
  // From system 8 the grid goes into an action-sheet alert, whose message of
  // blank lines keeps room for it.
  auto presenter = viewController.lock();
  // Without a presenting screen no sheet appears, and the completion stays stored without being
  // run.
  if (!presenter) return;
  auto a = platform::ui::AlertController::alertControllerWithTitle("分享到", sheet->titleBlank,
                                                                   platform::ui::AlertControllerStyle::ActionSheet);
  a->addAction({"取消", platform::ui::AlertActionStyle::Cancel, [cancelled](const platform::ui::AlertAction&) { cancelled(); }});
  a->alertView().addSubview(sheet->contentView);
  a->alertView().backgroundColor = platform::ui::Color::clear();
  // The member is weak, so the local pointer has to hold the alert until it is presented.
  alert = a;
  presenter->presentViewController(a, true);
}

void SorvaneShareUtils::actionForItem(platform::ui::Button& button) {
  // The index is read before the dismissal, since the button sits inside the alert's view.
  const int index = button.tag;
  if (auto a = alert.lock()) a->dismissViewControllerAnimated(true);
  didTapOnItemAtIndex(index);
}

std::shared_ptr<IconShareActionSheetCell> SorvaneShareUtils::cellForActionAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(shareItems.size())) return nullptr;
  auto cell = std::make_shared<IconShareActionSheetCell>();
  const SorvaneShareItem& item = shareItems[index];
  cell->index = index;
  cell->titleLabel->text = item.title;
  cell->iconBtn->setBackgroundImage(platform::ui::Image::pictureNamed(item.iconName, {60, 60}));
  cell->iconBtn->accessibilityLabel = item.title;
  // From system 8 a tap must also close the alert, so the icon gets its own target; on older
  // systems none is added here.
  if (!platform::ui::Device::current().systemVersionBefore(8)) {
    cell->iconBtn->addTarget([this](platform::ui::Control& c) { actionForItem(static_cast<platform::ui::Button&>(c)); },
                             platform::ui::kTouchUpInside, this);
  }
  return cell;
}

bool SorvaneShareUtils::checkWechatInstall() {
  if (SorvaneOAuthUtils::shared().isInstalled(kOAuthTypeWeChat)) return true;
  auto alert = platform::ui::AlertView::make("提示", "您还没有安装微信", nullptr, "确定");
  // The share ends here with no input view, so closing the message does the same clean-up as
  // cancelling the sheet.
  alert->completion = [this](int) {
    tellSuperview();
    removeObserverOfSelf();
  };
  alert->show();
  return false;
}

void SorvaneShareUtils::didTapOnItemAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(shareItems.size())) return;
  // Stored for the send step, which reads shareType once the user has finished the text.
  shareType = shareItems[index].shareType;
  if ((shareType == kShareTypeTimeline || shareType == kShareTypeWeChat) && !checkWechatInstall()) return;
  shareWithTitleType(inputTitleForShareType(shareType), shareType);
}

void SorvaneShareUtils::shareWithTitleType(const std::string& title, int type) {
  auto vc = viewController.lock();
  if (!vc) return;
  // Old registrations go first, so reopening the input view does not leave two sets of observers.
  removeObserverOfSelf();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Element 1 of the frame is the keyboard's top: [0, 420, 320, 260] passes 420. Both
  // notifications may report the same frame, which does no harm because the panel's place is
  // worked out from that top and not from where it stands.
  auto onKeyboard = [this](const platform::Notification& n) {
    auto it = n.userInfo.find(platform::ui::kKeyboardFrameEndUserInfoKey);
    if (it != n.userInfo.end() && it->is_array() && it->size() == 4) changeBottomPos((*it)[1].get<double>());
  };
  center.addObserver(this, kKeyboardWillChangeFrame, onKeyboard);
  center.addObserver(this, platform::ui::kKeyboardWillShowNotification, onKeyboard);
  observing_ = true;

  if (shareView) shareView->removeFromSuperview();
  shareView = ShareInputView::loadFromXib();
  auto host = vc->view();
  const double hostHeight = host->bounds().size.height;
  // Taken before the view is resized to the host, since the resize could move the panel. With a
  // host 568 high and a panel 200 high, the panel starts at 368.
  auto edit = shareView->editView->frame();
  shareView->setFrame(platform::ui::Rect(0, 0, host->bounds().size.width, hostHeight));
  shareView->editView->setFrame(platform::ui::Rect(edit.origin.x, hostHeight - edit.size.height, edit.size.width,
                                                   edit.size.height));
  // The cast gives null when the presenting screen does not implement the delegate.
  shareView->shareDelegate = std::dynamic_pointer_cast<ShareInputViewDelegate>(vc);
  if (shareData) shareView->loadViewWithData(*shareData);
  shareView->titleLabel->text = title;
  shareView->shareType = type;
  shareView->setInputText(shareData ? shareData->des : std::string());
  host->addSubview(shareView);
  // Comes last because changeBottomPos ignores keyboard frames until the view has a superview.
  shareView->inputTextView->becomeFirstResponder();
}

void SorvaneShareUtils::changeBottomPos(double keyboardTop) {
  if (!shareView || !shareView->superview() || !shareView->inputTextView->isFirstResponder()) return;
  auto edit = shareView->editView->frame();
  // Converts the keyboard's top to the share view's own coordinates. If the view begins 64 lower,
  // 420 becomes 356, and a panel 100 high moves to 256.
  const double top = shareView->convertPointFromView({0, keyboardTop}, nullptr).y;
  auto panel = shareView->editView;
  platform::ui::animateWithDuration(kKeyboardFollowSeconds, 0, platform::ui::kAnimationOptionNone, [panel, edit, top] {
    panel->setFrame(platform::ui::Rect(edit.origin.x, top - edit.size.height, edit.size.width, edit.size.height));
  });
}

void SorvaneShareUtils::removeObserverOfSelf() {
  // Several ends of the flow call this, so a repeated call does nothing.
  if (!observing_) return;
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  observing_ = false;
}

void SorvaneShareUtils::shareDatasWithShareCompleteBlock(ShareCompleteBlock complete) {
  // Replaces the completion given at the entry; the outcome goes to this one alone.
  shareCompleteBlock = std::move(complete);
  SorvaneOAuthUtils& oauth = SorvaneOAuthUtils::shared();
  if (shareType == kShareTypeSinaWeibo && !oauth.isAuthorized(kOAuthTypeSinaWeibo)) {
    // A Weibo user who is signed in but not authorised goes straight to the share; only one who is
    // neither is asked to sign in.
    if (oauth.isLogin(kOAuthTypeSinaWeibo)) {
      shareToDestination();
      return;
    }
    // Share once, on the sign-in's first answer, whatever it says.
    std::weak_ptr<int> generation = generation_;
    // Kept on the heap so that copies of the callback share one flag.
    auto answered = std::make_shared<bool>(false);
    oauth.loginComplete(kOAuthTypeSinaWeibo, [this, generation, answered](bool, const std::string&, int) {
      if (*answered || generation.expired()) return;
      *answered = true;
      shareToDestination();
    });
    return;
  }
  shareToDestination();
}

void SorvaneShareUtils::shareToDestination() {
  removeObserverOfSelf();
  if (!shareData) return;
  // The copy keeps the strings and the picture alive during the call, even if an immediate answer
  // starts another share and replaces shareData.
  const SorvaneShareData d = *shareData;
  std::weak_ptr<int> generation = generation_;
  auto relay = [this, generation](bool success, const std::string& message, int) {
    if (generation.expired()) return;
    safeBlock_ShareCompleteBlockErrorMessage(success, message);
  };
  SorvaneOAuthUtils& oauth = SorvaneOAuthUtils::shared();
  switch (shareType) {
    case kShareTypeTimeline:
    case kShareTypeWeChat:
      oauth.shareToWeChat(shareType == kShareTypeTimeline ? 1 : 0, d.title, d.des, d.image.get(), d.url,
                          shareContentType, relay);
      break;
    case kShareTypeQQ:
      oauth.shareToQQFriend(d.title, d.des, d.imageUrl, d.url, relay);
      break;
    case kShareTypeSinaWeibo:
      oauth.shareToSinaWeibo(d.weiboStatus, d.url, d.image.get(), relay);
      break;
    default:
      // Leaves before the tagging step, which would add a bare "-t" for an unknown type.
      return;
  }
  // Whether a sent link should carry the channel tag is not settled; the
  // message has the link as the page gave it, the record keeps the tag.
  shareData->updateURLWithShareType(shareType);
}

void SorvaneShareUtils::safeBlock_ShareCompleteBlockErrorMessage(bool success, const std::string& message) {
  if (!shareCompleteBlock) return;
  // The completion is taken out before it runs, because it may start a new share that stores its
  // own; clearing the member afterwards would wipe that one. A second report finds it empty and is
  // ignored.
  ShareCompleteBlock f = std::move(shareCompleteBlock);
  shareCompleteBlock = nullptr;
  f(success, message);
}

}  // namespace hybrid::share
