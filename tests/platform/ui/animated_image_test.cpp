// GIF frames: their composition, their timing on the run loop while the
// view is in a window, and broken bytes.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/animated_image.h"
#include "platform/ui/animated_image_view.h"
#include "support/gif_writer.h"
#include "ui_fixture.h"

namespace {

using namespace platform::ui;
using std::chrono::milliseconds;
using testsupport::GifFrame;
using testsupport::GifPicture;
using testsupport::solidGifFrame;
using testsupport::writeGif;

const Color kGifRed = Color::rgb255(255, 0, 0);
const Color kGifGreen = Color::rgb255(0, 255, 0);
const Color kGifBlue = Color::rgb255(0, 0, 255);

GifPicture threeGifColours() {
  GifPicture p;
  p.width = 2;
  p.height = 2;
  p.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  return p;
}

TEST(Gifs, FramesComposeByTheirDisposal) {
  GifPicture p = threeGifColours();
  p.frames.push_back(solidGifFrame(2, 2, 0, 10));  // red screen
  // Green at the top right, its other pixel transparent: red shows through.
  GifFrame top;
  top.left = 0;
  top.width = 2;
  top.indices = {3, 1};
  top.transparent = 3;
  top.disposal = DISPOSE_BACKGROUND;
  p.frames.push_back(top);
  // Blue at the bottom left, after the green row went back to nothing.
  GifFrame bottom;
  bottom.top = 1;
  bottom.indices = {2};
  bottom.disposal = DISPOSE_PREVIOUS;
  p.frames.push_back(bottom);
  // Then the state before the blue pixel: the same once more.
  GifFrame after;
  after.left = 1;
  after.top = 1;
  after.indices = {3};
  after.transparent = 3;
  p.frames.push_back(after);
  // An interlaced frame of 2 x 9 rows placed past the screen's edge: only
  // what lies on the screen lands, each row where it belongs.
  GifFrame tall;
  tall.top = 0;
  tall.left = 1;
  tall.width = 2;
  tall.height = 9;
  tall.interlaced = true;
  for (int y = 0; y < 9; ++y) tall.indices.insert(tall.indices.end(), {static_cast<unsigned char>(y % 3), 3});
  p.frames.push_back(tall);

  const auto decoded = decodeGif(writeGif(p));
  ASSERT_TRUE(decoded.image) << decoded.error;
  EXPECT_EQ(decoded.error, "");
  const auto& frames = decoded.image->frames;
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0]->pixelWidth(), 2);
  EXPECT_EQ(frames[0]->pixelAt(1, 1), kGifRed);
  EXPECT_EQ(frames[1]->pixelAt(0, 0), kGifRed);
  EXPECT_EQ(frames[1]->pixelAt(1, 0), kGifGreen);
  EXPECT_EQ(frames[2]->pixelAt(1, 0).alpha, 0);  // cleared to nothing
  EXPECT_EQ(frames[2]->pixelAt(0, 1), kGifBlue);
  EXPECT_EQ(frames[3]->pixelAt(0, 1), kGifRed);  // the previous state again
  EXPECT_EQ(frames[3]->pixelAt(1, 0).alpha, 0);
  EXPECT_EQ(frames[4]->pixelAt(1, 0), kGifRed);
  EXPECT_EQ(frames[4]->pixelAt(1, 1), kGifGreen);
  EXPECT_EQ(frames[4]->pixelAt(0, 1), kGifRed);
}

class AnimatedViews : public UiTest {};

TEST_F(AnimatedViews, FramesStepByTheirDelaysWhileInAWindow) {
  GifPicture p = threeGifColours();
  p.repeats = 0;
  p.frames = {solidGifFrame(2, 2, 0, 5), solidGifFrame(2, 2, 1, 0), solidGifFrame(2, 2, 2, 30)};
  auto view = AnimatedImageView::fromBytes(writeGif(p));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->animation().plays, 0);
  EXPECT_EQ(view->animation().delays,
            (std::vector<platform::Clock::Duration>{milliseconds(50), kShortFrameDelay, milliseconds(300)}));
  // Out of a window nothing steps.
  advance(1);
  EXPECT_EQ(view->currentFrame(), 0u);
  EXPECT_FALSE(view->isStepping());

  window_->addSubview(view);
  struct Step {
    int afterMs;
    size_t frame;
  };
  // 50 ms, then the 0 delay shown for 100 ms, then 300 ms, and round again.
  for (const Step s : {Step{49, 0}, Step{1, 1}, Step{99, 1}, Step{1, 2}, Step{299, 2}, Step{1, 0}, Step{50, 1}}) {
    advance(s.afterMs / 1000.0);
    EXPECT_EQ(view->currentFrame(), s.frame) << "after " << s.afterMs;
    EXPECT_EQ(view->image, view->animation().frames[s.frame]);
  }
  // Taken out of the window it holds its frame; back in, it goes on.
  view->removeFromSuperview();
  advance(1);
  EXPECT_EQ(view->currentFrame(), 1u);
  window_->addSubview(view);
  advance(0.1);
  EXPECT_EQ(view->currentFrame(), 2u);
  view->stopAnimating();
  advance(1);
  EXPECT_EQ(view->currentFrame(), 2u);
  EXPECT_FALSE(view->isStepping());
}

