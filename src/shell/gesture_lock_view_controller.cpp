/*
 * Draws the pattern grid and runs the page that acts on a finished drawing. The view hands over a
 * string such as "0,4,8", and the page's current mode picks the handler, which compares it with an
 * earlier drawing or has the gesture store verify it. A right drawing in verify mode starts a
 * provider login, answered in querySuccessed or netRequestFailed; a lockout, a failed login and
 * the two login buttons lead to askForForm. viewDidLoad has to run first, because it loads the
 * account and builds the views and the provider that the handlers use without checking.
 */
#include "shell/gesture_lock_view_controller.h"

#include <algorithm>
#include <cstdio>

#include "Utils/controls/image_operations.h"
#include "Utils/controls/view_helpers.h"
#include "Utils/language_tools.h"
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/gesture_store.h"
#include "shell/im_entry.h"
#include "shell/login_manager.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"
#include "shell/shell_tunables.h"

namespace shell {

// Plays a whole drag in one call. Numbers outside 0 to 8 are skipped and repeats are kept, so {0,
// 4, 9, 4} is reported as "0,4,4". With no valid node the delegate still gets both calls, with an
// empty string, and the result is still true.
bool GestureLockView::drawNodes(const std::vector<int>& nodes) {
  if (hidden || !userInteractionEnabled) return false;
  std::string passcode;
  touched_.clear();
  for (int n : nodes) {
    if (n < 0 || n > 8) continue;
    passcode += (passcode.empty() ? "" : ",") + std::to_string(n);
    touched_.push_back(n);
  }
  // During the begin call touchedNodes() still holds the drag; by the end call it is empty, so a
  // delegate that needs the nodes then has to read them from the string.
  setNeedsDisplay();
  if (delegate) delegate->gestureLockViewDidBeginWithPasscode(*this, passcode);
  // The finger lifts: the track goes before the pattern is reported.
  touched_.clear();
  setNeedsDisplay();
  if (delegate) delegate->gestureLockViewDidEndWithPasscode(*this, passcode);
  return true;
}

// The grid is centred in the inset area, with the slack of the longer side split evenly. For the
// page's 320 by 568 view with insets of 150 and 30, the area is 260 by 268, a cell is 86.67 and
// the grid starts at (30, 154). Node 4 then gets a square of 57.78 at (131.11, 255.11), centred on
// (160, 284).
platform::ui::Rect GestureLockView::nodeFrame(int node) const {
  const platform::ui::Rect area = platform::ui::insetRect(bounds(), contentInsets);
  // Three columns and three rows of equal cells; a node is the largest
  // square that leaves a third of its cell free around it.
  const double cell = std::min(area.width(), area.height()) / 3;
  const double side = cell * 2 / 3;
  const double left = area.minX() + (area.width() - 3 * cell) / 2;
  const double top = area.minY() + (area.height() - 3 * cell) / 2;
  // Integer division and remainder undo the row by row numbering: node 5 gives row 1, column 2.
  const int row = node / 3;
  const int column = node % 3;
  return platform::ui::Rect(left + column * cell + (cell - side) / 2, top + row * cell + (cell - side) / 2, side, side);
}

// The track is stroked before the nodes, so that their pictures cover its ends. The loop starts at
// the second touched node and joins each one to its predecessor, so a drag of no node or one node
// has no track.
void GestureLockView::drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect) {
  for (size_t i = 1; i < touched_.size(); ++i) {
    const platform::ui::Rect a = nodeFrame(touched_[i - 1]);
    const platform::ui::Rect b = nodeFrame(touched_[i]);
    platform::ui::Path track;
    track.moveTo({a.midX(), a.midY()});
    track.lineTo({b.midX(), b.midY()});
    context.strokePath(track, lineColor, lineWidth);
  }
  for (int node = 0; node < 9; ++node) {
    const bool touched = std::find(touched_.begin(), touched_.end(), node) != touched_.end();
    const auto& image = touched ? selectedGestureNodeImage : normalGestureNodeImage;
    // The picture is tested for each node's own state, so a view given only one of the two draws
    // rings for nodes in the other state.
    if (image) {
      context.drawImage(image, nodeFrame(node));
    } else {
      context.strokeEllipse(nodeFrame(node), lineColor, 2);
    }
  }
}

}  // namespace shell

