/*
 * Gives two kinds of web page the same navigation rules, titles, buttons, progress bar and offline
 * view. setRequestUrl has to come first, since the navigation check and the probe both use the
 * start address. decideNavigation then judges an address: it may open the login, pass the address
 * to the system, or hold back https until a probe of the start page has had a response. The load
 * events drive the title, the bar and the offline view. Delayed callbacks hold the page weakly and
 * stop when it is gone.
 */
#include "hybrid/web_page_host.h"

#include <cmath>

#include "NetWorks/http/http_queue.h"
#include "hybrid/auth_error_pages.h"
#include "hybrid/hybrid_root_view_controller.h"
#include "hybrid/page_cookies.h"
#include "hybrid/web_view_controller.h"
#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/web_view_progress.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/web/url_resolve.h"
#include "platform/ui/web_view.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/log_recorder.h"
#include "shell/login_manager.h"
#include "shell/qz_view_controller.h"
#include "shell/sdk_navigation_controller.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;
const Color kBarDoneColor = Color::rgb255(0x02, 0xbd, 0x08);
const Color kGreyColor = Color::rgb255(0xac, 0xad, 0xad);
constexpr double kFadeSeconds = 0.27;

std::string lowerText(std::string s) {
  // The cast matters for bytes above 127: tolower is undefined for negative values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::shared_ptr<platform::ui::Label> titleLabel(const std::string& text, Rect frame, platform::ui::Font font) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->text = text;
  l->font = font;
  l->textColor = Color::white();
  l->backgroundColor = Color::clear();
  l->textAlignment = platform::ui::TextAlignment::Center;
  return l;
}

// The navigation item's plain title: the portal page's own setTitle draws a
// title view, which the two-line title replaces and a load removes.
void setPlainTitle(platform::ui::ViewController& page, const std::string& text) { page.setTitle(text); }

}  // namespace

template <class Base>
WebPageHost<Base>::WebPageHost(const std::string& url, const shell::Query& query)
    : Base(url, query), error_pages_(hybrid::authErrorPages()) {}

template <class Base>
WebPageHost<Base>::~WebPageHost() {
  // The queue may still hold the probe when the page goes, so its callbacks are detached here.
  if (probe_) probe_->clearDelegates();
  if (back_button_) back_button_->removeFromSuperview();
  if (close_button_) close_button_->removeFromSuperview();
}

template <class Base>
void WebPageHost<Base>::setRequestUrl(const std::string& requestUrl) {
  // Kept as the address that decideNavigation exempts from the scheme rule and that the probe
  // requests.
  request_url_ = requestUrl;
  cookie_record_ = hybrid::installPageCookies(requestUrl);
}

template <class Base>
void WebPageHost<Base>::viewWillAppear(bool animated) {
  Base::viewWillAppear(animated);
  if (auto* nav = this->navigationController()) {
    // The page before may have hidden the bar, and this page's back and close buttons sit in it.
    nav->setNavigationBarHidden(false, false);
    if (auto* sdk = dynamic_cast<SDKNavigationController*>(nav)) sdk->dragBackEnabled = true;
  }
}

template <class Base>
void WebPageHost<Base>::recordPageView(const std::string& url) {
  const PageViewLabels labels = pageViewLabels();
  // Tokens travel in queries: the record carries the address without them.
  LogRecorder::sharedInstance().logUrlModelServiceAppCode(platform::ui::web::addressForLog(url), labels.model,
                                                          labels.service, this->queryText("appcode"));
  // Works as a flag: once it is 1, decideNavigation records no further address.
  request_count_ = 1;
}

template <class Base>
bool WebPageHost<Base>::decideNavigation(const std::string& url) {
  // Recorded ahead of the checks, so the first address is logged even when it is then refused.
  if (request_count_ == 0) recordPageView(url);
  hybrid::capturePageCookies();
  // Tested before the scheme, so an https error page opens the login instead of starting a probe.
  if (hybrid::isAuthErrorPage(error_pages_, url)) {
    presentLoginForErrorPage();
    return false;
  }
  const std::string scheme = lowerText(shell::links::schemeOf(url));
  // A "tel:" link leaves for the system, while a start address with an unusual scheme passes on
  // and loads in the page.
  if (scheme != "http" && scheme != "https" && url != request_url_) {
    // Outgoing addresses (phone, mail, maps) go to the system when the link
    // policy lets them; the page itself stays.
    shell::links::openInSystem(url);
    return false;
  }
  if (scheme.rfind("https", 0) == 0) {
    if (authenticated_) {
      last_request_ = url;
      return true;
    }
    // The request is refused, not queued. When the probe answers, the start page loads instead,
    // and last_request_ keeps its old value because this address was not let through.
    startProbe();
    return false;
  }
  last_request_ = url;
  return true;
}

