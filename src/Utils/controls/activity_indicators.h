// The portal's small busy indicators: the full-screen waiting overlay with
// a cancel tap, the star that wipes empty, the turning picture, the button
// that turns into a spinner while it loads and the loop of a progress value.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/view.h"

class QZWaitingViewDelegate {
 public:
  virtual ~QZWaitingViewDelegate() = default;
  virtual void cancleActive() {}
};

// Covers the screen and takes every touch; the cancel area tells the delegate.
class QZWaitingView : public platform::ui::View {
 public:
  QZWaitingView();
  void start();
  // The spinner stops but stays in sight.
  void stop();
  void cancelActive();

  QZWaitingViewDelegate* delegate = nullptr;  // not retained
  platform::ui::ActivityIndicatorView& indicator() { return *indicator_; }
  platform::ui::Button& cancelButton() { return *cancel_; }

 private:
  std::shared_ptr<platform::ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<platform::ui::Button> cancel_;
};

// A black star wiped away from the bottom up every 1.5 s, over a white one,
// for as long as the indicator is three superviews deep in a view tree.
class WHIndicatorView : public platform::ui::View {
 public:
  static constexpr double kWipeSeconds = 1.5;
  WHIndicatorView();
  void startAnimating();
  int passes() const { return passes_; }

  std::shared_ptr<platform::ui::ImageView> blackStar;
  std::shared_ptr<platform::ui::ImageView> whiteStar;
  std::shared_ptr<platform::ui::View> whiteStarView;

 private:
  int passes_ = 0;
};

// The picture "loading" turning once a second (style 0; other styles show nothing).
class CYActivityIndicatorView : public platform::ui::View {
 public:
  explicit CYActivityIndicatorView(int style);
  void startAnimating();
  void stopAnimating();
  int style() const { return style_; }
  bool isAnimating() const { return isAnimating_; }
  platform::ui::ImageView* loadingImageView() const { return loadingImageView_.get(); }
  static constexpr double kTurnSeconds = 1.0;
  static constexpr const char* kTurnAnimationKey = "keyFrameAnimation";
  // How many turning animations the picture's layer carries (0 or 1).
  int rotations() const;
  std::string consoleDescription() const override;

 private:
  int style_;
  bool isAnimating_ = false;
  std::shared_ptr<platform::ui::ImageView> loadingImageView_;
};

// While loading: only the spinner shows and the button takes no touches.
class IndicatorButton : public platform::ui::Button {
 public:
  IndicatorButton();
  explicit IndicatorButton(platform::ui::Rect frame);
  static std::shared_ptr<IndicatorButton> creatButton();

  bool isLoading() const { return isLoading_; }
  void setIsLoading(bool loading);
  platform::ui::ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  void setActivityIndicatorViewStyle(platform::ui::ActivityIndicatorViewStyle style);
  platform::ui::ActivityIndicatorView& loadingActivity() { return *loadingActivity_; }

  void layoutSubviews() override;

 private:
  void build();
  void updateLoadingState();
  bool isLoading_ = false;
  platform::ui::ActivityIndicatorViewStyle style_ = platform::ui::ActivityIndicatorViewStyle::White;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadingActivity_;
};

// A progress ring of the portal's blue drawn from 3 o'clock clockwise, with
// a 0.05-radian stub at 0.
class SDLoopProgressView : public platform::ui::ProgressRing {
 public:
  SDLoopProgressView();
  explicit SDLoopProgressView(platform::ui::Rect frame);
  void setProgress(double p);
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
};
