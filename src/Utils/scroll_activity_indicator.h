// A pull indicator on one edge of a scroll view (above the content to
// refresh, below it to load more, or at its left or right): a status line,
// an arrow that turns once the pull passes 60 points, a spinner while it is
// active and, on the top edge, the time of the last update. Let go beyond
// the threshold and it becomes active: it keeps the content 60 points away
// from its edge and tells its delegate; the owner sets it idle again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"

class ScrollActivityIndicator;

class ScrollActivityIndicatorDelegate {
 public:
  virtual ~ScrollActivityIndicatorDelegate() = default;
  virtual void scrollActivityIndicatorPullAlignment(ScrollActivityIndicator& /*indicator*/, int32_t /*edge*/) {}
};

class ScrollActivityIndicator : public platform::ui::View {
 public:
  enum PullState : int32_t { kArmed = 0, kIdle = 1, kActive = 2 };
  enum PullAlignment : int32_t { kTop = 1, kBottom = 2, kLeft = 3, kRight = 4 };
  static constexpr double kThresholdPoints = 60;
  static constexpr double kArrowTurnSeconds = 0.18;
  static constexpr double kInsetSeconds = 0.3;

  explicit ScrollActivityIndicator(platform::ui::Rect frame = {});
  ~ScrollActivityIndicator() override;
  static std::shared_ptr<ScrollActivityIndicator> indicatorWithPullAlignment(int32_t edge);

  // Attaches to the scroll view (nothing: detaches); the indicator becomes
  // one of its subviews and follows its offset and size.
  void setScrollView(const std::shared_ptr<platform::ui::ScrollView>& scrollView);
  std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scroll_view_.lock(); }
  void setPullAlgnment(int32_t edge);
  int32_t pullAlgnment() const { return pull_alignment_; }
  void setPullState(int32_t state);
  int32_t pullState() const { return pull_state_; }
  bool isPullIndicatorActive() const { return pull_state_ == kActive; }
  void setIsPullIndicatorActive(bool active) { setPullState(active ? kActive : kIdle); }
  void setLoadingWithoutNotify();
  void setBackgroundColorTextColorArrowImage(std::optional<platform::ui::Color> background,
                                             std::optional<platform::ui::Color> text,
                                             platform::ui::ImagePtr arrow);
  // Milliseconds since 1970, or nothing.
  void setLastUpdateDate(std::optional<int64_t> millis) { last_update_ = millis; }
  std::optional<int64_t> lastUpdateDate() const { return last_update_; }
  void refreshLastUpdatedDate();

  void resetViewsLayout();
  std::string pullStatusText(int32_t state) const;
  double ArrowTransform(int32_t state) const;  // the arrow's turn in radians
  platform::ui::EdgeInsets pullScrollContentEdgeInsets(int32_t state) const;
  void scrollViewDidScroll();

  ScrollActivityIndicatorDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::ImageView> arrowImage;
  std::shared_ptr<platform::ui::Label> statusLabel;
  std::shared_ptr<platform::ui::Label> lastUpdatedLabel;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activityView;

 private:
  void detach();
  void turnArrow(int32_t state, bool animated);
  void animateInsets(int32_t state);

  int32_t pull_state_ = kIdle;
  int32_t pull_alignment_ = 0;
  // Not owned: the scroll view holds the indicator as its subview.
  std::weak_ptr<platform::ui::ScrollView> scroll_view_;
  int observer_ = 0;
  std::optional<int64_t> last_update_;
};