namespace {
// Half the avatar's 64-point side, which makes the square a circle.
constexpr double kAvatarCornerRadius = 32;
constexpr double kTrackWidth = 12;
// The hint line's shake: a spring of its horizontal position.
constexpr const char* kShakeAnimationKey = "positionAnimation";
constexpr double kShakeVelocity = 2000;
constexpr double kShakeBounciness = 20;
const platform::ui::Color kGesturePageColor = platform::ui::Color::rgb255(33, 83, 140);
// Phone layouts by screen height (points).
constexpr double kGestureShortScreenPoints = 480;
// Lifts are subtracted from a view's y and the drop is added to it, both on top of any shift
// already made for the screen's height.
constexpr double kGestureShortAvatarLift = 40;
constexpr double kGestureShortLabelLift = 50;
constexpr double kGestureShortPatternLift = 55;
constexpr double kGestureShortButtonDrop = 15;
constexpr double kGestureButtonFontSize = 15;
constexpr double kGestureMediumScreenPoints = 667;
constexpr double kGestureMediumPatternTop = 100;
constexpr double kGestureLargeScreenPoints = 736;
// Centre of the whole pattern view, not its top: with a height of 568 the view starts at 400 - 284
// = 116.
constexpr double kGestureLargePatternCentreY = 400;

// Counts the commas and adds one, so "0,4,8" gives 3. The empty string needs its own case, or it
// would count as one node. A node that appears twice counts twice.
size_t nodeCount(const std::string& passcode) {
  if (passcode.empty()) return 0;
  size_t n = 1;
  for (char c : passcode) n += c == ',';
  return n;
}
}  // namespace

GestureLockViewController::GestureLockViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {}

// Empty until viewDidLoad has fetched the account, and also when the account has no id. The store
// calls use this value to tell whose pattern and count they work on.
std::string GestureLockViewController::userid() const { return account ? account->userid.value_or("") : ""; }

