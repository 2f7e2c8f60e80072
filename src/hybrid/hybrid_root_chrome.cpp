// The page host's bar buttons, title, progress bar and offline view.
#include "hybrid/hybrid_root_view_controller.h"

#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/web_view.h"
#include "shell/hud.h"
#include "shell/qz_view_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;
const Color kBarDoneColor = Color::rgb255(0x02, 0xbd, 0x08);
const Color kGreyColor = Color::rgb255(0xac, 0xad, 0xad);
// Added to the delay before a finished progress bar is removed.
constexpr double kFadeSeconds = 0.27;

std::shared_ptr<platform::ui::Label> titleLabel(const std::string& text, Rect frame, platform::ui::Font font) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->text = text;
  l->font = font;
  l->textColor = Color::white();
  l->backgroundColor = Color::clear();
  l->textAlignment = platform::ui::TextAlignment::Center;
  return l;
}
}  // namespace

void HybridRootViewController::makeBarButtons() {
  using platform::ui::Button;
  // The buttons belong to the page, so their actions hold it weakly; a strong pointer would form a
  // cycle and keep the page alive. Once the page is gone, self() gives null and a tap does
  // nothing.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  auto self = [weak]() -> HybridRootViewController* {
    auto p = weak.lock();
    return p ? static_cast<HybridRootViewController*>(p.get()) : nullptr;
  };
  auto image = platform::ui::Image::pictureNamed("nav_icon_back");
  // Without the picture the button still gets a size of 22 by 22, so it can be tapped.
  back_button_ = std::make_shared<Button>(platform::ui::ButtonType::Custom,
                                          Rect(0, 0, image ? image->size().width : 22, image ? image->size().height : 22));
  back_button_->setImage(image);
  back_button_->accessibilityLabel = "返回";
  back_button_->addTarget([self](platform::ui::Control&) { if (auto* p = self()) p->backAction(); },
                          platform::ui::kTouchUpInside);
  navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withCustomView(back_button_));
  close_button_ = std::make_shared<Button>(platform::ui::ButtonType::Custom,
                                           Rect(view()->bounds().width() - 80, 2, 40, 40));
  close_button_->setTitle("关闭");
  close_button_->setTitleColor(kGreyColor, platform::ui::kStateHighlighted);
  close_button_->addTarget([self](platform::ui::Control&) { if (auto* p = self()) p->goHome(); },
                           platform::ui::kTouchUpInside);
  navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withCustomView(close_button_));
}

// Moves only within the web view's history; unlike backAction it does not leave the page when
// there is nothing to go back to.
void HybridRootViewController::goBack() {
  if (webView && webView->canGoBack()) webView->goBack();
}

// Steps back through the web history first and pops the page only when that history is used up.
void HybridRootViewController::backAction() {
  if (webView && webView->canGoBack()) {
    webView->goBack();
  } else if (auto* nav = navigationController()) {
    nav->popViewControllerAnimated(true);
  }
}

void HybridRootViewController::goHome() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// A "title" in the page's query wins over the document's own title. Without one, the web view must
// exist, because both lines are read from the loaded document by script.
void HybridRootViewController::updateTitle() {
  const std::string fixed = queryText("title");
  if (!fixed.empty()) {
    navigationItem().titleView = nullptr;
    setTitle(fixed);
    return;
  }
  const std::string title = webView->stringByEvaluatingJavaScriptFromString("document.title");
  // The second line's element is optional: a page without it is no script
  // error.
  const std::string second = webView->stringByEvaluatingJavaScriptFromString(
      "(function () { var e = document.getElementById(\"secondtitle\"); return e ? e.innerHTML : \"\"; })()");
  if (second.empty()) {
    // A two-line view left by an earlier document would hide the plain title, so it is taken away
    // first.
    navigationItem().titleView = nullptr;
    setTitle(title);
    return;
  }
  // The two lines take 25 and 15 of the 44 points of height. The plain title is set as well, so
  // the controller has one even though the box is what shows.
  auto box = std::make_shared<platform::ui::View>(Rect(0, 0, 200, 44));
  box->clipsToBounds = false;
  box->backgroundColor = Color::clear();
  box->addSubview(titleLabel(title, Rect(0, 0, 200, 25), platform::ui::Font::boldSystemFont(17)));
  box->addSubview(titleLabel(second, Rect(0, 25, 200, 15), platform::ui::Font::systemFont(12)));
  navigationItem().titleView = box;
  setTitle(title);
}

