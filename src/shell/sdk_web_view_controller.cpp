/*
 * Shows one web address in a web view under a small toolbar. Loading the view builds the web view,
 * then the toolbar, then starts the request, in that order because each later step uses what came
 * before. From then on the web view's start, finish and failure calls drive the state of the
 * buttons, and the buttons act on the web view.
 */
#include "shell/sdk_web_view_controller.h"

#include "platform/console_log.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/link_policy.h"
#include "shell/sdk_navigation_controller.h"

namespace {

constexpr double kToolbarHeightPoints = 49;
// The toolbar sits this far above the web view's bottom (iOS 7 and later;
// 44 before).
constexpr double kToolbarLiftPoints = 64;
constexpr double kToolbarLiftBefore7Points = 44;

// A resource image, or a bar-icon-sized placeholder that carries the name.
platform::ui::ImagePtr barImage(const std::string& name) {
  return platform::ui::Image::pictureNamed(name, platform::ui::Size{22, 22});
}

// The text before "://" ("" when there is none).
std::string protocolOf(const std::string& url) {
  const size_t p = url.find("://");
  return p == std::string::npos ? std::string() : url.substr(0, p);
}

}  // namespace

SDKWebViewController::~SDKWebViewController() {
  // The web view is shared and may outlive the page, while its delegate is a bare pointer.
  // Clearing it keeps late load events from reaching a destroyed page.
  if (webView) webView->delegate = nullptr;
}

void SDKWebViewController::viewDidLoad() {
  SDKViewController::viewDidLoad();
  // A web view assigned beforehand is kept as it is: its frame, delegate and place in the view
  // tree are then up to whoever set it.
  if (!webView) {
    const double height = view()->frame().size.height - kToolbarHeightPoints;
    webView = std::make_shared<platform::ui::WebView>(
        platform::ui::Rect(0, 0, platform::ui::Screen::kWidthPoints, height));
    webView->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
    webView->multipleTouchEnabled = false;
    webView->scalesPageToFit = true;
    webView->autoresizesSubviews = true;
    webView->delegate = this;
    view()->addSubview(webView);
  }
  initToolBar();
  loadRequest();
}

// Needs the web view, whose height places the bar. In a view 568 high the web view takes 519, so
// the bar starts at 519 - 64 = 455, or at 475 on systems before 7. A second call changes nothing.
void SDKWebViewController::initToolBar() {
  if (toolbar) return;
  const double lift = platform::ui::Device::current().systemVersionBefore(7) ? kToolbarLiftBefore7Points
                                                                             : kToolbarLiftPoints;
  toolbar = std::make_shared<platform::ui::Toolbar>();
  toolbar->setFrame(platform::ui::Rect(0, webView->frame().size.height - lift, platform::ui::Screen::kWidthPoints,
                                       kToolbarHeightPoints));
  toolbar->tintColor = platform::ui::Color::darkGray();
  using Item = platform::ui::BarButtonItem;
  backItem = Item::withImage(barImage("goBackItem.png"), platform::ui::BarButtonItemStyle::Plain,
                             [this](Item&) { goBack(); });
  forwardItem = Item::withImage(barImage("goForwardItem.png"), platform::ui::BarButtonItemStyle::Plain,
                                [this](Item&) { goForward(); });
  refreshItem = Item::withSystemItem(platform::ui::BarButtonSystemItem::Refresh, [this](Item&) { refresh(); });
  stopItem = Item::withSystemItem(platform::ui::BarButtonSystemItem::Stop, [this](Item&) { stop(); });
  // Nothing can be tapped until the first load event calls reloadToolBar. If the address is
  // refused and no load starts, the buttons stay disabled.
  for (const auto& item : {backItem, forwardItem, refreshItem, stopItem}) item->enabled = false;
  toolbar->items = {backItem, Item::flexibleSpace(), forwardItem, Item::flexibleSpace(),
                    refreshItem, Item::flexibleSpace(), stopItem};
  view()->addSubview(toolbar);
}

void SDKWebViewController::loadRequest() {
  const std::string protocol = protocolOf(url());
  // A web address shows itself (https as well as http); any other page URL
  // carries the address in its "url" parameter.
  if (protocol != "http" && protocol != "https") {
    // The target replaces the page's own address, so url() reports what is shown, also to pages
    // opened from here. A missing parameter leaves it empty.
    auto it = params().find("url");
    setUrl(it == params().end() ? std::string() : it->second);
  }
  // Checked after the replacement, so an address taken from the parameter meets the same policy as
  // a direct one.
  if (!shell::links::isAllowedWebLink(url())) {
    platform::Console::log("SDKWebViewController: not a web address the portal may show");
    return;
  }
  webView->loadRequest(url());
}

void SDKWebViewController::reloadToolBar() { reloadToolBar(false); }

void SDKWebViewController::reloadToolBar(bool finished) {
  // The web view gets its delegate before the toolbar exists, so a load event must be able to
  // arrive with no buttons to update.
  if (!toolbar || !webView) return;
  backItem->enabled = webView->canGoBack();
  forwardItem->enabled = webView->canGoForward();
  refreshItem->enabled = !webView->isLoading();
  // Stays enabled when idle, because a tap then leaves the page.
  stopItem->enabled = true;
  // The title is read only after a finished load, when the document has one to give; a start or
  // failure leaves the previous title standing.
  if (finished) setTitle(webView->stringByEvaluatingJavaScriptFromString("document.title"));
}

void SDKWebViewController::goBack() { webView->goBack(); }
void SDKWebViewController::goForward() { webView->goForward(); }
void SDKWebViewController::refresh() { webView->reload(); }

void SDKWebViewController::stop() {
  if (webView->isLoading()) {
    webView->stopLoading();
    // Updates the buttons at once instead of waiting for a load event to follow the stop.
    reloadToolBar();
    return;
  }
  if (auto nav = navigator()) nav->popViewControllerAnimated(true);
}

void SDKWebViewController::webViewDidStartLoad(platform::ui::WebView&) { reloadToolBar(false); }
void SDKWebViewController::webViewDidFinishLoad(platform::ui::WebView&) { reloadToolBar(true); }
void SDKWebViewController::webViewDidFailLoadWithError(platform::ui::WebView&, int, const std::string&) {
  reloadToolBar(false);
}