template <class Base>
void WebPageHost<Base>::presentLoginForErrorPage() {
  std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
  LoginManager::sharedInstance().presentLoginSourceTypeCompleteIsExecuteLastCompletion(
      *this, 0,
      [weak](bool) {
        auto page = weak.lock();
        if (!page) return;
        // The stack to pop is the one that holds the navigator's parent, not the page's own. If a
        // link in this chain is missing, nothing is popped.
        auto nav = static_cast<WebPageHost*>(page.get())->navigator();
        platform::ui::ViewController* parent = nav ? nav->parentViewController() : nullptr;
        platform::ui::NavigationController* target = parent ? parent->navigationController() : nullptr;
        if (target) target->popToRootViewControllerAnimated(false);
      },
      false);
}

template <class Base>
void WebPageHost<Base>::startProbe() {
  // One probe at a time: further https requests refused meanwhile wait on the same answer.
  if (probe_) return;
  // The start page is probed, not the held-back request; the queue's
  // certificate checks are the trust evaluation.
  probe_ = std::make_shared<networks::HttpRequest>(request_url_);
  std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
  // The first response is enough: the page is then authenticated, loads
  // its start page and the probe goes no further.
  auto answered = [weak](networks::HttpRequest& r) {
    auto page = weak.lock();
    if (!page) return;
    auto* self = static_cast<WebPageHost*>(page.get());
    if (self->authenticated_) return;
    // Set before the cancel and the load. A failure reported by the cancel returns on this flag,
    // and decideNavigation needs it to let an https start page through.
    self->authenticated_ = true;
    self->probe_.reset();
    r.cancel();
    if (self->webView) self->webView->loadRequest(self->request_url_);
  };
  probe_->onHeaders = answered;
  // The same handler serves both events, so a response that reports only its end still counts;
  // after the first event the flag makes the second a no-op.
  probe_->onFinished = answered;
  probe_->onFailed = [weak](networks::HttpRequest& r) {
    auto page = weak.lock();
    if (!page) return;
    auto* self = static_cast<WebPageHost*>(page.get());
    if (self->authenticated_) return;  // cancelled after its first response
    platform::debugLog("hybrid: the probe of %s failed: %s",
                       platform::ui::web::addressForLog(self->request_url_).c_str(),
                       r.error ? r.error->description.c_str() : "");
    // Dropping the failed probe lets the next https navigation start a new one; until one answers,
    // https stays held back.
    self->probe_.reset();
  };
  networks::HttpQueue::shared().start(probe_);
}

template <class Base>
void WebPageHost<Base>::installProgressTracker() {
  // Needs the web view to exist, and a repeated call keeps the first tracker.
  if (!this->webView || progress_tracker_) return;
  progress_tracker_ = std::make_unique<platform::WebViewProgress>(*this->webView);
  std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
  progress_tracker_->progressBlock = [weak](double progress) {
    if (auto page = weak.lock()) static_cast<WebPageHost*>(page.get())->webViewProgressUpdateProgress(progress);
  };
  // A load asked for before the tracker was in the chain starts from 0 too.
  if (this->webView->isLoading()) progress_tracker_->reset();
}

template <class Base>
void WebPageHost<Base>::pageDidStartLoad() {
  // Clears the last page's title, including a two-line one, until updateTitle runs at the end of
  // the load.
  this->navigationItem().titleView = nullptr;
  setPlainTitle(*this, "");
  startProgressBar();
}

template <class Base>
void WebPageHost<Base>::pageDidFinishLoad() {
  updateTitle();
}