void HybridRootViewController::startProgressBar() {
  if (!progress_bar_) {
    // The bar reaches 4 points past both edges, so its ends stay out of sight: a view 320 wide
    // gets a bar of 328 starting at -4.
    progress_bar_ = std::make_shared<platform::ui::ProgressView>(Rect(-4, -4.5, view()->bounds().width() + 8, 4));
    progress_bar_->progressTintColor = kBarDoneColor;
    progress_bar_->trackTintColor = kGreyColor;
    progress_bar_->backgroundColor = Color::clear();
  }
  // A bar left from an earlier load is used again, so its progress and alpha are put back to the
  // start.
  progress_bar_->setProgress(0);
  progress_bar_->alpha = 1;
  view()->addSubview(progress_bar_);  // back on top
}

// Below 0.01 counts as the start of a load and above 0.99 as its end; those two also switch the
// network indicator. Each value, these included, reaches the bar through the delayed update at the
// end.
void HybridRootViewController::webViewProgressUpdateProgress(double progress) {
  auto& app = platform::ui::Application::shared();
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  if (progress < 0.01) {
    app.networkActivityIndicatorVisible = true;
    if (progress_bar_) progress_bar_->setProgress(0);
  } else if (progress > 0.99) {
    app.networkActivityIndicatorVisible = false;
    // The further the bar still has to go, the longer it stays: at progress 1.0 with the bar at
    // 0.4 it is removed after 0.6 + 0.27 seconds, about 870 ms.
    const double delay = progress_bar_ ? std::max(0.0, progress - progress_bar_->progress()) : 0;
    platform::RunLoop::main().performAfterDelay(
        std::chrono::milliseconds(static_cast<long>((delay + kFadeSeconds) * 1000)), [weak] {
          auto page = weak.lock();
          if (!page) return;
          auto* self = static_cast<HybridRootViewController*>(page.get());
          if (self->progress_bar_) self->progress_bar_->removeFromSuperview();
          self->progress_bar_.reset();
        });
  }
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(800), [weak, progress] {
    auto page = weak.lock();
    if (!page) return;
    auto* self = static_cast<HybridRootViewController*>(page.get());
    // The bar may have been removed during the 800 ms, as happens when it was nearly full at the
    // end of the load, so it is looked up again here.
    if (self->progress_bar_) self->progress_bar_->setProgress(progress);
  });
}

// Made on first use and then kept, so later calls return the same view, whether it is on screen or
// not.
std::shared_ptr<shell::EmptyDefaultView> HybridRootViewController::emptyView() {
  if (!empty_view_) {
    empty_view_ = std::make_shared<shell::EmptyDefaultView>(view()->bounds());
    empty_view_->backgroundColor = Color::white();
    std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
    // The page owns this view and the view owns the block, so the block holds the page weakly to
    // avoid a cycle.
    empty_view_->tapBlock = [weak] {
      auto page = weak.lock();
      if (!page) return;
      auto* self = static_cast<HybridRootViewController*>(page.get());
      self->empty_view_->removeFromSuperview();
      // A tap repeats the last request. If the network is still down, this block does not put the
      // offline view back itself.
      if (self->last_request_ && self->webView) self->webView->loadRequest(*self->last_request_);
    };
  }
  return empty_view_;
}

// Shows or hides the offline view to match the network state; it does not load the web page again,
// which is left to the tap.
void HybridRootViewController::reloadEmptyView() {
  auto empty = emptyView();
  if (shell::isInternetReachable()) {
    if (empty->superview()) empty->removeFromSuperview();
    return;
  }
  empty->lblDescription().text = "请检查网络!";
  // The check for a superview keeps repeated calls from adding the view a second time.
  if (!empty->superview()) view()->addSubview(empty);
}
