// Pull-to-refresh and load-more for one scroll view in a single control.
// The header sits above the content: pulling past it stretches a drop, and
// when the drop tears a refresh starts (the header stays open with a
// spinner) until the owner ends it, optionally with a short text or a
// picture. The footer sits below the content and reads "加载更多": pulling
// past it or tapping it loads more until the owner ends the load or says
// there is no more ("没有更多内容"). The control watches the scroll view's
// offset and content size itself.
//
// Types: 0 refresh and load-more, 1 refresh only, 2 load-more only, 3 neither.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/run_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/view.h"

class SlimeView;
class WaterRefreshLoadMoreView;

// Every operation is optional.
class WaterRefreshDelegate {
 public:
  virtual ~WaterRefreshDelegate() = default;
  virtual void slimeRefreshStartRefresh(WaterRefreshLoadMoreView& /*view*/) {}
  virtual void slimeRefreshEndRefresh(WaterRefreshLoadMoreView& /*view*/) {}
};

class WaterLoadMoreDelegate {
 public:
  virtual ~WaterLoadMoreDelegate() = default;
  virtual void loadMoreViewStartLoad(WaterRefreshLoadMoreView& /*view*/) {}
  virtual void loadMoreViewEndLoad(WaterRefreshLoadMoreView& /*view*/) {}
};

class WaterRefreshLoadMoreView : public platform::ui::View {
 public:
  static constexpr double kDefaultHeightPoints = 40;
  static constexpr double kFooterHeightPoints = 40;
  static constexpr int kFooterSpinnerTag = 200;
  static constexpr const char* kLoadMoreText = "加载更多";
  static constexpr const char* kNoMoreContentText = "没有更多内容";

  // Header height H (the pull threshold).
  explicit WaterRefreshLoadMoreView(double height = kDefaultHeightPoints);
  ~WaterRefreshLoadMoreView() override;
  static std::shared_ptr<WaterRefreshLoadMoreView> initWithWithType(int32_t type);
  static std::shared_ptr<WaterRefreshLoadMoreView> initWithFrame(platform::ui::Rect frame);
  static std::shared_ptr<WaterRefreshLoadMoreView> initWithHeight(double height);

  platform::ui::ScrollView* scrollView() const;
  void setScrollView(platform::ui::ScrollView* scrollView);
  int32_t type() const { return type_; }
  void setType(int32_t type);
  void setRefreshDelegate(WaterRefreshDelegate* d) { refreshDelegate_ = d; }
  void setLoadMoreDelegate(WaterLoadMoreDelegate* d) { loadMoreDelegate_ = d; }
  double upInset() const { return upInset_; }
  void setUpInset(double inset);
  bool slimeMissWhenGoingBack() const { return slimeMissWhenGoingBack_; }
  void setSlimeMissWhenGoingBack(bool on);
  void setWaterRefreshColor(platform::ui::Color c);
  void setLoadMoreIndicatorWord(std::optional<std::string> word) { loadMoreIndicatorWord_ = std::move(word); }
  // Stops watching the scroll view and leaves it.
  void deallocWithCloseConnect();

  // Refresh.
  void startRefreshWithExpansion();
  void startRefreshWithExpansionWithoutDelegate();
  void startRefresh();
  void endRefreshWithRemindsWordsRemindImage(std::optional<std::string> text, platform::ui::ImagePtr picture);
  bool isRefreshing() const { return isRefreshing_; }

  // Load-more.
  void startLoadingMoreExpansion();
  void startLoadingMoreExpansionWithOutDelegate();
  void scrollViewDataSourceDidStartLoadingMore(platform::ui::ScrollView* scrollView);
  void scrollViewDataSourceDidStartLoadingMoreWithOutDelegate(platform::ui::ScrollView* scrollView);
  void endLoadingMoreWithRemind(std::optional<std::string> text);
  void scrollViewDataSourceDidFinishLoadingMore(platform::ui::ScrollView* scrollView);
  void banFunctionOfStartLoadMoreRemind(bool ban, std::optional<std::string> text);
  bool isLoadingMore() const { return isLoadingMore_; }
  int32_t footerState() const { return footerState_; }
  bool closeLoadMore() const { return closeLoadMore_; }
  bool isHasMoreContent() const { return isHasMoreContent_; }