// The order of the steps matters. The account comes first because the name line shows its id; the
// labels, buttons and pattern view must exist before the mode is applied and the layout runs, as
// both use them without a null check.
void GestureLockViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  account = REZAAccountManager::sharedInstance().account();
  // The lines, nodes and buttons are drawn in white, so the page lies on the
  // portal's dark blue, with a light ring behind the avatar.
  const platform::ui::Rect page = view()->bounds();
  userBackgroundImageView = std::make_shared<platform::ui::ImageView>(page);
  // Colours, not pictures: nothing here for the console or a reader to name.
  userBackgroundImageView->backgroundColor = kGesturePageColor;
  userBackgroundImageView->userInteractionEnabled = false;
  view()->addSubview(userBackgroundImageView);
  // Shares its centre (160, 72) with the avatar, and being 72 points wide against 64 it shows as a
  // rim 4 points wide.
  userIconBackGroundImageView = std::make_shared<platform::ui::ImageView>(platform::ui::Rect(124, 36, 72, 72));
  userIconBackGroundImageView->backgroundColor = platform::ui::Color{1, 1, 1, 0.25};
  userIconBackGroundImageView->cornerRadius = 36;
  userIconBackGroundImageView->clipsToBounds = true;
  userIconBackGroundImageView->userInteractionEnabled = false;
  view()->addSubview(userIconBackGroundImageView);
  userNameLabel = std::make_shared<platform::ui::Label>(platform::ui::Rect(23, 110, 274, 24));
  userNameLabel->text = userid();
  userNameLabel->textColor = platform::ui::Color::white();
  userNameLabel->textAlignment = platform::ui::TextAlignment::Center;
  hintLabel = std::make_shared<platform::ui::Label>(platform::ui::Rect(23, 137, 274, 24));
  hintLabel->accessibilityLabel = "hint";
  hintLabel->textAlignment = platform::ui::TextAlignment::Center;
  userImageView = std::make_shared<platform::ui::ImageView>(platform::ui::Rect(128, 40, 64, 64));
  userImageView->cornerRadius = kAvatarCornerRadius;
  userImageView->clipsToBounds = true;
  userImageView->accessibilityLabel = "avatar";
  view()->addSubview(userImageView);
  // The view covers the full 568-point page, and the insets set below keep the nodes clear of the
  // texts and buttons: the first row starts near y = 168, under the hint line's end at 161, and
  // the last row ends near 400, above the buttons at 504.
  lockView = std::make_shared<shell::GestureLockView>(platform::ui::Rect(0, 0, 320, 568));
  lockView->normalGestureNodeImage = platform::ui::Image::pictureNamed("gesture_node_normal", {60, 60});
  lockView->selectedGestureNodeImage = platform::ui::Image::pictureNamed("gesture_node_selected", {60, 60});
  lockView->lineColor = utils::colorWithString("#3fbce2").value_or(platform::ui::Color::white());
  lockView->lineWidth = kTrackWidth;
  lockView->contentInsets = platform::ui::EdgeInsets{150, 30, 150, 30};
  // A plain pointer back to the page, which owns the view. Code that keeps lockView longer than
  // the page must clear it first.
  lockView->delegate = this;
  view()->addSubview(userNameLabel);
  view()->addSubview(hintLabel);
  view()->addSubview(lockView);
  // The buttons lie above the pattern view, so that a tap reaches them.
  auto makeButton = [this](platform::ui::Rect frame, const std::string& key, void (GestureLockViewController::*action)()) {
    auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, frame);
    // A key with no text in the current language is shown as the key itself.
    button->setTitle(YCLanguageTools::shareInstance().locatizedStringForkey(key).value_or(key));
    // The longer Chinese title fits its 130 points whole.
    button->titleLabel().font = platform::ui::Font::systemFont(kGestureButtonFontSize);
    button->titleLabel().adjustsFontSizeToFitWidth = true;  // the longer English titles shrink
    button->titleLabel().minimumScaleFactor = 0.6;
    // The page holds the button and the button holds this action, so a strong pointer here would
    // keep the page alive for good. The page must already be owned by a shared_ptr at this point,
    // or the weak pointer is empty and taps do nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addTarget(
        [weak, action](platform::ui::Control&) {
          if (auto self = std::static_pointer_cast<GestureLockViewController>(weak.lock())) ((*self).*action)();
        },
        platform::ui::kTouchUpInside, this);
    view()->addSubview(button);
    return button;
  };
  forgotGesturePasscodeBtn = makeButton(platform::ui::Rect(20, 504, 130, 30), "gesture_forgot_pattern",
                                        &GestureLockViewController::forgotGesturePasscode);
  useGeneralLoginBtn = makeButton(platform::ui::Rect(170, 504, 130, 30), "gesture_normal_login",
                                  &GestureLockViewController::useGeneralLoginBtnAction);
  cancelButton = makeButton(platform::ui::Rect(10, 24, 60, 30), "gesture_close", &GestureLockViewController::cancelBtn);
  const std::string mode = queryText("gesturetype");
  // A missing mode becomes 0. For 0, or a number other than 1, 2 or 3, no branch below matches: no
  // hint is set and finished drawings are ignored, though the close button still works.
  gestureLockSettingType = mode.empty() ? 0 : platform::leadingInteger<int>(mode, 0);
  updateGestureViewWithType(gestureLockSettingType);
  // Has to follow the mode, since change mode gives the forgotten-pattern button a fixed frame at
  // y = 504 that would undo the shift made here.
  layoutForScreenHeight();
  loginDataProvider = DataProvider::initWithDelegate<MobileLoginDataProvider>(this);
  progress = std::make_shared<shell::ProgressOverlay>(*view(), shell::localizedText("portal_logging_in"));
  // Added last, so that the overlay lies above the pattern view and the buttons.
  view()->addSubview(progress);
}

