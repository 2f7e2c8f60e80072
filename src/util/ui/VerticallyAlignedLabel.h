// A label that puts its text at the top, the middle or the bottom of its
// area (the platform's label always centres it), and the page title of a
// web view.
#pragma once

#include <string>

#include "platform/ui/label.h"
#include "platform/ui/web_view.h"

class VerticallyAlignedLabel : public platform::ui::Label {
 public:
  enum : int { kTop = 0, kMiddle = 1, kBottom = 2 };

  VerticallyAlignedLabel() = default;
  explicit VerticallyAlignedLabel(platform::ui::Rect frame) : Label(frame) {}
  static std::shared_ptr<VerticallyAlignedLabel> initWithFrame(platform::ui::Rect frame) {
    return std::make_shared<VerticallyAlignedLabel>(frame);
  }

  int verticalAlignment() const { return vertical_alignment_; }
  // Any value other than top and bottom counts as middle.
  void setVerticalAlignment(int alignment);

  platform::ui::Rect textRectForBoundsLimitedToNumberOfLines(platform::ui::Rect bounds, int lines) const override;
  void drawTextInRect(platform::ui::Rect rect) override;

 private:
  int vertical_alignment_ = kTop;
};

// The title of the page loaded in a web view ("document.title").
struct UIWebViewWithPageTitle {
  static std::string pageTitle(platform::ui::WebView& webView) {
    return webView.stringByEvaluatingJavaScriptFromString("document.title");
  }
};
