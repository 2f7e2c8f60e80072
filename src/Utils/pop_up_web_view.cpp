/*
 * Shows a web page and a close button in a host view and moves both when the device turns. The
 * constructor works out the two pairs of frames once; openUrlView picks a pair by the current
 * orientation, and didRotate switches between them through setLandscape and setPortrait. The
 * orientation observer and the button's action both call this object through a raw pointer, so the
 * destructor takes them away.
 */
#include "Utils/pop_up_web_view.h"

#include "Utils/language_tools.h"
#include "platform/bundle.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

using platform::ui::Rect;

PopUpWebView::PopUpWebView(platform::ui::View& host, double p, bool isTabbar, bool rightRotateable, float a)
    : mainView(host), alpha(a), rotateable(rightRotateable) {
  const double W = platform::ui::Screen::size().width, H = platform::ui::Screen::size().height;
  const double s = platform::ui::Application::shared().statusBarHidden ? 0 : platform::ui::Screen::kStatusBarHeightPoints;
  const double t = isTabbar ? kTabBarPoints : 0;
  // For W 320, H 480, p 10, t 49 and s 20 the page is 300 by 391 at (10, 10), and the button
  // starts at (110, 376).
  windowPortrait = Rect(p, p, W - 2 * p, H - t - s - 2 * p);
  buttonPortrait = Rect(W / 2 - 50, H - t - s - 35, 100, 35);
  // The same sums with W and H swapped, so the screen size read here has to be the portrait one:
  // the example gives a page of 460 by 231.
  windowLandscape = Rect(p, p, H - 2 * p, W - t - s - 2 * p);
  buttonLandscape = Rect(H / 2 - 50, W - t - s - 35, 100, 35);
  platform::NotificationCenter::defaultCenter().addObserver(this, kOrientationNotification,
                                                            [this](const platform::Notification& n) {
                                                              // A notification without a number reads as 0, which
                                                              // didRotate ignores.
                                                              didRotate(n.userInfo.value("orientation", 0));
                                                            });
}

PopUpWebView::~PopUpWebView() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The page and its button stay in the host view, which outlives this
  // object: the button's action, which calls this object, goes first.
  if (closeButton) closeButton->removeTarget(this);
}

void PopUpWebView::openUrlView(const std::string& url) {
  if (popUpView) popUpView->removeFromSuperview();
  if (closeButton) closeButton->removeFromSuperview();
  // The device's orientation now: landscape-left (3) or landscape-right (4).
  const int orientation = platform::deviceOrientationNumber(platform::MotionSensors::orientation());
  const bool landscape = orientation == 3 || orientation == 4;
  popUpView = std::make_shared<platform::ui::WebView>(landscape ? windowLandscape : windowPortrait);
  popUpView->backgroundColor = platform::ui::Color::black();
  popUpView->alpha = 0;
  // The animation holds no share of the page and copies the target alpha, so it touches neither a
  // dead page nor this object.
  std::weak_ptr<platform::ui::WebView> web = popUpView;
  const float target = alpha;
  platform::ui::animateWithDuration(kFadeSeconds, [web, target] {
    if (auto w = web.lock()) w->alpha = target;
  });
  // Loads on the run loop: the caller never waits for the page.
  popUpView->loadRequest(url);
  closeButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::System,
                                                       landscape ? buttonLandscape : buttonPortrait);
  closeButton->setTitle(YCLanguageTools::shareInstance().locatizedStringForkey("Close").value_or(
      platform::Bundle::main().localizedString("Close", "Localizable", "zh-Hans")));
  closeButton->setTitleColor(platform::ui::Color::black());
  closeButton->alpha = 1;
  closeButton->addTarget([this](platform::ui::Control&) { buttonClick(); }, platform::ui::kTouchUpInside, this);
  mainView.addSubview(popUpView);
  // Added after the page so that it lies on top where the two overlap, as they do with a padding
  // below 35.
  mainView.addSubview(closeButton);
}

void PopUpWebView::buttonClick() {
  std::weak_ptr<platform::ui::WebView> web = popUpView;
  std::weak_ptr<platform::ui::Button> button = closeButton;
  platform::ui::animateWithDuration(kFadeSeconds, [web, button] {
    if (auto w = web.lock()) w->alpha = 0;
    if (auto b = button.lock()) b->alpha = 0;
  });
}

// 3 turns to landscape, 4 does so when rotateable is set, and 1 goes back to portrait after an
// earlier setLandscape; other numbers, such as 2, leave the frames alone.
void PopUpWebView::didRotate(int orientation) {
  if (orientation == 3) {
    setLandscape();
  } else if (orientation == 4) {
    if (rotateable) setLandscape();
  } else if (orientation == 1) {
    if (beforeWasLandscape) setPortrait();
  }
}

void PopUpWebView::setLandscape() {
  if (popUpView) popUpView->setFrame(windowLandscape);
  if (closeButton) closeButton->setFrame(buttonLandscape);
  beforeWasLandscape = true;
}

void PopUpWebView::setPortrait() {
  if (popUpView) popUpView->setFrame(windowPortrait);
  if (closeButton) closeButton->setFrame(buttonPortrait);
  beforeWasLandscape = false;
}