// Meant to run once for a page: most moves are relative to the current frame, and a second run
// would add them again. Tablets keep the frames from viewDidLoad, and a phone height without its
// own branch below moves just the two login buttons.
void GestureLockViewController::layoutForScreenHeight() {
  if (platform::ui::Device::current().isTablet()) return;
  const double height = platform::ui::Screen::height();
  auto move = [](const std::shared_ptr<platform::ui::View>& v, double dy) {
    if (!v) return;
    platform::ui::Rect f = v->frame();
    f.origin.y += dy;
    v->setFrame(f);
  };
  // The two login buttons keep the distance from the bottom edge they have on
  // the 568-point screen, so they stay on screen whatever its height.
  const double fromBottom = height - platform::ui::Screen::kHeightPoints;
  // On a 667-point screen the shift is 99, which takes the buttons from y = 504 to 603; on a
  // 480-point one it is -88, which takes them to 416.
  move(forgotGesturePasscodeBtn, fromBottom);
  move(useGeneralLoginBtn, fromBottom);
  platform::ui::Rect pattern = lockView->frame();
  if (height == kGestureShortScreenPoints) {
    move(userIconBackGroundImageView, -kGestureShortAvatarLift);
    move(userImageView, -kGestureShortAvatarLift);
    move(userNameLabel, -kGestureShortLabelLift);
    move(hintLabel, -kGestureShortLabelLift);
    move(lockView, -kGestureShortPatternLift);
    // Comes on top of the shift above: 504 - 88 + 15 = 431, so the buttons end at 461 on the
    // 480-point screen.
    move(forgotGesturePasscodeBtn, kGestureShortButtonDrop);
    move(useGeneralLoginBtn, kGestureShortButtonDrop);
  } else if (height == kGestureMediumScreenPoints) {
    pattern.origin.y = kGestureMediumPatternTop;
    lockView->setFrame(pattern);
  } else if (height == kGestureLargeScreenPoints) {
    pattern.origin.y = kGestureLargePatternCentreY - pattern.size.height / 2;
    lockView->setFrame(pattern);
  }
}

// Sets text, colour and the flag behind hintIsRed() together, so messages should go through here
// rather than straight to the label.
void GestureLockViewController::hint(const std::string& text, bool red) {
  hintLabel->text = text;
  hintLabel->textColor = red ? platform::ui::Color::rgb255(255, 0, 0) : platform::ui::Color::white();
  hintRed_ = red;
  // Every red hint shakes.
  if (red) shakeLabel();
}

void GestureLockViewController::shakeLabel() {
  // A shake under way gives way to the new one; the line comes to rest under
  // the user line and takes touches again when the shake is over.
  platform::ui::removeAnimationForKey(*hintLabel, kShakeAnimationKey);
  // The place is worked out from the name line instead of kept from before, because a broken-off
  // shake may leave the label off centre. With the name line at y = 110 the result is 110 + 24 + 3
  // = 137, the hint's first position; where the layout has lifted the name line, the hint follows
  // it.
  const platform::ui::Rect user = userNameLabel->frame();
  hintLabel->setFrame(platform::ui::Rect(23, user.maxY() + 3, view()->bounds().size.width - 46,
                                         hintLabel->frame().size.height));
  hintLabel->userInteractionEnabled = false;
  std::weak_ptr<platform::ui::Label> weak = hintLabel;
  platform::ui::addSpringAnimationOfPositionX(hintLabel, kShakeAnimationKey, kShakeVelocity, kShakeBounciness,
                                              [weak](bool finished) {
                                                // A shake that reports it did not finish leaves
                                                // touches off, so it cannot switch them on while its
                                                // successor is still running.
                                                auto label = weak.lock();
                                                if (label && finished) label->userInteractionEnabled = true;
                                              });
}

