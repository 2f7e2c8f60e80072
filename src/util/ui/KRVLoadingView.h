// The IM's one modal progress indicator: a dark rounded square in the middle
// of the key window with a spinner or a tick, a centre message and a sub
// message. While shown it can block every touch of the application: it
// holds at most one block (a second show takes no other), and its hide
// gives back only the block it took. It moves up while the keyboard is on
// screen.
#pragma once

#include <memory>
#include <string>

#include "platform/run_loop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/view.h"

class KRVLoadingView;

class KRVLoadingDelegate {
 public:
  virtual ~KRVLoadingDelegate() = default;
  virtual void hideComplete(KRVLoadingView&) {}
};

class KRVLoadingView : public platform::ui::View {
 public:
  static constexpr double kSidePoints = 100;
  static constexpr double kKeyboardTopPoints = 120;
  static constexpr double kHideDelaySeconds = 1.5;

  // The single indicator, made on the first call.
  static KRVLoadingView& currentIndicator();
  // The frame at creation: 100 x 100 centred on the main screen.
  static platform::ui::Rect centredFrame();

  KRVLoadingView();
  ~KRVLoadingView() override;

  void show();
  void persist();
  void hideWithDuration(double seconds);
  // Hides the indicator once the time has passed, unless it is shown again
  // (or hidden) before: the next show is not cut short by this one's hide.
  void hideAfter(double seconds);
  void hideAfterDelay() { hideAfter(kHideDelaySeconds); }
  // Hides the indicator at once (what the delayed hide runs).
  void hide() { hiddenForcibly(true); }
  // A forced hide also drops the delayed hide still to come.
  void hiddenForcibly(bool force);
  // An empty text clears the message.
  void setCenterMessage(const std::string& text);
  void setSubMessage(const std::string& text);
  void showSpinner();
  void showTickView();
  void displayActivity(const std::string& text);
  void displayCompleted(const std::string& text);
  void resetPosition(const std::string& notificationName);

  std::shared_ptr<platform::ui::Label> centerMsg() const { return center_msg_; }
  void setCenterMsg(std::shared_ptr<platform::ui::Label> l) { center_msg_ = std::move(l); }
  std::shared_ptr<platform::ui::Label> subMsg() const { return sub_msg_; }
  void setSubMsg(std::shared_ptr<platform::ui::Label> l) { sub_msg_ = std::move(l); }
  platform::ui::ActivityIndicatorView* spinner() const { return spinner_.get(); }
  platform::ui::ImageView* tickView() const { return tick_view_.get(); }

  bool ignoreEvent = true;
  bool ignoreKeyboardEvent = false;
  KRVLoadingDelegate* delegate = nullptr;  // not owned

  // True while shown: in the key window with alpha above 0.
  bool isShowing() const;

 private:
  void cancelPendingHide();
  std::shared_ptr<platform::ui::Label> makeLabel(platform::ui::Rect frame, bool opaque) const;
  std::shared_ptr<platform::ui::Label> center_msg_;
  // The centre label a cleared message let go of: it stays in the view with
  // its last text until a new message's label takes its place.
  std::weak_ptr<platform::ui::Label> released_center_msg_;
  std::shared_ptr<platform::ui::Label> sub_msg_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<platform::ui::ImageView> tick_view_;
  platform::Cancelable pending_hide_;
  bool holds_touches_ = false;  // the application's touches blocked by a show
};