  // The parts, for owners and tests.
  platform::ui::ImageView& refleshView() { return *refleshView_; }
  SlimeView& slime() { return *slime_; }
  platform::ui::ActivityIndicatorView& activityIndicatorView() { return *activityIndicatorView_; }
  platform::ui::Label& refreshRemind() { return *refreshRemind_; }
  platform::ui::ImageView& refreshRemindPicView() { return *refreshRemindPicView_; }
  platform::ui::View* loadMoreView() const { return loadMoreView_.get(); }
  platform::ui::Label& loadMoreRemind() { return *loadMoreRemind_; }
  platform::ui::ActivityIndicatorView& loadMoreActivityView() { return *loadMoreActivityView_; }
  platform::ui::TapGestureRecognizer& gesture() { return *gesture_; }
  double dragingHeight() const { return dragingHeight_; }

  // Places the view, the distance and the label as one group centred in the
  // width (without a view the label alone).
  static void alignmentWithViewLableDistanceTotalWidth(platform::ui::View* view, platform::ui::View& label,
                                                       double distance, double totalWidth);
  // How far the content is pulled beyond its end.
  static double offsetFromBottom(const platform::ui::ScrollView& scrollView);

  void setFrame(platform::ui::Rect frame) override;
  void layoutSubviews() override;

 protected:
  void willMoveToSuperview(platform::ui::View* newSuperview) override;
  void didMoveToSuperview() override;

 private:
  platform::ui::ScrollView* liveScrollView() const;
  void startObserving();
  void stopObserving();
  void observe(platform::ui::ScrollChange change);
  void scrollViewDidScroll();
  void scrollViewDidEndDraging();
  void scaleRefreshIcon(double stretch);
  void pullApart();
  void setIsRefreshing(bool refreshing);
  void spinnerAnimationDidStop();
  void removeSpinnerAnimations();
  void restore();
  void showRemindWordAndClear();
  void collapse();
  void configRefreshPicViewPositionWithWord(const std::optional<std::string>& word);
  void addLoadMoreView();
  void configLoadMoreHide();
  void relayoutLoadMoreViewAndInset();
  void loadMoreActionByClick();
  void safeStartLoadingMore();
  void safeStopLoadingMore();
  void configIndicatorPositionWithWord(const std::optional<std::string>& word);
  void showLoadMoreRemind(const std::string& text);
  void showNoContentRemind();
  void backToLoadMoreRemind();
  void setInsetBottomAnimateToZeroAndCallDelegate(bool callDelegate);
  void backStateOfScrollView();
  void setTopInset(double top);
  void setBottomInset(double bottom);
  void later(double seconds, std::function<void()> step);

  std::shared_ptr<platform::ui::ImageView> refleshView_;
  std::shared_ptr<SlimeView> slime_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicatorView_;
  double oldLength_ = 0;
  bool unmissSlime_ = false;
  double dragingHeight_;
  bool isRefreshing_ = false;
  bool isLoadingMore_ = false;
  bool closeLoadMore_ = false;
  bool endAnimation_ = true;
  bool endRefreshWithRemind_ = false;
  bool broken_ = false;
  bool slimeMissWhenGoingBack_ = false;
  bool lastDragScroll_ = false;
  bool isHasMoreContent_ = true;
  platform::ui::ScrollView* scrollView_ = nullptr;  // not owned
  std::weak_ptr<platform::ui::View> scrollViewAlive_;
  int32_t type_ = 0;
  std::shared_ptr<platform::ui::View> loadMoreView_;
  std::shared_ptr<platform::ui::ImageView> refreshRemindPicView_;
  std::shared_ptr<platform::ui::Label> refreshRemind_;
  std::shared_ptr<platform::ui::Label> loadMoreRemind_;
  std::optional<std::string> loadMoreIndicatorWord_;
  WaterRefreshDelegate* refreshDelegate_ = nullptr;    // not owned
  WaterLoadMoreDelegate* loadMoreDelegate_ = nullptr;  // not owned
  int32_t footerState_ = 0;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadMoreActivityView_;
  double upInset_ = 0;
  std::optional<std::string> refreshRemindWord_;
  std::optional<std::string> loadMoreRemindWord_;
  std::shared_ptr<platform::ui::TapGestureRecognizer> gesture_;

  int observer_ = 0;  // 0: not observing
  bool moving_ = false;
  bool stoppingLoad_ = false;
  platform::Cancelable delayedCollapse_;
};
