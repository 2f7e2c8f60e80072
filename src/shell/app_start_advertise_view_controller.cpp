/*
 * Shows the stored advert over the whole screen and sees to it that the page leaves only once.
 * viewDidLoad builds the views, then reads the advert, whose flags decide between a skip button, a
 * timed closing and neither. The timer and the skip button end in removeAdvertiseView, a tap on
 * the page in tapAction. Both ways out share removing_, so the first one wins and the delegate
 * hears either of the removal or of the tap, unless a compulsory update keeps the page up.
 */
#include "shell/app_start_advertise_view_controller.h"

#include <chrono>

#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "shell/advert_view.h"
#include "shell/oa_global_manager.h"
#include "shell/shell_texts.h"

namespace {

// Forwards taps only. The removal call keeps its empty default, so the global manager hears
// nothing when the page is skipped or times out.
class GlobalManagerDelegate : public AppStartAdvertiseDelegate {
 public:
  void didTapAdvertiseViewControllerUrlTypeUrl(AppStartAdvertiseViewController& page, int32_t urlType,
                                               const std::string& url) override {
    OAGlobalManager::sharedInstance().didTapAdvertiseViewControllerUrlTypeUrl(&page, urlType, url);
  }
};

}  // namespace

std::shared_ptr<AppStartAdvertiseViewController> AppStartAdvertiseViewController::withGlobalManager() {
  // The page keeps a bare pointer to its delegate, so the delegate is static and outlives every
  // page made here.
  static GlobalManagerDelegate manager;
  auto page = std::make_shared<AppStartAdvertiseViewController>();
  page->advertiseDelegate = &manager;
  return page;
}

void AppStartAdvertiseViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  navigationItem().titleView = nullptr;
  view()->backgroundColor = platform::ui::Color::black();
  const platform::ui::Rect b = view()->bounds();
  advertiseImageView = std::make_shared<platform::ui::ImageView>(b);
  advertiseImageView->accessibilityLabel = shell::localizedText("portal_advert");
  view()->addSubview(advertiseImageView);
  skipButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  skipButton->setFrame(platform::ui::Rect(b.width() - 70, 30, 56, 28));
  skipButton->setTitle(shell::localizedText("portal_advert_skip"));
  skipButton->setTitleColor(platform::ui::Color::white());
  skipButton->backgroundColor = platform::ui::Color::black(0.45);
  skipButton->cornerRadius = 14;
  // The page owns the button and the recognizer, so a strong reference in their handlers would
  // form a cycle and the page would never be freed.
  std::weak_ptr<ViewController> weak = weak_from_this();
  skipButton->addTarget(
      [weak](platform::ui::Control&) {
        if (auto self = std::static_pointer_cast<AppStartAdvertiseViewController>(weak.lock())) self->tapSkipButton();
      },
      platform::ui::kTouchUpInside, this);
  view()->addSubview(skipButton);
  // The whole page takes the tap, also without a picture.
  tapGestrure = std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<AppStartAdvertiseViewController>(weak.lock())) self->tapAction();
  });
  view()->addGestureRecognizer(tapGestrure);

  shell::StoredAdvert stored = shell::readStoredAdvert();
  adInfo = std::move(stored.info);
  // Without a picture the flags are not looked at: the page leaves after 0.3 seconds, and adInfo
  // is already set should a tap come first.
  if (!stored.picture) {
    later(kNoPictureSeconds);
    return;
  }
  advertiseImageView->image = stored.picture;
  const int64_t skip = shell::advertInteger(adInfo, "isskip");
  const bool update = shell::advertFlag(adInfo, "isupdate");
  // An update takes precedence over isskip and starts no timer, so the page waits for the user.
  // isforceupdate counts only together with isupdate, here as in tapAction.
  if (update) {
    skipButton->hidden = shell::advertFlag(adInfo, "isforceupdate");
  } else if (skip == 1 || skip == 2) {
    skipButton->hidden = false;
  } else if (skip == 0) {
    skipButton->hidden = true;
    // Nothing else would close the page for a user who does not tap, as the button is hidden.
    // After 2.0 seconds, 2000 ms, it goes by itself.
    later(kAutoCloseSeconds);
  }
}

void AppStartAdvertiseViewController::later(double seconds) {
  // The pending removal keeps the page alive until it has run.
  auto self = std::static_pointer_cast<AppStartAdvertiseViewController>(shared_from_this());
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)),
                                              [self] { self->removeAdvertiseView(); });
}

void AppStartAdvertiseViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  OAGlobalManager::sharedInstance().isShowAdvertise = true;
  auto& app = platform::ui::Application::shared();
  // Remembered so that viewWillDisappear puts back what was there before, which may already have
  // been a hidden bar.
  statusBarWasHidden_ = app.statusBarHidden;
  app.statusBarHidden = true;
}

void AppStartAdvertiseViewController::viewWillDisappear(bool animated) {
  QZViewController::viewWillDisappear(animated);
  OAGlobalManager::sharedInstance().isShowAdvertise = false;
  platform::ui::Application::shared().statusBarHidden = statusBarWasHidden_;
}

void AppStartAdvertiseViewController::removeAdvertiseView() {
  // A timer that fires after a skip or a tap ends here, so the page is not dismissed twice.
  if (removing_) return;
  removing_ = true;
  auto self = std::static_pointer_cast<AppStartAdvertiseViewController>(shared_from_this());
  // Holds the page until the dismissal has finished, since the delegate is handed a reference to
  // it.
  auto finished = [self] {
    if (self->advertiseDelegate) self->advertiseDelegate->removeAppStartAdvertiseViewController(*self);
  };
  if (presentingViewController()) {
    dismissViewControllerAnimated(false, finished);
  } else {
    // A page that was not presented has nothing to dismiss, but the delegate is still told.
    finished();
  }
}

void AppStartAdvertiseViewController::tapAction() {
  if (removing_) return;
  const int32_t type = static_cast<int32_t>(shell::advertInteger(adInfo, "adurltype"));
  const std::string url = shell::advertText(adInfo, "adurl");
  if (shell::advertFlag(adInfo, "isforceupdate") && shell::advertFlag(adInfo, "isupdate")) {
    // A compulsory update is followed, never skipped: the page stays.
    if (advertiseDelegate) advertiseDelegate->didTapAdvertiseViewControllerUrlTypeUrl(*this, type, url);
    // removing_ stays false, so the user can come back and tap the link again.
    return;
  }
  removing_ = true;
  auto self = std::static_pointer_cast<AppStartAdvertiseViewController>(shared_from_this());
  // The link is handed over only after the dismissal, so whatever it opens does not meet a page on
  // its way out. Type and address are copied beforehand.
  auto tapped = [self, type, url] {
    if (self->advertiseDelegate) self->advertiseDelegate->didTapAdvertiseViewControllerUrlTypeUrl(*self, type, url);
  };
  if (presentingViewController()) {
    dismissViewControllerAnimated(false, tapped);
  } else {
    tapped();
  }
}