TEST_F(AnimatedViews, WithoutARepeatCountTheSequencePlaysOnceAndStaysOnItsLastFrame) {
  GifPicture p = threeGifColours();
  p.frames = {solidGifFrame(2, 2, 0, 10), solidGifFrame(2, 2, 1, 10)};
  auto once = AnimatedImageView::fromBytes(writeGif(p));
  p.repeats = 1;  // one play more
  auto twice = AnimatedImageView::fromBytes(writeGif(p));
  ASSERT_TRUE(once && twice);
  window_->addSubview(once);
  window_->addSubview(twice);
  advance(0.25);
  EXPECT_EQ(once->currentFrame(), 1u);
  EXPECT_EQ(twice->currentFrame(), 0u);  // second play
  advance(1);
  EXPECT_EQ(once->currentFrame(), 1u);
  EXPECT_EQ(twice->currentFrame(), 1u);
  EXPECT_FALSE(once->animating);
  EXPECT_FALSE(twice->isStepping());
}

TEST_F(AnimatedViews, StillPicturesAndOneFrameGifsDoNotStep) {
  const std::string png = *Image::filled(kGifBlue, Size{3, 2})->pngData();
  GifPicture p = threeGifColours();
  p.frames = {solidGifFrame(2, 2, 0, 10)};
  for (const std::string& bytes : {png, writeGif(p)}) {
    auto view = AnimatedImageView::fromBytes(bytes);
    ASSERT_TRUE(view);
    window_->addSubview(view);
    EXPECT_FALSE(view->isAnimated());
    EXPECT_FALSE(view->isStepping());
    EXPECT_EQ(view->contentMode, ContentMode::ScaleToFill);
    EXPECT_EQ(view->frame().size, view->image->size());
  }
}

TEST(Gifs, BrokenBytesGiveAnErrorAndNoCrash) {
  GifPicture p = threeGifColours();
  p.frames = {solidGifFrame(2, 2, 0, 10), solidGifFrame(2, 2, 1, 10)};
  const std::string good = writeGif(p);
  // The header of a 1 x 1 screen with a 2-colour table.
  const std::string head = good.substr(0, 13 + 3 * 4);
  GifPicture many = threeGifColours();
  many.width = many.height = 1;
  for (size_t i = 0; i <= kMaxAnimationFrames; ++i) many.frames.push_back(solidGifFrame(1, 1, 0, 1));
  std::string huge = good;
  huge[6] = huge[7] = huge[8] = huge[9] = '\xFF';  // 65535 x 65535 pixels

  struct Case {
    const char* what;
    std::string bytes;
    size_t frames;  // kept despite the error
  };
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"no GIF", "\x89PNG\r\n\x1a\n", 0},
      {"signature only", "GIF89a", 0},
      {"header cut", good.substr(0, 9), 0},
      {"no frames, no end", head, 0},
      {"garbage record", head + "\x99\x01\x02", 0},
      {"first frame cut", good.substr(0, good.size() / 2 + 4), 0},
      {"second frame cut", good.substr(0, good.size() - 6), 1},
      {"screen too large", huge, 0},
      {"too many frames", writeGif(many), kMaxAnimationFrames},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeGif(c.bytes);
    EXPECT_FALSE(decoded.error.empty()) << c.what;
    EXPECT_EQ(decoded.image ? decoded.image->frames.size() : 0u, c.frames) << c.what << ": " << decoded.error;
    std::string error;
    auto view = AnimatedImageView::fromBytes(c.bytes, &error);
    EXPECT_EQ(view != nullptr, c.frames > 0) << c.what;
    if (c.bytes.size() > 3) {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
  // Missing and tiny bytes give no view; bytes that are no picture neither.
  EXPECT_EQ(AnimatedImageView::fromBytes("GIF"), nullptr);
  EXPECT_EQ(AnimatedImageView::fromBytes("not a picture at all"), nullptr);
}

}  // namespace