// Applies the look of a mode: hint, buttons and avatar. It does not store the mode, so a caller
// that switches modes sets gestureLockSettingType itself, as modifyGesturePasscode does.
void GestureLockViewController::updateGestureViewWithType(int32_t type) {
  if (type == kSet) {
    hint(shell::localizedText("portal_gesture_draw"), false);
    forgotGesturePasscodeBtn->hidden = true;
    useGeneralLoginBtn->hidden = true;
  }
  if (type == kChange) {
    hint(shell::localizedText("portal_gesture_draw_current"), false);
    // With the other button hidden this one is centred: (320 - 130) / 2 = 95.
    forgotGesturePasscodeBtn->setFrame(platform::ui::Rect(95, 504, 130, 30));
    forgotGesturePasscodeBtn->hidden = false;
    useGeneralLoginBtn->hidden = true;
  }
  if (type == kVerify) {
    hint(shell::localizedText("portal_gesture_draw"), false);
    forgotGesturePasscodeBtn->hidden = false;
    useGeneralLoginBtn->hidden = false;
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The placeholder goes up at once and stays if the portrait has no path, or its file gives no
  // picture or no square.
  userImageName = "icon_userplaceholder";
  if (userImageView) userImageView->image = platform::ui::Image::pictureNamed(userImageName, {64, 64});
  shell::ImEntry::current().getPortraitPathCompletionHandler(
      userid(), [weak](const std::optional<std::string>& path) {
        auto self = std::static_pointer_cast<GestureLockViewController>(weak.lock());
        if (!self || !path || path->empty()) return;
        self->userImageName = *path;
        const std::string file = *path;
        // The picture is loaded and set in a later turn of the main loop, so the page is looked up
        // again there: it may have closed in between.
        platform::RunLoop::main().post([weak, file] {
          auto page = std::static_pointer_cast<GestureLockViewController>(weak.lock());
          auto picture = platform::ui::Image::fromFile(file);
          if (!page || !page->userImageView || !picture) return;
          // The square under the picture's top 5 points, as high as the picture is wide.
          const double side = std::min<double>(picture->pixelWidth(), std::max(0, picture->pixelHeight() - 5));
          // A picture of 200 by 300 pixels gives a side of 200, cut from y = 5 to 205; one of 100
          // by 100 gives min(100, 95) = 95. The max with 0 keeps the side from going negative for
          // pictures under 5 pixels high.
          if (auto square = utils::imageWithImageAndRect(picture, platform::ui::Rect(0, 5, side, side))) {
            page->userImageView->image = square;
          }
        });
      });
}

void GestureLockViewController::gestureLockViewDidEndWithPasscode(shell::GestureLockView&,
                                                                  const std::string& passcode) {
  // The set test must stay ahead of the change test. modifyGesturePasscode switches the mode to
  // kSet after a right drawing, and in the opposite order that same drawing would also be taken as
  // the first drawing of the new pattern.
  if (gestureLockSettingType == kSet) settingGesturePasscode(passcode);
  if (gestureLockSettingType == kChange) modifyGesturePasscode(passcode);
  if (gestureLockSettingType == kVerify) loginGesturePasscode(passcode);
}

// Takes both drawings of a new pattern, told apart by inputPassscodeCount. A drawing that is too
// short is turned away before the count rises, so it uses up neither turn.
void GestureLockViewController::settingGesturePasscode(const std::string& passcode) {
  if (nodeCount(passcode) < shell::kGestureMinNodes) {
    hint(shell::localizedText("portal_gesture_too_short"), true);
    return;
  }
  ++inputPassscodeCount;
  if (inputPassscodeCount == 1) {
    firstPasscode = passcode;
    hint(shell::localizedText("portal_gesture_draw_again"), false);
    return;
  }
  // The strings are compared, so the order of the nodes counts: "0,1,2,5" does not match
  // "5,2,1,0". After a mismatch the first drawing stays the reference, and a later drawing that
  // equals it is accepted.
  if (passcode != firstPasscode) {
    hint(shell::localizedText("portal_gesture_mismatch"), true);
    return;
  }
  if (!shell::gesture::storePattern(userid(), firstPasscode)) {
    // Nothing was kept: the user draws again rather than leave with no lock.
    inputPassscodeCount = 0;
    firstPasscode.clear();
    hint(shell::localizedText("portal_gesture_not_stored"), true);
    shell::Hud::showWarningWithText(shell::localizedText("portal_gesture_not_stored"));
    return;
  }
  hint(shell::localizedText("portal_gesture_set"), false);
  shell::Hud::showWarningWithText(shell::localizedText("portal_gesture_set"));
  // The page stays up for the delay so that the message can be read; if it has gone by then,
  // nothing is left to close.
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(shell::kGestureDelayMillis), this, [weak] {
    if (auto self = std::static_pointer_cast<GestureLockViewController>(weak.lock())) self->closePage(true);
  });
}

