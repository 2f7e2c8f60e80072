// Small controls: the switch, the activity indicator and the page control.
#pragma once

#include "platform/ui/control.h"

namespace platform::ui {

class Switch : public Control {
 public:
  static constexpr double kWidthPoints = 51;
  static constexpr double kHeightPoints = 31;
  Switch();
  explicit Switch(Rect frame);

  bool isOn() const { return on_; }
  // From code: no event.
  void setOn(bool on, bool animated = false);
  // A tap flips the switch and sends value-changed.
  void touchUp(bool inside) override;
  Color onTintColor = Color::rgb255(76, 217, 100);

 private:
  bool on_ = false;
};

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
  ActivityIndicatorViewStyle style() const { return style_; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped = true;
  Color color = Color::white();

 private:
  ActivityIndicatorViewStyle style_;
  bool animating_ = false;
};

class PageControl : public Control {
 public:
  PageControl();
  explicit PageControl(Rect frame);
  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  // Also shows the page at once.
  void setCurrentPage(int page);
  // The page whose dot is drawn filled. While the display is deferred, a
  // tap moves the current page but the dots stay until they are told.
  int displayedPage() const { return displayed_; }
  bool defersCurrentPageDisplay = false;
  void updateCurrentPageDisplay() { displayed_ = current_; }
  bool hidesForSinglePage = false;
  Color pageIndicatorTintColor = Color::white(0.5);
  Color currentPageIndicatorTintColor = Color::white();
  // A tap on the right half goes one page on, on the left half one back.
  void tapSide(bool right);

 private:
  int pages_ = 0;
  int current_ = 0;
  int displayed_ = 0;
};

}  // namespace platform::ui