template <class Base>
void WebPageHost<Base>::pageDidFailLoad() {
  reloadEmptyView();
  std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
  // Progress values reach the bar 800 ms after they are reported, so at 1500 ms one reported
  // before the failure can no longer pull the full bar back.
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(1500), [weak] {
    auto page = weak.lock();
    if (!page) return;
    auto* self = static_cast<WebPageHost*>(page.get());
    platform::ui::Application::shared().networkActivityIndicatorVisible = false;
    if (!self->progress_bar_) return;
    self->progress_bar_->setProgress(1);
    self->fadeOutProgressBar(0);
  });
}

template <class Base>
void WebPageHost<Base>::fadeOutProgressBar(double delaySeconds) {
  std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
  // The fade is tied to this bar, since the member may hold another one by the time it ends.
  std::weak_ptr<platform::ui::ProgressView> bar = progress_bar_;
  platform::ui::animateWithDuration(
      kFadeSeconds, delaySeconds, platform::ui::kAnimationOptionCurveEaseInOut,
      [bar] {
        if (auto b = bar.lock()) b->alpha = 0;
      },
      [weak, bar](bool) {
        auto page = weak.lock();
        auto b = bar.lock();
        if (!page || !b) return;
        auto* self = static_cast<WebPageHost*>(page.get());
        // A load started since has shown the bar again: it stays.
        if (self->progress_bar_ != b || b->alpha > 0) return;
        b->removeFromSuperview();
        // With the member empty, the next load builds a new bar in startProgressBar.
        self->progress_bar_.reset();
      });
}

template <class Base>
void WebPageHost<Base>::makeBarButtons() {
  using platform::ui::Button;
  std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
  // A tap looks the page up again, so a button that outlives the page does nothing.
  auto self = [weak]() -> WebPageHost* {
    auto p = weak.lock();
    return p ? static_cast<WebPageHost*>(p.get()) : nullptr;
  };
  auto image = platform::ui::Image::pictureNamed("nav_icon_back");
  // Without the picture the button still gets a 22 by 22 area to tap.
  back_button_ = std::make_shared<Button>(platform::ui::ButtonType::Custom,
                                          Rect(0, 0, image ? image->size().width : 22, image ? image->size().height : 22));
  back_button_->setImage(image);
  back_button_->accessibilityLabel = "返回";
  back_button_->addTarget([self](platform::ui::Control&) { if (auto* p = self()) p->backAction(); },
                          platform::ui::kTouchUpInside);
  this->navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withCustomView(back_button_));
  close_button_ = std::make_shared<Button>(platform::ui::ButtonType::Custom,
                                           Rect(this->view()->bounds().width() - 80, 2, 40, 40));
  close_button_->setTitle("关闭");
  close_button_->setTitleColor(kGreyColor, platform::ui::kStateHighlighted);
  close_button_->addTarget([self](platform::ui::Control&) { if (auto* p = self()) p->goHome(); },
                           platform::ui::kTouchUpInside);
  this->navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(close_button_));
}

template <class Base>
void WebPageHost<Base>::goBack() {
  if (this->webView && this->webView->canGoBack()) this->webView->goBack();
}

template <class Base>
void WebPageHost<Base>::backAction() {
  // Steps back through the web history first and leaves the page only when there is none left;
  // goBack stops at that point instead.
  if (this->webView && this->webView->canGoBack()) {
    this->webView->goBack();
  } else if (auto* nav = this->navigationController()) {
    nav->popViewControllerAnimated(true);
  }
}

template <class Base>
void WebPageHost<Base>::goHome() {
  // Pops this one page, whatever the web history holds; it does not go to the root of the stack.
  if (auto* nav = this->navigationController()) nav->popViewControllerAnimated(true);
}

template <class Base>
void WebPageHost<Base>::updateTitle() {
  // A title in the page's query wins, and the document is then not asked for one.
  const std::string fixed = this->queryText("title");
  if (!fixed.empty()) {
    this->navigationItem().titleView = nullptr;
    setPlainTitle(*this, fixed);
    return;
  }
  const std::string title = this->webView->stringByEvaluatingJavaScriptFromString("document.title");
  // The second line's element is optional: a page without it is no script
  // error.
  const std::string second = this->webView->stringByEvaluatingJavaScriptFromString(
      "(function () { var e = document.getElementById(\"secondtitle\"); return e ? e.innerHTML : \"\"; })()");
  if (second.empty()) {
    this->navigationItem().titleView = nullptr;
    setPlainTitle(*this, title);
    return;
  }
  auto box = std::make_shared<platform::ui::View>(Rect(0, 0, 200, 44));
  box->clipsToBounds = false;
  box->backgroundColor = Color::clear();
  box->addSubview(titleLabel(title, Rect(0, 0, 200, 25), platform::ui::Font::boldSystemFont(17)));
  box->addSubview(titleLabel(second, Rect(0, 25, 200, 15), platform::ui::Font::systemFont(12)));
  this->navigationItem().titleView = box;
  setPlainTitle(*this, title);
}