// Reads, raises and writes back the stored count, so closing and reopening the page does not reset
// it. With a limit of five, a stored 3 becomes 4 and returns false, and a stored 4 becomes 5 and
// returns true.
bool GestureLockViewController::countFailure() {
  const int count = shell::gesture::failureCount(userid()) + 1;
  shell::gesture::setFailureCount(userid(), count);
  return count >= shell::kGestureMaxFailures;
}

void GestureLockViewController::lockOut(int32_t sourceType, const std::string& toast) {
  // Five wrong drawings in a row: the pattern is gone; only the full login is left.
  shell::gesture::wipe(userid());
  shell::Hud::showWarningWithText(toast);
  // From here drawNodes returns false, so no further drawing is reported while the form is
  // awaited.
  lockView->userInteractionEnabled = false;
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(shell::kGestureDelayMillis), this,
                                              [weak, sourceType] {
                                                auto self =
                                                    std::static_pointer_cast<GestureLockViewController>(weak.lock());
                                                if (self) self->askForForm(sourceType, false, false);
                                              });
}

// Checks the current pattern before a new one may be drawn. A drawing that is too short is not
// counted as a failure here, unlike in loginGesturePasscode.
void GestureLockViewController::modifyGesturePasscode(const std::string& passcode) {
  if (nodeCount(passcode) < shell::kGestureMinNodes) {
    hint(shell::localizedText("portal_gesture_too_short"), true);
    return;
  }
  if (shell::gesture::verifyPattern(userid(), passcode)) {
    shell::gesture::setFailureCount(userid(), 0);
    // The next drawing must be taken as the first of the new pair, whatever was counted before.
    inputPassscodeCount = 0;
    gestureLockSettingType = kSet;
    updateGestureViewWithType(kSet);
    // Must come after the mode update, which puts up the general drawing hint that this one
    // replaces.
    hint(shell::localizedText("portal_gesture_draw_new"), false);
    return;
  }
  if (countFailure()) {
    lockOut(1, shell::localizedText("portal_gesture_locked_reset"));
  } else {
    hint(shell::localizedText("portal_gesture_wrong_old"), true);
  }
}

// A drawing that is too short is never checked against the store, but it does count as a wrong
// one.
void GestureLockViewController::loginGesturePasscode(const std::string& passcode) {
  const bool shortDrawing = nodeCount(passcode) < shell::kGestureMinNodes;
  if (!shortDrawing && shell::gesture::verifyPattern(userid(), passcode)) {
    shell::gesture::setFailureCount(userid(), 0);
    hint(shell::localizedText("portal_gesture_right"), false);
    progress->show();
    requestLogin();
    return;
  }
  if (countFailure()) {
    // The saved-password mark is cleared when the last wrong drawing was long enough to be
    // checked; the lockout follows in both cases.
    if (!shortDrawing) clearPasswordSetting();
    lockOut(0, shell::localizedText("portal_gesture_locked"));
    return;
  }
  // Reads the count that countFailure has just stored: with a limit of five and two failures the
  // user is told 3.
  hint(shell::localizedFormat("portal_gesture_tries_left",
                               std::to_string(shell::kGestureMaxFailures - shell::gesture::failureCount(userid()))),
       true);
}

// Needs a loaded account, as the pointer is not checked; a missing name or password is sent as an
// empty string. The provider answers through the delegate set in viewDidLoad.
void GestureLockViewController::requestLogin() {
  loginDataProvider->setParamListWithUserNamePassword(account->loginName.value_or(""), account->password.value_or(""));
  loginDataProvider->refresh();
}

