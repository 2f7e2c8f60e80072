// Class-level helpers the portal shows busy states and short warnings with:
// the bezel activity overlay (the star indicator in a dark box over a
// view), the progress HUD in its spinner, determinate, custom-view and
// text-only modes, and the two-second warning.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/view.h"

class WHIndicatorView;

// The bezel activity overlay: a view over the whole of another view with a
// dark rounded box holding the star indicator and an optional text. One at
// a time in the process.
class BezelActivityView : public platform::ui::View {
 public:
  static std::shared_ptr<BezelActivityView> activityViewForView(platform::ui::View& view, const std::string& text);
  static BezelActivityView* currentActivityView();
  static void removeViewAnimated(bool animated);

  explicit BezelActivityView(platform::ui::View& host);
  ~BezelActivityView() override;
  platform::ui::View& borderView() { return *border_; }
  platform::ui::Label& activityLabel() { return *label_; }
  WHIndicatorView& activityIndicator() { return *indicator_; }
  std::string consoleDescription() const override;

 private:
  std::shared_ptr<platform::ui::View> border_;
  std::shared_ptr<platform::ui::Label> label_;
  std::shared_ptr<WHIndicatorView> indicator_;
};

class ActivityHUDHelper {
 public:
  static void setBackgroundDim(bool dim);
  static bool isBezelActivityViewLoading();
  static void displayBezelActivityViewIn(platform::ui::View& view);
  static void displayBezelActivityViewInWithText(platform::ui::View& view, const std::string& text);
  static void removeBezelActivityView(bool animated);
  static void changeBezelActivityViewBg();

  static void displayMBHUDActivityViewIn(platform::ui::View& view);
  static void displayMBHUDActivityViewInWithText(platform::ui::View& view, const std::string& text);
  static void displayMBHUDActivityViewInWithTextDescription(platform::ui::View& view, const std::string& text,
                                                            const std::string& details);
  static void removeMBHUDActivityViewIn(platform::ui::View& view);
  static void displayMBHUDActivityViewInWithTextDescriptionCustomViewRemoveAfterDelay(
      platform::ui::View& view, const std::string& text, const std::string& details,
      std::shared_ptr<platform::ui::View> customView, int seconds);
  // The hiding is scheduled on the main queue; the block runs after it.
  static void displayMBHUDActivityViewInWithTextDescriptionCustomViewRemoveAfterDelayAfterAction(
      platform::ui::View& view, const std::string& text, const std::string& details,
      std::shared_ptr<platform::ui::View> customView, int seconds, std::function<void()> afterAction);
  static void displayMBHUDDeterminateActivityViewInWithTextDescription(platform::ui::View& view,
                                                                       const std::string& text,
                                                                       const std::string& details);
  // At exactly 1.0 the HUD is removed; a view without a HUD is left alone.
  static void MBHUDActivityViewInViewSetProgress(platform::ui::View& view, float progress);
};

class MBHUDHelper {
 public:
  static constexpr double kWarningSeconds = 2.0;
  static void showWarningWithText(const std::string& text);
  // A text-only HUD on the application's window, hidden after two seconds.
  static void showWarningWithTextDelegate(const std::string& text, platform::ui::ProgressHUDDelegate* delegate);
};
