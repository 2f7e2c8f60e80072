// The rows of a mass message's conversation, shared by the chat and the
// history screens: each record is a card in a section of its own (section
// 0 is the loading row), of the card class of its kind, under a 30-point
// header that holds the time line when the record shows a time. A group
// notice line is a tip row without a header.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace conv {

inline constexpr double kMassHeaderHeight = 30;

// Whether a card class shows the record's kind: a group notice line (8),
// text (0), picture (1), voice clip (2), long message (7).
bool hasMassCard(const ConvRecord& record);
// The card's height, by the card class of the record's kind (a text card
// for any other kind).
double massRowHeight(ConvRecord& record);
// A dequeued or new card for the record ("group_info_cell_id",
// "mass_text_cell_id", "mass_pic_cell_id", "mass_record_msg_id",
// "long_msg_cell_id"; a text card for any other kind), filled: the sending
// spinner of an own text or picture on its way (send state 0 or 2), the
// failure mark of an own card that failed. `made` runs once for each new
// message card (not for a notice line): the screen adds its taps there.
platform::ui::TableViewCellPtr massCellForRecord(platform::ui::TableView& table, ConvRecord& record,
                                                 const std::function<void(platform::ui::TableViewCell&)>& made);
// Adds the failure mark (tag 301, hidden) to a message card; `tapped` runs
// with the card when the mark is tapped.
void addFailMarkToMassCell(platform::ui::TableViewCell& cell,
                           std::function<void(platform::ui::TableViewCell&)> tapped);
// The header of a record's section: 30 points but none for a notice line;
// the time line only when the record shows its time.
double massHeaderHeight(const ConvRecord& record);
std::shared_ptr<platform::ui::View> massHeaderView(const ConvRecord& record);
// The tap on a card's reply counter: the loading indicator shows and
// `lookUp` runs shortly after on the main loop (cancelled with `owner`'s
// requests).
void showMassReplyLookup(const void* owner, std::function<void()> lookUp);

}  // namespace conv
