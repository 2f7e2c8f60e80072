// The scratch card rubbed by a finger through the window: the measured
// share of the cover and the one message per turn to the delegate.
#include "Utils/scratch_view.h"

#include "control_window.h"
#include "platform/console_log.h"
#include "platform/ui/screen.h"
#include "render/screen_picture.h"

namespace {

using platform::ui::Point;
using platform::ui::Rect;

class Recorder : public ScratchViewDelegate {
 public:
  void scratchViewComplete(ScratchView&) override { ++told; }
  int told = 0;
};

class Scratch : public controltest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    auto page = std::make_shared<platform::ui::ViewController>();
    show(page);
    card_ = std::make_shared<ScratchView>(Rect(0, 100, 200, 100));
    page->view()->addSubview(card_);
    card_->setContentView(std::make_shared<platform::ui::View>(Rect(0, 0, 200, 100)));
    card_->setSizeBrush(30);
    card_->resetSTScratchView();
    card_->setMaskView(std::make_shared<platform::ui::View>(Rect(10, 10, 150, 60)));
    card_->validPercent = 0.5f;
    card_->delegate = recorder_;
  }
  // A finger rubs along the card's row at y = 38, from x0 to x1 (card points).
  void rub(double x0, double x1) {
    const Point a = card_->convertPointToView({x0, 38}, window_.get());
    const Point b = card_->convertPointToView({x1, 38}, window_.get());
    ASSERT_TRUE(window_->pan(a, b, 10));
    platform::RunLoop::main().runUntilIdle();
  }
  std::shared_ptr<ScratchView> card_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(Scratch, TheDelegateHearsOnceWhenEnoughIsUncovered) {
  EXPECT_EQ(card_->sv->maskAt(60, 38), 0);  // covered at first
  rub(50, 70);
  EXPECT_GT(card_->curPercent, 0.2f);
  EXPECT_LT(card_->curPercent, 0.5f);
  EXPECT_EQ(recorder_->told, 0);
  EXPECT_EQ(card_->sv->maskAt(60, 38), 255);

  rub(40, 160);
  EXPECT_GT(card_->curPercent, 0.95f);
  EXPECT_EQ(recorder_->told, 1);
  rub(40, 160);
  EXPECT_EQ(recorder_->told, 1);  // once per turn

  card_->resetSTScratchView();
  EXPECT_EQ(card_->sv->maskAt(60, 38), 0);  // a fresh cover
  rub(40, 160);
  EXPECT_EQ(recorder_->told, 2);
}

TEST_F(Scratch, TheCardKeepsWhatWasRubbedWhenItIsMovedOrResized) {
  rub(50, 70);
  card_->setFrame(Rect(0, 120, 200, 100));  // moved
  EXPECT_EQ(card_->sv->maskAt(60, 38), 255);
  card_->setFrame(Rect(0, 120, 180, 90));  // smaller: the rubbed part still lies on it
  EXPECT_EQ(card_->sv->maskAt(60, 38), 255);
  EXPECT_EQ(card_->sv->maskAt(100, 38), 0);
  card_->setFrame(Rect(0, 120, 200, 100));  // larger again: the new edge is covered
  EXPECT_EQ(card_->sv->maskAt(60, 38), 255);
  EXPECT_EQ(card_->sv->maskAt(190, 95), 0);
}

TEST_F(Scratch, ADelegateThatIsGoneIsNotTold) {
  recorder_.reset();
  rub(40, 160);
  EXPECT_GT(card_->curPercent, 0.95f);
  EXPECT_TRUE(card_->showResult);  // nobody heard it: the turn stays open
}

// A surface kept after its card made a fresh one, or after the card is
// gone, still takes the finger but tells nobody.
TEST_F(Scratch, ASurfaceKeptAfterItsCardTellsNobody) {
  auto rubKept = [&](const std::shared_ptr<ScratchSurface>& kept) {
    window_->rootViewController()->view()->addSubview(kept);
    kept->setFrame(Rect(0, 300, 200, 100));
    const Point a = kept->convertPointToView({40, 38}, window_.get());
    const Point b = kept->convertPointToView({160, 38}, window_.get());
    ASSERT_TRUE(window_->pan(a, b, 10));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_GT(kept->measuredShare(), 0.95);
    EXPECT_EQ(recorder_->told, 0);
    kept->removeFromSuperview();
  };
  const std::shared_ptr<ScratchSurface> replaced = card_->sv;
  card_->resetSTScratchView();
  rubKept(replaced);
  const std::shared_ptr<ScratchSurface> orphan = card_->sv;
  card_->removeFromSuperview();
  card_.reset();
  rubKept(orphan);
}

TEST_F(Scratch, EachLiftWritesTheCoverFrameAndTheCountsToTheConsole) {
  std::vector<std::string> lines;
  platform::Console::setSink([&lines](const std::string& line) { lines.push_back(line); });
  rub(40, 160);
  platform::Console::setSink({});
  // The measured area is 95 x 28 points at the screen's scale.
  const int area = static_cast<int>(95 * platform::ui::Screen::kScale) * static_cast<int>(28 * platform::ui::Screen::kScale);
  std::vector<std::string> mine;
  for (const auto& l : lines) {
    if (l.rfind("cvframe:", 0) == 0 || l.rfind("total:", 0) == 0) mine.push_back(l);
  }
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0], "cvframe:{{10, 10}, {150, 60}}");
  EXPECT_EQ(mine[1].rfind("total:" + std::to_string(area) + ", totalValid:", 0), 0u);
}

}  // namespace

namespace {

// The card as a person sees it: the grey cover over the green content, and
// the content where the finger rubbed the cover away.
TEST_F(Scratch, TheRubbedCoverShowsTheContentUnderIt) {
  card_->contentView->backgroundColor = platform::ui::Color::rgb255(0, 200, 0);
  card_->maskView->backgroundColor = platform::ui::Color::rgb255(128, 128, 128);
  auto look = [&](double x, double y) {
    render::PictureOptions o;
    o.scale = 2;
    o.statusBar = false;
    const auto picture = render::drawWindow(*window_, o);
    const Point at = card_->convertPointToView({x, y}, window_.get());
    return picture->pixelAt(static_cast<int>(at.x * 2), static_cast<int>(at.y * 2));
  };
  EXPECT_NEAR(look(60, 38).green, 128 / 255.0, 0.05);  // covered
  rub(50, 100);
  EXPECT_NEAR(look(60, 38).green, 200 / 255.0, 0.05);  // uncovered
  EXPECT_NEAR(look(60, 38).red, 0, 0.05);
  EXPECT_NEAR(look(60, 60).red, 128 / 255.0, 0.05);  // beside the stroke: still covered
  card_->resetSTScratchView();
  EXPECT_NEAR(look(60, 38).red, 128 / 255.0, 0.05);  // a new card is covered again
}

}  // namespace
