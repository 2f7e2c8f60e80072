/*
 * Drives gesture recognizers, animations, the keyboard and text fields through a test window and a
 * clock that the tests move forward themselves, then compares what the callbacks reported. Touches
 * go in through window_, and recognizers, completions and observers append short words to vectors,
 * so one comparison checks both the order and the number of calls. Timed results need the clock
 * advanced past their due moment before they are checked. Observers are registered under the test
 * object on the shared notification center, and each test that adds them removes them before its
 * captured locals go away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/layer_animation.h"
#include "platform/ui/text_field.h"
#include "ui_fixture.h"

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {
// Turns a state into a word so that a failed comparison of states_ prints readable text. The
// switch has no default, which lets a compiler warn when a state is added; a value outside the
// enum gives "?".
const char* name(GestureState s) {
  switch (s) {
    case GestureState::Possible: return "possible";
    case GestureState::Began: return "began";
    case GestureState::Changed: return "changed";
    case GestureState::Ended: return "ended";
    case GestureState::Cancelled: return "cancelled";
    case GestureState::Failed: return "failed";
  }
  return "?";
}
}  // namespace

// Gives each gesture test a view inside the window and one list of reported states. The view
// starts at y 100, so window points and view points differ by 100 vertically and a mix-up of the
// two shows in the results.
class GestureTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    target_ = std::make_shared<View>(Rect(0, 100, 320, 200));
    window_->addSubview(target_);
  }
  // Every recognizer attached here writes to the same states_ without saying which one it was. A
  // test with two recognizers therefore also has to check state() on one of them to know who
  // reported.
  template <class G>
  std::shared_ptr<G> attach() {
    auto g = std::make_shared<G>([this](GestureRecognizer& r) { states_.push_back(name(r.state())); });
    target_->addGestureRecognizer(g);
    return g;
  }
  std::shared_ptr<View> target_;
  std::vector<std::string> states_;
};

TEST_F(GestureTest, TapRecognisesOnReleaseAndFailsWhenMoved) {
  auto tap = attach<TapGestureRecognizer>();
  window_->tap(Point{50, 150});
  EXPECT_EQ(states_, (std::vector<std::string>{"ended"}));
  // The window point (50, 150) less the view's origin (0, 100) gives (50, 50).
  EXPECT_EQ(tap->locationInView(target_.get()), (Point{50, 50}));
  states_.clear();
  // Both ends lie inside the view, which spans y 100 to 300, so it is the movement of 50 that
  // fails the tap and not leaving the view.
  window_->pan(Point{50, 150}, Point{50, 200});
  EXPECT_TRUE(states_.empty());
  // Failure is not reported to the callback: states_ stays empty, and only state() tells it.
  EXPECT_EQ(tap->state(), GestureState::Failed);
  // The same recognizer is used again after failing, so this also checks that a new touch starts
  // it afresh. With two taps required the first reports nothing and the second reports a single
  // "ended".
  tap->numberOfTapsRequired = 2;
  window_->tap(Point{50, 150});
  EXPECT_TRUE(states_.empty());
  window_->tap(Point{50, 150});
  EXPECT_EQ(states_, (std::vector<std::string>{"ended"}));
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondOnTheClock) {
  auto press = attach<LongPressGestureRecognizer>();
  auto tap = attach<TapGestureRecognizer>();
  window_->touchDown(Point{100, 150});
  advance(0.4);
  EXPECT_TRUE(states_.empty());
  // 0.4 and 0.2 make 0.6 seconds, past the half second, and the press begins while the finger is
  // still down and has not moved.
  advance(0.2);
  EXPECT_EQ(states_, (std::vector<std::string>{"began"}));
  window_->touchMove(Point{105, 150});
  window_->touchUp(Point{105, 150});
  // The tap lost the touch to the long press.
  EXPECT_EQ(states_, (std::vector<std::string>{"began", "changed", "ended"}));
  EXPECT_EQ(tap->state(), GestureState::Failed);
  states_.clear();
  // Released early: the press fails and the tap wins.
  window_->touchDown(Point{100, 150});
  advance(0.3);
  window_->touchUp(Point{100, 150});
  // Runs well past the half second after the release, so a press timer left running would show up
  // as an extra "began".
  advance(1);
  EXPECT_EQ(states_, (std::vector<std::string>{"ended"}));
  // Since states_ does not name its source, this is what proves that the "ended" above came from
  // the tap.
  EXPECT_EQ(press->state(), GestureState::Failed);
  states_.clear();
  // The console's long press needs no waiting.
  window_->longPress(Point{100, 150});
  // There is no "changed" here because the finger does not move between the beginning and the
  // release.
  EXPECT_EQ(states_, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
  auto pan = attach<PanGestureRecognizer>();
  window_->touchDown(Point{100, 150});
  window_->touchMove(Point{104, 150});  // under the start distance
  EXPECT_TRUE(states_.empty());
  // Velocity is distance over clock time, so the clock has to move between touches.
  clock_->advance(100ms);
  window_->touchMove(Point{130, 150});
  EXPECT_EQ(states_, (std::vector<std::string>{"began"}));
  clock_->advance(100ms);
  window_->touchMove(Point{160, 140});
  // Translation counts from the touch down at (100, 150), not from the point where the pan began:
  // 160 - 100 = 60 and 140 - 150 = -10.
  EXPECT_EQ(pan->translationInView(target_.get()), (Point{60, -10}));
  // Velocity comes from the last step alone: (30, -10) in 0.1 seconds is (300, -100) a second.
  // Taken over the whole touch, x would be 60 in 0.2 seconds, which happens to be 300 too, but y
  // would be -50.
  EXPECT_EQ(pan->velocityInView(target_.get()), (Point{300, -100}));
  window_->touchUp(Point{160, 140});
  EXPECT_EQ(states_, (std::vector<std::string>{"began", "changed", "ended"}));
  // A refusing delegate keeps the pan from beginning.
  states_.clear();
  pan->shouldBegin = [](GestureRecognizer&) { return false; };
  window_->pan(Point{100, 150}, Point{200, 150});
  EXPECT_TRUE(states_.empty());
  EXPECT_EQ(pan->state(), GestureState::Failed);
}

// A plain Control gives way to a tap recognizer on the view above it, unlike the Button in the
// next test. The window point (10, 110) is (10, 10) in the view and so falls on the control.
TEST_F(GestureTest, RecognisedTapCancelsTheControlAction) {
  auto control = std::make_shared<Control>(Rect(0, 0, 100, 50));
  target_->addSubview(control);
  int pressed = 0;
  control->addTarget([&](Control&) { ++pressed; }, kTouchUpInside);
  auto tap = attach<TapGestureRecognizer>();
  window_->tap(Point{10, 110});
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(states_.size(), 1u);
  // With cancelling off, the recognizer no longer takes the touch from the control, and the same
  // tap now reaches its action.
  tap->cancelsTouchesInView = false;
  window_->tap(Point{10, 110});
  EXPECT_EQ(pressed, 1);
}

TEST_F(GestureTest, AButtonTakesItsSingleTapFromATapRecognizerAboveIt) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 100, 50));
  target_->addSubview(button);
  int pressed = 0;
  button->addTarget([&](Control&) { ++pressed; }, kTouchUpInside);
  attach<TapGestureRecognizer>();
  window_->tap(Point{10, 110});
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(states_.empty());
  // Beside the button the recognizer still takes the tap.
  window_->tap(Point{200, 110});
  // x 200 lies beyond the button's width of 100, so the tap lands on the bare view.
  EXPECT_EQ(states_.size(), 1u);
  // A double tap above the button still sees the touches.
  auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { states_.push_back("twice"); });
  twice->numberOfTapsRequired = 2;
  target_->addGestureRecognizer(twice);
  window_->tap(Point{10, 110});
  window_->tap(Point{10, 110});
  // Only the last entry is compared, since the single-tap recognizer is still attached and shares
  // the list.
  EXPECT_EQ(states_.back(), "twice");
  // A recognizer on the button itself keeps the tap.
  states_.clear();
  auto own = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { states_.push_back("own"); });
  button->addGestureRecognizer(own);
  // The double tap may have changed the count, so the check compares with the count just before
  // this tap instead of a fixed number.
  int before = pressed;
  window_->tap(Point{10, 110});
  EXPECT_EQ(pressed, before);
  // ASSERT stops the test here, because front() on an empty vector is undefined.
  ASSERT_FALSE(states_.empty());
  EXPECT_EQ(states_.front(), "own");
}

class AnimationTest : public UiTest {};

// Values set in the block hold their end state as soon as the call returns; only the completions
// wait. They run by due time and not by order of adding: the fade is added first but is due last.
TEST_F(AnimationTest, EndStatesAtOnceCompletionsOnTheClockInOrder) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  std::vector<std::string> done;
  animateWithDuration(0.4, [&] { v->alpha = 0; v->setFrame(Rect(0, 120, 10, 10)); },
                      [&](bool finished) { done.push_back(finished ? "fade" : "fade?"); });
  animateWithDuration(0.1, 0.1, kAnimationOptionNone, [&] { v->tag = 7; },
                      [&](bool) { done.push_back("delayed"); });
  animateWithDuration(0, [] {}, [&](bool) { done.push_back("instant"); });
  EXPECT_EQ(v->alpha, 0);
  EXPECT_EQ(v->frame().origin.y, 120);
  EXPECT_EQ(v->tag, 7);
  EXPECT_TRUE(done.empty());  // never inside the call
  EXPECT_EQ(pendingAnimationCount(), 3);
  // Runs what is due without moving the clock, which is enough for a duration of 0.
  pump();
  EXPECT_EQ(done, (std::vector<std::string>{"instant"}));
  // The delayed one is due at 0.1 + 0.1 = 0.2 seconds and the fade at 0.4, so 0.25 releases only
  // the first. The next step reaches 0.45 and releases the fade.
  advance(0.25);
  EXPECT_EQ(done, (std::vector<std::string>{"instant", "delayed"}));
  advance(0.2);
  EXPECT_EQ(done, (std::vector<std::string>{"instant", "delayed", "fade"}));
  EXPECT_EQ(pendingAnimationCount(), 0);
}

TEST_F(AnimationTest, LayerAnimationsLeaveTheViewsValuesAndStopOnceEach) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  std::vector<std::string> told;
  // Builds an animation that logs its own start and stop. The callbacks outlive this call, so they
  // copy name, which refers to a temporary string, and keep a reference only to told, which lives
  // as long as the test.
  auto animation = [&told](const std::string& name, double seconds, double repeats) {
    KeyframeAnimation a;
    a.values = {AffineTransform::scale(0.01, 0.01), AffineTransform::scale(1.6, 1.6), AffineTransform::identity()};
    // Key times are fractions of the duration and pair with values by index: at 0.7 seconds long,
    // the scale of 1.6 is reached at 0.6 x 0.7 = 0.42 seconds.
    a.keyTimes = {0, 0.6, 1};
    a.duration = seconds;
    a.repeatCount = repeats;
    a.didStart = [&told, name] { told.push_back(name + " starts"); };
    a.didStop = [&told, name](bool finished) { told.push_back(name + (finished ? " ends" : " removed")); };
    return a;
  };
  addAnimationForKey(*v, animation("pop", 0.7, 1), "");
  EXPECT_TRUE(v->transform.isIdentity());  // the view's own value stays
  ASSERT_NE(animationForKey(*v, ""), nullptr);
  EXPECT_EQ(animationForKey(*v, "")->keyTimes, (std::vector<double>{0, 0.6, 1}));
  EXPECT_EQ(animationForKey(*v, "")->values[1].a, 1.6);
  EXPECT_EQ(pendingAnimationCount(), 1);
  advance(0.6);
  EXPECT_EQ(told, (std::vector<std::string>{"pop starts"}));
  advance(0.2);
  EXPECT_EQ(told, (std::vector<std::string>{"pop starts", "pop ends"}));
  EXPECT_EQ(animationForKey(*v, ""), nullptr);
  EXPECT_EQ(pendingAnimationCount(), 0);

  // A key in use: the earlier one is removed first. A turn repeated 2^31
  // times ends only when removed, and waits for nothing meanwhile.
  told.clear();
  addAnimationForKey(*v, animation("a", 1, 1), "k");
  addAnimationForKey(*v, animation("b", 1, 2147483648.0), "k");
  addAnimationForKey(*v, animation("c", 1, 1), "other");
  // No time has passed yet, so starts and removals are reported within the calls that cause them.
  EXPECT_EQ(told, (std::vector<std::string>{"a starts", "a removed", "b starts", "c starts"}));
  EXPECT_EQ(animationKeys(*v), (std::vector<std::string>{"k", "other"}));
  // Only "c" counts: "a" is already removed, and "b" repeats too long to be waited for.
  EXPECT_EQ(pendingAnimationCount(), 1);
  told.clear();
  removeAllAnimations(*v);
  EXPECT_EQ(told, (std::vector<std::string>{"b removed", "c removed"}));
  EXPECT_EQ(pendingAnimationCount(), 0);
  advance(2);
  EXPECT_EQ(told.size(), 2u);  // a removed animation is not told again

  // A view that goes before its animation ends leaves nothing waiting.
  auto gone = std::make_shared<View>(Rect(0, 0, 10, 10));
  addAnimationForKey(*gone, animation("d", 0.5, 1), "");
  EXPECT_EQ(pendingAnimationCount(), 1);
  gone.reset();
  advance(1);
  EXPECT_EQ(pendingAnimationCount(), 0);
}

TEST_F(AnimationTest, KeyboardFollowsTextFocusWithItsNotifications) {
  std::vector<std::string> seen;
  std::vector<double> endY;
  auto& center = platform::NotificationCenter::defaultCenter();
  // One handler serves all four names, so seen keeps their order across kinds and endY lines up
  // with it entry by entry.
  for (const char* n : {kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                        kKeyboardWillHideNotification, kKeyboardDidHideNotification}) {
    center.addObserver(this, n, [&](const platform::Notification& note) {
      seen.push_back(note.name);
      // The frame is stored as an array, and index 1 is its y.
      endY.push_back(note.userInfo[kKeyboardFrameEndUserInfoKey][1].get<double>());
    });
  }
  auto a = std::make_shared<TextField>(Rect(0, 0, 100, 30));
  auto b = std::make_shared<TextField>(Rect(0, 40, 100, 30));
  EXPECT_FALSE(a->becomeFirstResponder());  // not in a window
  window_->addSubview(a);
  window_->addSubview(b);
  EXPECT_TRUE(a->becomeFirstResponder());
  EXPECT_TRUE(b->becomeFirstResponder());  // focus moves, the keyboard stays
  EXPECT_FALSE(a->isFirstResponder());
  EXPECT_TRUE(Keyboard::shared().isVisible());
  EXPECT_EQ(Keyboard::shared().frame(), Rect(0, 352, 320, 216));
  window_->endEditing();
  EXPECT_FALSE(Keyboard::shared().isVisible());
  // The handler refers to seen and endY, so it has to be gone before they are.
  center.removeObserver(this);
  EXPECT_EQ(seen, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                            kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
  // Shown, the keyboard's top is at 352; hidden, it sits one keyboard height lower, 352 + 216 =
  // 568. Two fields took focus, yet there is only one pair of show notifications.
  EXPECT_EQ(endY, (std::vector<double>{352, 352, 568, 568}));
}

namespace {
class OnlyDigits : public TextFieldDelegate {
 public:
  bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange, const std::string& s) override {
    // Accepts a replacement with no character outside 0 to 9; an empty one has none and is
    // accepted too.
    return s.find_first_not_of("0123456789") == std::string::npos;
  }
};
}  // namespace

TEST_F(AnimationTest, TypingAsksTheDelegateAndPostsChanges) {
  // Declared before the field so that it is destroyed after it, as the field is given only its
  // address.
  OnlyDigits digits;
  auto field = std::make_shared<TextField>(Rect(0, 0, 100, 30));
  field->delegate = &digits;
  int posted = 0, changed = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, kTextFieldTextDidChangeNotification, [&](const platform::Notification&) { ++posted; });
  field->addTarget([&](Control&) { ++changed; }, kEditingChanged);
  EXPECT_TRUE(field->insertText("12"));
  EXPECT_FALSE(field->insertText("a"));
  EXPECT_TRUE(field->deleteBackward());
  field->setText("99");  // from code: silent
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(field->text(), "99");
  // One for the insertion of "12", which counts once and not per character, and one for the
  // deletion; the refused "a" and setText add none.
  EXPECT_EQ(posted, 2);
  EXPECT_EQ(changed, 2);
}

// A spring leaves the view's place, swings to both sides ever less far and
// rests where it started; the frame never moves, only what the screen shows.
TEST_F(AnimationTest, ASpringSwingsAboutItsPlaceAndRestsThere) {
  // One spring to try: its starting velocity, how bouncy it is, whether it should cross to the
  // other side, and the bounds in seconds for its settling time.
  struct Case {
    double velocity, bounciness;
    bool swingsBack;
    double settleMin, settleMax;
  } cases[] = {{2000, 20, true, 0.4, 0.6}, {2000, 0, false, 0.01, 0.2}, {-2000, 20, true, 0.4, 0.6}, {0, 20, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velocity);
    SCOPED_TRACE(c.bounciness);
    const double settle = springSettleSeconds(c.velocity, c.bounciness);
    EXPECT_GE(settle, c.settleMin);
    EXPECT_LE(settle, c.settleMax);
    EXPECT_EQ(springDisplacement(c.velocity, c.bounciness, 0), 0);
    double forth = 0, back = 0, late = 0;
    for (double t = 0.001; t < 1; t += 0.001) {
      // Flips the sign for a negative velocity, so the first swing is positive in every case and
      // the same checks serve both directions.
      const double x = springDisplacement(c.velocity, c.bounciness, t) * (c.velocity < 0 ? -1 : 1);
      forth = std::max(forth, x);
      back = std::min(back, x);
      // Collects the largest distance left once the spring counts as settled, which may be at most
      // 0.5.
      if (t >= settle) late = std::max(late, std::abs(x));
    }
    // A crossing of less than 1 does not count as swinging back, so tiny residues do not fail the
    // case without bounce.
    EXPECT_EQ(back < -1, c.swingsBack);
    EXPECT_LE(late, 0.5);
    if (c.velocity != 0) {
      EXPECT_GT(forth, 5);
    }
  }
  EXPECT_EQ(springDisplacement(2000, 20, std::nan("")), 0);

  auto v = std::make_shared<View>(Rect(40, 0, 100, 20));
  window_->addSubview(v);
  std::vector<std::string> done;
  addSpringAnimationOfPositionX(v, "shake", 2000, 20, [&](bool finished) { done.push_back(finished ? "rest" : "stop"); });
  EXPECT_TRUE(hasAnimationForKey(*v, "shake"));
  EXPECT_FALSE(hasAnimationForKey(*v, "other"));
  EXPECT_EQ(pendingAnimationCount(), 1);
  advance(0.02);
  EXPECT_EQ(v->frame().minX(), 40);
  // The frame stays at 40 while the drawn position is already more than 10 away, so the swing
  // lives in the transform.
  EXPECT_GT(v->transformedFrame().minX(), 50);
  // Added again under its key, the earlier one stops first.
  addSpringAnimationOfPositionX(v, "shake", 2000, 20, [&](bool finished) { done.push_back(finished ? "rest" : "stop"); });
  EXPECT_EQ(done, (std::vector<std::string>{"stop"}));
  // This spring settles between 0.4 and 0.6 seconds after it was added again, so it still runs at
  // 0.3 and has ended at 0.6.
  advance(0.3);
  EXPECT_TRUE(hasAnimationForKey(*v, "shake"));
  advance(0.3);
  EXPECT_EQ(done, (std::vector<std::string>{"stop", "rest"}));
  EXPECT_TRUE(v->transform.isIdentity());
  EXPECT_FALSE(hasAnimationForKey(*v, "shake"));
  EXPECT_EQ(pendingAnimationCount(), 0);
  // Removed, it puts the view back at once; nothing to remove says so.
  addSpringAnimationOfPositionX(v, "shake", 2000, 20, [&](bool finished) { done.push_back(finished ? "rest" : "stop"); });
  advance(0.02);
  EXPECT_TRUE(removeAnimationForKey(*v, "shake"));
  EXPECT_TRUE(v->transform.isIdentity());
  EXPECT_FALSE(removeAnimationForKey(*v, "shake"));
  // Removal reports through the same completion with finished false, and the second, fruitless
  // removal leaves that as the last entry.
  EXPECT_EQ(done.back(), "stop");
  EXPECT_EQ(pendingAnimationCount(), 0);
}
