// A message row of the chat list, made by the message cell factory and
// filled for its record, with what the chat screen adds: the sending
// spinner (tag 302) of an own message while it goes, and the failure mark
// (tag 301) of an own message that failed, whose tap asks to send again.
// makeChatRow is the one place that makes a row.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace conv {

inline constexpr int kFailureMarkTag = 301;
inline constexpr int kSendingSpinnerTag = 302;

// The row of a record; onFailureMark runs with the row's cell when its
// failure mark is tapped, onCreated once with each cell the row makes new
// (the screen attaches its own gestures there).
platform::ui::TableViewCellPtr makeChatRow(platform::ui::TableView& table, ConvRecord& record,
                                           std::function<void(platform::ui::TableViewCell&)> onFailureMark,
                                           std::function<void(platform::ui::TableViewCell&)> onCreated = {});
// Its height (measured from the record's body).
double chatRowHeight(ConvRecord& record);

}  // namespace conv
