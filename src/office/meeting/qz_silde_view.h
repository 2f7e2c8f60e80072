// The check-out slider: a knob that rests at the right of its track and is
// dragged to the left stop to check out; let go anywhere short of the stop,
// it slides back. The hint on the track fades while the knob moves.
#pragma once

#include <memory>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class QZSildeView;

class QZSildeViewDelegate {
 public:
  virtual ~QZSildeViewDelegate() = default;
  virtual void QZSildeViewslideToEnd(QZSildeView& /*slider*/) {}
};

class QZSildeView : public platform::ui::View {
 public:
  static constexpr double kWidthPoints = 265;
  static constexpr double kHeightPoints = 61;
  // The knob's centre at rest and its left stop, in the control's points.
  static constexpr double kRestCenterX = 219.5;
  static constexpr double kRestCenterY = 30.3;
  static constexpr double kLeftStopX = 45.5;
  static constexpr double kHintFadeSeconds = 0.5;
  static constexpr double kResetSeconds = 0.3;

  explicit QZSildeView(platform::ui::Rect frame);
  static std::shared_ptr<QZSildeView> initWithFrame(platform::ui::Rect frame);

  void panImage(platform::ui::PanGestureRecognizer& pan);
  void hideInfoLabel();
  // The knob back at rest and the hint shown, animated.
  void reset();

  QZSildeViewDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::ImageView> slideImage;
  platform::ui::Label& infoLabel() { return *_infoLabel; }

 private:
  std::shared_ptr<platform::ui::Label> _infoLabel;
};
