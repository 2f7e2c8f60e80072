// Badges for new apps and pending app notices: one badge per host view
// (an app icon or a tab item's view) that switches between a "new" pill, a
// dot, a count and nothing; and a fixed "New" pill of its own.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/view.h"

class NewAPPTagUtil {
 public:
  static constexpr int kBadgeTag = 100;
  static constexpr int kLabelTag = 101;
  static void addAppTagView(platform::ui::View& host);
  // "new": the pill; any other text: a dot; empty: nothing.
  static void displayaddAppTagViewWithText(platform::ui::View& host, const std::string& text);
  // "new": the pill; "Push": a dot; a count from 1 (shown up to "999+");
  // 0, no number or no text: nothing; a negative count changes nothing.
  static void displayaddTagViewOnTabarWithText(platform::ui::View& host, const std::optional<std::string>& text);
};

class NewAppTagView : public platform::ui::View {
 public:
  explicit NewAppTagView(platform::ui::Rect frame);
};