template <class Base>
void WebPageHost<Base>::startProgressBar() {
  // A bar that is still fading is reused. It sticks out by 4 on each side: on a page 320 wide it
  // runs from -4 to 324.
  if (!progress_bar_) {
    progress_bar_ =
        std::make_shared<platform::ui::ProgressView>(Rect(-4, -4.5, this->view()->bounds().width() + 8, 4));
    progress_bar_->progressTintColor = kBarDoneColor;
    progress_bar_->trackTintColor = kGreyColor;
    progress_bar_->backgroundColor = Color::clear();
  }
  progress_bar_->setProgress(0);
  // A full alpha also tells the end of a running fade to leave the bar in place.
  progress_bar_->alpha = 1;
  this->view()->addSubview(progress_bar_);  // back on top
}

template <class Base>
void WebPageHost<Base>::webViewProgressUpdateProgress(double progress) {
  auto& app = platform::ui::Application::shared();
  std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
  // The values are doubles, so the start and the end are matched within 0.01: 0.005 counts as a
  // start, 0.995 as an end, and 0.5 only moves the bar.
  if (std::abs(progress) < 0.01) {
    app.networkActivityIndicatorVisible = true;
    if (progress_bar_) {
      progress_bar_->setProgress(0);
      std::weak_ptr<platform::ui::ProgressView> bar = progress_bar_;
      platform::ui::animateWithDuration(kFadeSeconds, [bar] {
        if (auto b = bar.lock()) b->alpha = 1;
      });
    }
  } else if (std::abs(progress - 1) < 0.01) {
    app.networkActivityIndicatorVisible = false;
    // The distance still to go is used as seconds of delay: a bar at 0.3 waits 0.7 s before it
    // fades. The maximum keeps the delay from going negative when the bar is already ahead.
    if (progress_bar_) fadeOutProgressBar(std::max(0.0, progress - progress_bar_->progress()));
  }
  // The fade can finish before this runs. With the bar at 0.9 and progress 1 it is gone after
  // about 0.1 + 0.27 s, so the check below finds no bar unless a new load has shown one.
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(800), [weak, progress] {
    auto page = weak.lock();
    if (!page) return;
    auto* self = static_cast<WebPageHost*>(page.get());
    if (self->progress_bar_) self->progress_bar_->setProgress(progress, true);  // the bar is an animated one
  });
}

template <class Base>
std::shared_ptr<shell::EmptyDefaultView> WebPageHost<Base>::emptyView() {
  if (!empty_view_) {
    empty_view_ = std::make_shared<shell::EmptyDefaultView>(this->view()->bounds());
    empty_view_->backgroundColor = Color::white();
    std::weak_ptr<platform::ui::ViewController> weak = this->weak_from_this();
    // Reloads the last address that decideNavigation let through. If there was none, for instance
    // because the first https request is still held back, the tap only removes the view.
    empty_view_->tapBlock = [weak] {
      auto page = weak.lock();
      if (!page) return;
      auto* self = static_cast<WebPageHost*>(page.get());
      self->empty_view_->removeFromSuperview();
      if (self->last_request_ && self->webView) self->webView->loadRequest(*self->last_request_);
    };
  }
  return empty_view_;
}

template <class Base>
void WebPageHost<Base>::reloadEmptyView() {
  auto empty = emptyView();
  // A failure while the network is reachable shows no offline view, and takes away one left from
  // before.
  if (shell::isInternetReachable()) {
    if (empty->superview()) empty->removeFromSuperview();
    return;
  }
  empty->lblDescription->text = "请检查网络!";
  if (!empty->superview()) this->view()->addSubview(empty);
}

// The members are defined in this source file, so other units can link only against the bases
// instantiated here; a new base needs its own line.
template class WebPageHost<HybridContainerViewController>;
template class WebPageHost<WebViewControllerBase>;
