/*
 * Turns a web view's load events into a progress estimate while forwarding them to the delegate it
 * replaced. Starts and ends keep a count of running loads and its peak, and their ratio decides
 * how far the estimate moves. New estimates are reported through setProgress, which refuses to go
 * backwards except to 0.
 */
#include "platform/web_view_progress.h"

#include <algorithm>

namespace platform {

WebViewProgress::WebViewProgress(ui::WebView& webView) : webViewProxyDelegate(webView.delegate), web_view_(&webView) {
  webView.delegate = this;
}

// The old delegate returns only if this object is still the current one, so a delegate installed
// later is kept. The web view must outlive this object.
WebViewProgress::~WebViewProgress() {
  if (web_view_ && web_view_->delegate == this) web_view_->delegate = webViewProxyDelegate;
}

void WebViewProgress::setProgress(double progress) {
  // Only forward within a load; 0 is the start of a new one.
  if (progress > progress_ || progress == 0) {
    progress_ = progress;
    if (progressBlock) progressBlock(progress);
  }
}

void WebViewProgress::reset() {
  max_load_count_ = 0;
  loading_count_ = 0;
  interactive_ = false;
  progress_ = -1;  // so that the 0 below is reported even at 0
  setProgress(0);
}

void WebViewProgress::startProgress() {
  if (progress_ < kInitialProgressValue) setProgress(kInitialProgressValue);
}

void WebViewProgress::incrementProgress(double share) {
  const double maxProgress = interactive_ ? kFinalProgressValue : kInteractiveProgressValue;
  if (progress_ >= maxProgress) return;
  // From 0.1 towards the mark 0.5, a share of 0.5 gives 0.3, and the same share again gives 0.4.
  setProgress(std::min(progress_ + (maxProgress - progress_) * share, maxProgress));
}

double WebViewProgress::remainingShare() const {
  return max_load_count_ > 0 ? double(loading_count_) / double(max_load_count_) : 0;
}

void WebViewProgress::completeProgress() { setProgress(1.0); }

bool WebViewProgress::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& w, const std::string& url,
                                                                     ui::WebViewNavigationType type) {
  const bool ret =
      webViewProxyDelegate ? webViewProxyDelegate->webViewShouldStartLoadWithRequestNavigationType(w, url, type) : true;
  // A refused navigation leaves the estimate and the counts untouched.
  if (!ret) return false;
  // A jump inside the shown document loads nothing.
  const std::string current = w.url();
  const auto hash = url.find('#');
  // Compares the parts before '#': going from page.html#a to page.html#b is a jump, page.html to
  // other.html#b is not.
  const bool fragmentJump = hash != std::string::npos && !current.empty() &&
                            current.substr(0, current.find('#')) == url.substr(0, hash);
  if (fragmentJump) return ret;
  if (loading_count_ == 0 && !w.isLoading()) {
    reset();
  } else if (progress_ >= kInitialProgressValue) {
    incrementProgress(0.5);  // another step of the running load (a redirect hop)
  }
  return ret;
}

void WebViewProgress::webViewDidStartLoad(ui::WebView& w) {
  if (webViewProxyDelegate) webViewProxyDelegate->webViewDidStartLoad(w);
  ++loading_count_;
  max_load_count_ = std::max(max_load_count_, loading_count_);
  startProgress();
}

void WebViewProgress::webViewDidFinishLoad(ui::WebView& w) {
  if (webViewProxyDelegate) webViewProxyDelegate->webViewDidFinishLoad(w);
  loading_count_ = std::max(0, loading_count_ - 1);
  // Set before the increment so that the higher mark applies: at 0.1 with one of two loads still
  // running, the estimate goes to 0.5.
  interactive_ = true;  // the document has been read
  incrementProgress(remainingShare());
  if (loading_count_ == 0 && !w.isLoading()) completeProgress();
}

void WebViewProgress::webViewDidFailLoadWithError(ui::WebView& w, int code, const std::string& message) {
  if (webViewProxyDelegate) webViewProxyDelegate->webViewDidFailLoadWithError(w, code, message);
  loading_count_ = std::max(0, loading_count_ - 1);
  incrementProgress(remainingShare());
}

}  // namespace platform
