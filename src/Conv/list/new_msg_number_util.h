// The unread badge of a conversation row: nothing at 0, a small dot for a
// negative number, the count up to "99+" otherwise. The badge is found
// again by its tags (100 the badge, 101 its label), so callers keep no
// reference to it.
#pragma once

#include <string>

namespace platform::ui {
class View;
}

class NewMsgNumberUtil {
 public:
  static constexpr int kBadgeTag = 100;
  static constexpr int kLabelTag = 101;

  // Adds the hidden badge to the view once.
  static void addNewMsgNumberView(platform::ui::View& view);
  // Shows n in the badge of the view; a view without a badge is left alone.
  static void displayNewMsgNumber(platform::ui::View& view, int n);
  // The badge's text: "" for 0 and below (the dot has none), "99+" from 100.
  static std::string badgeText(int n);
};