void GestureLockViewController::querySuccessed(DataProvider* provider) {
  QZViewController::querySuccessed(provider);
  // Answers from providers other than the page's own login go to the base class alone.
  if (provider != loginDataProvider.get()) return;
  progress->hide();
  // Read from the manager again rather than from the page's own pointer; the manager must hold an
  // account at this point.
  const REZAAccount& a = *REZAAccountManager::sharedInstance().account();
  shell::ImEntry::current().imLoginWithNameAndPasswordCompletionHandler(a.loginName.value_or(""),
                                                                       a.password.value_or(""), nullptr);
  // The login manager hears of the success in the dismissal's completion, not before the page is
  // asked to close.
  dismissViewControllerAnimated(true, [] { LoginManager::sharedInstance().loginSuccesBlock(true); });
}

void GestureLockViewController::netRequestFailed(DataProvider* provider) {
  QZViewController::netRequestFailed(provider);
  if (provider != loginDataProvider.get()) return;
  askForForm(0, false, true);
  // A plain connection failure, or a failure without an error object, brings up the form with no
  // alert; other errors show both.
  if (provider->requestError && provider->requestError->code != networks::kConnectionFailureErrorType) {
    platform::ui::AlertView::make(shell::localizedText("portal_alert_title"), shell::localizedText("portal_request_timeout"), nullptr, shell::localizedText("confirm"))->show();
  }
  progress->hide();
}

void GestureLockViewController::closePage(bool animated) { dismissViewControllerAnimated(animated); }

void GestureLockViewController::askForForm(int32_t sourceType, bool deletePatternAfterLogin, bool blockTouches,
                                           bool alwaysAnimated, bool unblockPage) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Copied now because the form may end after the page is gone, and the count and pattern still
  // have to be updated for this user.
  const std::string user = userid();
  LoginManager::sharedInstance().userLoginSourceTypeCompleteIsExecuteLastCompletion(
      *this, sourceType,
      [weak, user, deletePatternAfterLogin, blockTouches, alwaysAnimated, unblockPage](bool success) {
        // The name and password prove the user as a right drawing does: the
        // count of wrong drawings starts again.
        if (success) shell::gesture::setFailureCount(user, 0);
        // Done before the page is looked up, so a successful login takes effect in the store even
        // when the page no longer exists.
        if (success && deletePatternAfterLogin) shell::gesture::wipe(user);
        auto self = weak.lock();
        if (!self) return;
        if (blockTouches) platform::ui::Application::shared().beginIgnoringInteractionEvents();
        // The page closes after a cancelled or failed form too. Without alwaysAnimated, a success
        // closes it at once and a failure with animation.
        self->dismissViewControllerAnimated(alwaysAnimated || !success);
        if (blockTouches) platform::ui::Application::shared().endIgnoringInteractionEvents();
        if (unblockPage) self->view()->userInteractionEnabled = true;
      },
      true);
}

// The pattern is wiped only if the form's login succeeds; a user who backs out of the form keeps
// it.
void GestureLockViewController::forgotGesturePasscode() {
  clearPasswordSetting();
  // The page takes no touches until the form it asks for has ended.
  view()->userInteractionEnabled = false;
  askForForm(gestureLockSettingType == kChange ? 1 : 0, true, false, true, true);
}

// Unlike the forgotten-pattern button, this leaves the stored pattern in place after the login, so
// it can be drawn again next time.
void GestureLockViewController::useGeneralLoginBtnAction() {
  clearPasswordSetting();
  askForForm(0, false, true);
}

void GestureLockViewController::cancelBtn() {
  // A lock the login manager put up for a login ends that login when it is
  // closed: the caller hears NO, and the manager takes the next login.
  if (gestureLockSettingType == kVerify && LoginManager::sharedInstance().isShowLogin) {
    // The waiting caller is told in the completion, once the page has been dismissed.
    dismissViewControllerAnimated(true, [] { LoginManager::sharedInstance().loginSuccesBlock(false); });
    return;
  }
  closePage(true);
}

// Changes the account object itself, which the page shares with other holders of the pointer;
// without an account it does nothing.
void GestureLockViewController::clearPasswordSetting() {
  if (account) account->isSavePasswordStatus = false;
}
