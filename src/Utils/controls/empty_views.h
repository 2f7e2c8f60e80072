// What stands in for a list that has nothing to show: the default empty
// view (logo, a short description, a tap action), a plain placeholder, and
// a loading picture that turns until told to stop.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class EmptyDefaultView : public platform::ui::View {
 public:
  explicit EmptyDefaultView(platform::ui::Rect frame);
  // The tap handler: runs the block when one is set.
  void tap();

  std::shared_ptr<platform::ui::ImageView> ivLogo;
  std::shared_ptr<platform::ui::Label> lblDescription;
  std::function<void()> tapBlock;
};

class EmptyView : public platform::ui::View {
 public:
  explicit EmptyView(platform::ui::Rect frame);
};

// Turns its picture 80 degrees every 0.3 s (the first step turns to 0).
class ListLoadingView : public platform::ui::View {
 public:
  static constexpr double kStepSeconds = 0.3;
  static constexpr double kStepDegrees = 80;

  // Built and turning.
  static std::shared_ptr<ListLoadingView> initWithFrame(platform::ui::Rect frame);
  // Built, not yet turning.
  explicit ListLoadingView(platform::ui::Rect frame);
  ~ListLoadingView() override;
  // The step under way completes; no further one starts.
  void stopRotating();
  void startLoading();

  std::shared_ptr<platform::ui::ImageView> imageView;
  double angle = 0;
  bool bNeedStop = false;
  std::string consoleDescription() const override;
};
