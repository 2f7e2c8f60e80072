// The avatar view with its four presence badges, the badge rule and the
// name colours that every IM row showing a person uses. Class operations
// only; the class holds no state.
#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class Conversation;
class Emp;

class UserDisplayUtil {
 public:
  static constexpr int kPhoneBadgeTag = 1000;
  static constexpr int kLeaveBadgeTag = 1001;
  static constexpr int kPcBadgeTag = 1002;
  static constexpr int kOfflineBadgeTag = 1003;

  UserDisplayUtil() = delete;

  // A 48 x 48 list avatar, badges at (35, 33).
  static std::shared_ptr<platform::ui::ImageView> getUserLogoView();
  // A 40 x 40 chat avatar, badges at (27, 25).
  static std::shared_ptr<platform::ui::ImageView> getUserChatLogoView();

  static void setUserLogoViewAndEmp(platform::ui::ImageView& view, const Emp& emp);
  static void setUserLogoViewAndEmpAndDisplayCurUserStatus(platform::ui::ImageView& view, const Emp& emp,
                                                           bool displayCurUserStatus);
  // The portrait without any badge.
  static void setOnlineUserLogoViewAndEmp(platform::ui::ImageView& view, const Emp& emp);
  static void displayLittleViewAndEmp(platform::ui::ImageView& view, const Emp& emp);
  static void displayLittleViewAndEmpAndDisplayCurUserStatus(platform::ui::ImageView& view, const Emp& emp,
                                                             bool displayCurUserStatus);

  static bool isLoginWithCellPhone(const Emp& emp);
  static bool isLoginWithPC(const Emp& emp);

  static void setNameColorAndEmpStatus(platform::ui::Label& label, int status);
  static void setNameColorAndEmp(platform::ui::Label& label, const Emp& emp);

  // The name of the one badge the employee shows ("" for none).
  static const char* badgeName(const Emp& emp);

  // The logo of a conversation by its kind (ConversationLogo's rule, which
  // draws people through the avatar and badges here).
  static void setUserLogoViewAndConversation(platform::ui::ImageView& view, const Conversation& conv);
  // The logo of a single chat whose peer is not known: the default portrait
  // with the phone badge. A non-zero `hidden` marks the unknown peer's
  // state as hidden, so the view shows no presence at all, as it would for
  // a known peer who hides it.
  static void setUserLogoViewAndEmpPermission(platform::ui::ImageView& view, int hidden);
  // Hands the list avatar and the badge rule to the conversation rows; once
  // at start-up.
  static void installConversationLogos();
};
