// The chat list's own plain message row, used until the message cells of
// the rendering library take over: the time separator, the sender's name
// and the text (faces as "[表情]"), on the right for the user's own
// messages, with the sending spinner (tag 302) and the failure mark (tag
// 301) beside an own message. makeChatRow is the one place that makes a
// row, so the cell factory can replace it.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace conv {

inline constexpr int kFailureMarkTag = 301;
inline constexpr int kSendingSpinnerTag = 302;

// The row of a record; onFailureMark runs when the failure mark is tapped.
platform::ui::TableViewCellPtr makeChatRow(platform::ui::TableView& table, ConvRecord& record,
                                           std::function<void()> onFailureMark);

}  // namespace conv
