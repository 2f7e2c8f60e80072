/*
 * Builds avatar views that carry four presence badges and decides which of them, if any, is
 * visible for an employee. The two makers add the badges as subviews under fixed tags; the setters
 * put in the portrait, hide the four badges and uncover the one whose picture name badgeName
 * returns. A hidden state wins over status and login type, and the signed-in user's own badge
 * stays hidden unless the caller asks for it. Nothing is remembered between calls, as the badges
 * are found again by tag in the view passed in. The conversation rows receive the same avatar and
 * badge rule through installConversationLogos.
 */
#include "org/user_display_util.h"

#include <string>

#include "Conv/list/conversation_logo.h"
#include "org/signed_in_user.h"
#include "platform/checked_numbers.h"
#include "session/session_services.h"
#include "store/directory/directory_conn.h"
#include "store/records/conversation.h"
#include "store/records/permission_model.h"
#include "store/records/emp.h"
#include "util/ui/ImageUtil.h"

using namespace platform::ui;

namespace {

// Runs parallel to kBadgePictures: makeAvatar and the display method pair tag and picture by
// index, so both arrays must keep the same order.
constexpr int kBadgeTags[] = {UserDisplayUtil::kPhoneBadgeTag, UserDisplayUtil::kLeaveBadgeTag,
                              UserDisplayUtil::kPcBadgeTag, UserDisplayUtil::kOfflineBadgeTag};
// The names are also keys: badgeName returns one of them and the display method compares the text,
// so a rename has to be made in both places.
constexpr const char* kBadgePictures[] = {"cell_phone", "status_leave", "pc_login", "offline_icon"};
constexpr double kBadgeSidePoints = 15;

// No badge is hidden here; that is left to the setters, which begin by hiding all four.
std::shared_ptr<ImageView> makeAvatar(double side, Point badgeAt) {
  auto view = std::make_shared<ImageView>(Rect(0, 0, side, side));
  view->contentMode = ContentMode::ScaleAspectFit;
  for (int i = 0; i < 4; ++i) {
    auto picture = Image::pictureNamed(kBadgePictures[i]);
    // Without artwork of its own a badge still tells the states apart by
    // colour: green online, orange away, grey offline.
    if (!picture || picture->isPlaceholder) {
      // Same order as kBadgePictures, so index 2, the PC login, gets the blue.
      const Color colours[] = {Color::rgb255(76, 175, 80), Color::rgb255(255, 152, 0), Color::rgb255(33, 150, 243),
                               Color::rgb255(158, 158, 158)};
      picture = Image::filled(colours[i], Size{kBadgeSidePoints, kBadgeSidePoints}, 2);
    }
    auto badge = std::make_shared<ImageView>(picture);
    // Half the side, 7.5 points, turns the 15-point square into a circle.
    badge->cornerRadius = kBadgeSidePoints / 2;
    badge->clipsToBounds = true;
    badge->setFrame(Rect(badgeAt.x, badgeAt.y, kBadgeSidePoints, kBadgeSidePoints));
    badge->tag = kBadgeTags[i];
    badge->accessibilityLabel = kBadgePictures[i];
    view->addSubview(badge);
  }
  return view;
}

// An employee without a permission record counts as showing the state.
bool hidesState(const Emp& emp) { return emp.permission && emp.permission->hideState(); }

AvatarEmp avatarOf(const Emp& emp) {
  AvatarEmp a;
  a.emp_id = emp.emp_id();
  a.emp_logo = emp.emp_logo();
  a.emp_sex = emp.emp_sex;
  a.hideState = hidesState(emp);
  return a;
}

int currentUserId() { return org::signedInUserIdNumber(); }

// A view that lacks a badge is left alone, as its tag finds nothing.
void hideBadges(ImageView& view) {
  for (int tag : kBadgeTags) {
    if (View* badge = view.viewWithTag(tag)) badge->hidden = true;
  }
}

}  // namespace

// The 15-point badge spans x 35 to 50 and y 33 to 48, so it overhangs the 48-point portrait by 2
// on the right.
std::shared_ptr<ImageView> UserDisplayUtil::getUserLogoView() { return makeAvatar(48, Point{35, 33}); }

std::shared_ptr<ImageView> UserDisplayUtil::getUserChatLogoView() { return makeAvatar(40, Point{27, 25}); }

void UserDisplayUtil::setUserLogoViewAndEmp(ImageView& view, const Emp& emp) {
  view.image = ImageUtil::getEmpLogo(avatarOf(emp));
  displayLittleViewAndEmp(view, emp);
}

