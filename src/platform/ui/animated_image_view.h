// An image view that plays an animated picture: it shows each frame for
// its delay, stepped by timers on the main run loop while the view is in a
// window and animating, and starts over as often as the picture says. The
// view's image is always the frame in front, so whatever draws image views
// draws the current frame. It fills its frame.
#pragma once

#include <memory>
#include <string>

#include "platform/run_loop.h"
#include "platform/ui/animated_image.h"
#include "platform/ui/image_view.h"

namespace platform::ui {

class AnimatedImageView : public ImageView {
 public:
  // A GIF with frames plays them; other bytes give a still picture. No view
  // when the bytes are missing, 3 bytes or fewer, or no picture; `error`
  // then says why (a GIF cut short after whole frames plays those and
  // still reports it).
  static std::shared_ptr<AnimatedImageView> fromBytes(const std::string& bytes, std::string* error = nullptr);

  // Animating from the start: the frames step once the view is in a window.
  explicit AnimatedImageView(AnimatedImage animation);
  ~AnimatedImageView() override;

  const AnimatedImage& animation() const { return animation_; }
  size_t currentFrame() const { return frame_; }
  // More than one frame.
  bool isAnimated() const { return animation_.frames.size() > 1; }
  // Whether the next frame is due on the run loop now.
  bool isStepping() const { return pending_.isPending(); }

  void startAnimating() override;
  void stopAnimating() override;
  void didMoveToWindow() override;

 private:
  void schedule();
  void step();

  AnimatedImage animation_;
  size_t frame_ = 0;
  int played_ = 0;  // whole plays finished
  Cancelable pending_;
};

}  // namespace platform::ui
