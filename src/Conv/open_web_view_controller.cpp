/*
 * Shows one web page and switches between the page and a tip text as the load proceeds.
 * viewDidLoad builds both views and starts the load if the escaped address has a web scheme; from
 * then on the web view's delegate calls drive the screen. The navigation type stored before a load
 * and the first-load flag together decide what the start call shows, and the finish call reveals
 * the page and clears the flag. The activity indicator belongs to the whole application, so the
 * finish, the failure and the back button each turn it off.
 */
#include "Conv/open_web_view_controller.h"

#include <cctype>
#include <cstdio>

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

void setActivityIndicator(bool on) { platform::ui::Application::shared().networkActivityIndicatorVisible = on; }

bool isWebAddress(const std::string& url) {
  const size_t sep = url.find("://");
  if (sep == std::string::npos) return false;
  std::string scheme = url.substr(0, sep);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

}  // namespace

openWebViewController::~openWebViewController() {
  // No late call may reach this screen once it is gone.
  if (webview) webview->delegate = nullptr;
}

std::string openWebViewController::percentEscaped(const std::string& url) {
  // The percent sign is kept, so an address already escaped is not escaped twice: "a b%20c"
  // becomes "a%20b%20c".
  static constexpr std::string_view kKept = "-._~:/?#[]@!$&'()*+,;=%";
  std::string out;
  for (const unsigned char c : url) {
    if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      // Exactly room for the percent sign, two digits and the terminator. The loop's unsigned char
      // keeps the value within FF; a two-byte letter such as C3 A9 gives "%C3%A9".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

void openWebViewController::viewDidLoad() {
  is_first_load_ = true;
  UIAdapterUtil::processController(*this);
  view()->backgroundColor = Color::rgb255(235, 240, 244);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });

  double height = 416;
  const auto pixels = platform::ui::Screen::pixelSize();
  // Only this exact pixel size gets the taller view, 416 + 88 = 504; any other keeps 416.
  if (pixels.width == 640 && pixels.height == 1136) height += 88;
  webview = std::make_shared<platform::ui::WebView>(Rect(0, 0, 320, height));
  // A page wider than the screen is shown whole, zoomed out to fit.
  webview->scalesPageToFit = true;
  view()->addSubview(webview);
  // Set before loadRequest, so that the events of the first load reach this screen.
  webview->delegate = this;
  const std::string address = percentEscaped(urlstr_);
  if (isWebAddress(address)) webview->loadRequest(address);

  tipLabel = std::make_shared<platform::ui::Label>(Rect(20, 0, 280, 100));
  tipLabel->numberOfLines = 0;
  tipLabel->backgroundColor = Color::clear();
  tipLabel->textAlignment = platform::ui::TextAlignment::Center;
  view()->addSubview(tipLabel);
}

bool openWebViewController::webViewShouldStartLoadWithRequestNavigationType(
    platform::ui::WebView&, const std::string&, platform::ui::WebViewNavigationType type) {
  navigation_type_ = static_cast<int32_t>(type);
  return true;
}

void openWebViewController::webViewDidStartLoad(platform::ui::WebView&) {
  setActivityIndicator(true);
  // The first load shows its tip whatever the navigation type. The flag falls only when a load
  // finishes, so a start that follows a failed first load counts as first again. Later, type 0
  // hides the page behind the other tip and any other type leaves it visible.
  if (is_first_load_) {
    webview->hidden = true;
    tipLabel->hidden = false;
    tipLabel->text = StringUtil::getLocalizableString("loading");
  } else if (navigation_type_ != 0) {
    tipLabel->hidden = true;
    webview->hidden = false;
  } else {
    webview->hidden = true;
    tipLabel->hidden = false;
    tipLabel->text = StringUtil::getLocalizableString("linking");
  }
}

void openWebViewController::webViewDidFinishLoad(platform::ui::WebView& web) {
  setTitle(web.stringByEvaluatingJavaScriptFromString("document.title"));
  setActivityIndicator(false);
  is_first_load_ = false;
  webview->hidden = false;
  tipLabel->hidden = true;
}

void openWebViewController::webViewDidFailLoadWithError(platform::ui::WebView&, int, const std::string&) {
  setActivityIndicator(false);
}

void openWebViewController::backButtonPressed() {
  if (webview && webview->isLoading()) {
    // The load is stopped before the screen is popped, and the indicator is cleared here without
    // waiting for a delegate call.
    webview->stopLoading();
    setActivityIndicator(false);
  }
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