void UserDisplayUtil::setUserLogoViewAndEmpAndDisplayCurUserStatus(ImageView& view, const Emp& emp,
                                                                   bool displayCurUserStatus) {
  view.image = ImageUtil::getEmpLogo(avatarOf(emp));
  displayLittleViewAndEmpAndDisplayCurUserStatus(view, emp, displayCurUserStatus);
}

// A reused view may still show a badge from its last person, hence the hiding.
void UserDisplayUtil::setOnlineUserLogoViewAndEmp(ImageView& view, const Emp& emp) {
  view.image = ImageUtil::getOnlineEmpLogo(avatarOf(emp));
  hideBadges(view);
}

void UserDisplayUtil::displayLittleViewAndEmp(ImageView& view, const Emp& emp) {
  displayLittleViewAndEmpAndDisplayCurUserStatus(view, emp, false);
}

// The order of the tests is the rule: hidden state first, then status 0 split by login type (3
// gives pc_login, other values cell_phone), then status 1 as leave whatever the login type. Any
// other status is offline.
const char* UserDisplayUtil::badgeName(const Emp& emp) {
  if (hidesState(emp)) return "";
  if (emp.emp_status() == 0) return emp.loginType() == 3 ? "pc_login" : "cell_phone";
  if (emp.emp_status() == 1) return "status_leave";
  return "offline_icon";
}

void UserDisplayUtil::displayLittleViewAndEmpAndDisplayCurUserStatus(ImageView& view, const Emp& emp,
                                                                     bool displayCurUserStatus) {
  hideBadges(view);
  // Comes after hideBadges, so a view reused for the signed-in user also loses the badge of the
  // person before.
  if (!displayCurUserStatus && emp.emp_id() == currentUserId()) return;
  const std::string shown = badgeName(emp);
  for (int i = 0; i < 4; ++i) {
    if (shown == kBadgePictures[i]) {
      if (View* badge = view.viewWithTag(kBadgeTags[i])) badge->hidden = false;
    }
  }
}

// Status 1 counts here too, though badgeName shows such an employee as status_leave.
bool UserDisplayUtil::isLoginWithCellPhone(const Emp& emp) {
  return !hidesState(emp) && (emp.emp_status() == 0 || emp.emp_status() == 1) && emp.loginType() != 3;
}

bool UserDisplayUtil::isLoginWithPC(const Emp& emp) {
  return !hidesState(emp) && emp.emp_status() == 0 && emp.loginType() == 3;
}

void UserDisplayUtil::setNameColorAndEmpStatus(Label& label, int /*status*/) {
  label.textColor = Color::rgb255(115, 115, 115);
}

// A hidden state leaves the label in the colour it already had.
void UserDisplayUtil::setNameColorAndEmp(Label& label, const Emp& emp) {
  if (hidesState(emp)) return;
  label.textColor = (emp.emp_status() == 0 || emp.emp_status() == 1) ? Color{0, 0.478, 1, 1} : Color::black();
}

void UserDisplayUtil::setUserLogoViewAndConversation(ImageView& view, const Conversation& conv) {
  ConversationLogo::setUserLogoViewAndConversation(view, conv);
}

void UserDisplayUtil::setUserLogoViewAndEmpPermission(ImageView& view, int hidden) {
  Conversation placeholder;
  placeholder.recordType = 0;
  placeholder.conv_type = 0;
  if (hidden != 0) {
    auto peer = std::make_shared<Emp>();
    peer->permission = std::make_shared<PermissionModel>();
    peer->permission->setPermission(0b00000100);  // the state-hidden digit
    placeholder.emp = peer;
  }
  ConversationLogo::setUserLogoViewAndConversation(view, placeholder);
}

void UserDisplayUtil::installConversationLogos() {
  // Stops the build if the tag range known to the conversation rows drifts from the one used here.
  static_assert(ConversationLogo::kFirstBadgeTag == kPhoneBadgeTag && ConversationLogo::kLastBadgeTag == kOfflineBadgeTag);
  ConversationLogo::PersonLogo person;
  person.listAvatar = [] { return getUserLogoView(); };
  person.portraitWithPresence = [](ImageView& view, const Emp& emp) {
    // With true, the signed-in user's own portrait gets its badge as well.
    setUserLogoViewAndEmpAndDisplayCurUserStatus(view, emp, true);
  };
  ConversationLogo::installPersonLogo(std::move(person));
}
