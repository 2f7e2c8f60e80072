// The row of a flight-group conversation: its logo with the unread badge,
// name, time and one line of the last message.
#pragma once

#include <string>

#include "platform/ui/table_view_cell.h"

class Conversation;

class FltGroupListViewUtil {
 public:
  static constexpr int kLogoTag = 1, kNameTag = 2, kTimeTag = 3, kMessageTag = 4;
  static platform::ui::TableViewCellPtr initCell(const std::string& reuseIdentifier);
  static void configCellAndConversation(platform::ui::TableViewCell& cell, Conversation& conv);
};
