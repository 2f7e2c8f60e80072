/*
 * Turns encoded picture bytes into a view and steps it through its frames with a single main run
 * loop timer. schedule() arms the timer for the current frame's delay; step() shows the next frame
 * and calls schedule() again, so playback is a chain of the two. The chain breaks when the view
 * leaves its window, is stopped or has played often enough, and entering a window or
 * startAnimating() takes it up at the frame it had reached.
 */
#include "platform/ui/animated_image_view.h"

namespace platform::ui {

std::shared_ptr<AnimatedImageView> AnimatedImageView::fromBytes(const std::string& bytes, std::string* error) {
  auto failed = [error](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (bytes.size() <= 3) return failed("no picture bytes");
  if (looksLikeGif(bytes)) {
    GifDecodeResult decoded = decodeGif(bytes);
    if (error) *error = decoded.error;
    if (!decoded.image) return nullptr;
    return std::make_shared<AnimatedImageView>(std::move(*decoded.image));
  }
  ImagePtr still = Image::decode(bytes);
  if (!still) return failed("the bytes are no picture");
  AnimatedImage one;
  one.frames.push_back(std::move(still));
  one.delays.push_back(kShortFrameDelay);
  return std::make_shared<AnimatedImageView>(std::move(one));
}

AnimatedImageView::AnimatedImageView(AnimatedImage animation) : animation_(std::move(animation)) {
  contentMode = ContentMode::ScaleToFill;
  if (!animation_.frames.empty()) {
    image = animation_.frames.front();
    setFrame(Rect(Point{}, image->size()));
  }
  // Gives delays one entry per frame, which schedule() relies on when it indexes by frame_: 3
  // frames with 1 delay get two short delays added, and surplus delays are dropped.
  animation_.delays.resize(animation_.frames.size(), kShortFrameDelay);
  animating = isAnimated();
}

AnimatedImageView::~AnimatedImageView() { pending_.cancel(); }

void AnimatedImageView::startAnimating() {
  if (!isAnimated()) return;
  if (!animating) played_ = 0;
  animating = true;
  schedule();
}

void AnimatedImageView::stopAnimating() {
  animating = false;
  pending_.cancel();
}

void AnimatedImageView::didMoveToWindow() {
  if (window()) {
    schedule();
  } else {
    pending_.cancel();
  }
}

void AnimatedImageView::schedule() {
  // The pending check lets startAnimating() and didMoveToWindow() both call this without starting
  // a second chain, which would double the speed.
  if (!animating || !window() || pending_.isPending()) return;
  // A weak pointer, so a waiting timer does not keep the view alive.
  std::weak_ptr<View> weak = weak_from_this();
  pending_ = RunLoop::main().performAfterDelay(animation_.delays[frame_], [weak] {
    if (auto self = std::static_pointer_cast<AnimatedImageView>(weak.lock())) self->step();
  });
}

void AnimatedImageView::step() {
  pending_ = Cancelable();  // this call's timer has fired
  if (frame_ + 1 < animation_.frames.size()) {
    ++frame_;
  } else {
    ++played_;
    // With plays at 2, the first pass over the last frame makes played_ 1 and wraps to frame 0;
    // the second makes it 2 and stops. Zero repeats without end.
    if (animation_.plays != 0 && played_ >= animation_.plays) {
      animating = false;  // the last frame stays
      return;
    }
    frame_ = 0;
  }
  image = animation_.frames[frame_];
  setNeedsDisplay();
  schedule();
}

}  // namespace platform::ui
