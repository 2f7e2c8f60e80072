// The progress HUD: a rounded dark panel in the middle of a view with an
// indicator (a spinner, a progress ring, the owner's own view, or none)
// above a label and a details label, over the whole view so that nothing
// below it is touched. Shown and hidden with a fade; a hide may be delayed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ProgressHUD;

enum class ProgressHUDMode { Indeterminate, Determinate, CustomView, Text };

class ProgressHUDDelegate {
 public:
  virtual ~ProgressHUDDelegate() = default;
  virtual void hudWasHidden(ProgressHUD& /*hud*/) {}
};

class ProgressHUD : public View {
 public:
  static constexpr double kFadeSeconds = 0.3;

  // Covers the host's bounds; not yet added.
  explicit ProgressHUD(const View& host);
  ~ProgressHUD() override;

  // A new HUD added to the view and shown.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& view, bool animated);
  // The same with the text as its label.
  static std::shared_ptr<ProgressHUD> showHUDAddedToAnimatedContent(View& view, bool animated,
                                                                    const std::string& text);
  // The frontmost HUD among the view's subviews, or nothing.
  static std::shared_ptr<ProgressHUD> HUDForView(const View& view);
  // Hides the frontmost HUD of the view; false when it has none.
  static bool hideHUDForView(View& view, bool animated);

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode m);
  std::string labelText;
  std::string detailsLabelText;
  // Shown as the indicator in the custom-view mode.
  std::shared_ptr<View> customView;
  // Darkens everything around the panel.
  bool dimBackground = false;
  // The panel is never smaller than this (points; zero: as its content needs).
  Size minSize;
  // Leaves the view once hidden.
  bool removeFromSuperViewOnHide = true;
  ProgressHUDDelegate* delegate = nullptr;  // not owned

  double progress() const;
  void setProgress(double p);

  void show(bool animated);
  // Fades out (when animated) and then tells the delegate.
  void hide(bool animated);
  // The hide happens after the delay, unless the HUD left its view before.
  void hideAfterDelay(bool animated, double seconds);
  // Shown and not yet hidden.
  bool isShown() const { return shown_; }

  View& bezel() { return *bezel_; }
  Label& label() { return *label_; }
  Label& detailsLabel() { return *details_; }

  void layoutSubviews() override;
  // "HUD: text / details (working...)"; "HUD: [####------] 40% text".
  std::string consoleDescription() const override;

 protected:
  void didMoveToSuperview() override;

 private:
  void finishHide();
  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  bool shown_ = false;
  std::shared_ptr<View> bezel_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<ProgressRing> ring_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Label> details_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ui
