// A progress tracker for a web view: it sits in the web view's delegate
// chain, passes every event on to the delegate behind it and estimates from
// those events how far the page's load has come, from 0 to 1. A navigation
// that begins while nothing loads starts again from 0; a started load is at
// the initial tenth; each further step of the same load (a redirect hop, a
// load that ends while another still runs) moves it part of the way left to
// the interactive mark (a half, or nine tenths once the document can be
// read); a load that ends with the document complete is at 1. A failed load
// is not completed: the page decides how its bar goes. Estimates only grow
// within a load, and each change is reported once.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/web_view.h"

namespace platform {

class WebViewProgress : public ui::WebViewDelegate {
 public:
  static constexpr double kInitialProgressValue = 0.1;
  static constexpr double kInteractiveProgressValue = 0.5;
  static constexpr double kFinalProgressValue = 0.9;

  // Takes the web view's current delegate as the one behind it and becomes
  // the web view's delegate; the destructor puts that delegate back.
  explicit WebViewProgress(ui::WebView& webView);
  ~WebViewProgress() override;
  WebViewProgress(const WebViewProgress&) = delete;
  WebViewProgress& operator=(const WebViewProgress&) = delete;

  ui::WebViewDelegate* webViewProxyDelegate = nullptr;  // not owned
  // Receives every new estimate.
  std::function<void(double progress)> progressBlock;

  double progress() const { return progress_; }
  void reset();

  bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& w, const std::string& url,
                                                       ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(ui::WebView& w) override;
  void webViewDidFinishLoad(ui::WebView& w) override;
  void webViewDidFailLoadWithError(ui::WebView& w, int code, const std::string& message) override;

 private:
  void setProgress(double progress);
  void startProgress();
  // Moves the estimate this share of the way left to the current mark.
  void incrementProgress(double share);
  double remainingShare() const;
  void completeProgress();

  ui::WebView* web_view_;
  double progress_ = 0;
  int loading_count_ = 0;
  int max_load_count_ = 0;
  bool interactive_ = false;
};

}  // namespace platform
