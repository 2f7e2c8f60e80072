// The logo of a conversation on the rows that list conversations, chosen by
// the conversation's kind: the peer's portrait with its presence badge for a
// single chat, the stored merged logo or the group picture for a group, an
// account's or app's own logo, or the picture of the kind.
//
// Avatars with presence badges belong to the directory library above this
// one; it hands in its avatar view and badge rule at start-up. Until then
// rows get a plain avatar and single chats the portrait alone.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/image_view.h"

class Conversation;
class Emp;

class ConversationLogo {
 public:
  // The tags of the four presence badges an avatar view may hold.
  static constexpr int kFirstBadgeTag = 1000, kLastBadgeTag = 1003;

  struct PersonLogo {
    // A new 48 x 48 list avatar with its badges.
    std::function<std::shared_ptr<platform::ui::ImageView>()> listAvatar;
    // The employee's portrait and the one badge of its presence; the
    // current user's own presence is shown too.
    std::function<void(platform::ui::ImageView&, const Emp&)> portraitWithPresence;
  };
  // Empty members keep the defaults.
  static void installPersonLogo(PersonLogo person);

  ConversationLogo() = delete;

  static std::shared_ptr<platform::ui::ImageView> getUserLogoView();
  // Hides the view's badges (those it has), then sets its image by the
  // conversation's kind. When no image is found (an unknown record type, a
  // merged logo file that cannot be read) the image stays as it was.
  static void setUserLogoViewAndConversation(platform::ui::ImageView& view, const Conversation& conv);
  // Hides the view's badges, then shows the employee's portrait with the
  // badge of its presence (the current user's own too, once the directory
  // library has handed in its rule).
  static void setUserLogoViewAndEmp(platform::ui::ImageView& view, const Emp& emp);
};
