// A message row of the chat list, made by the message cell factory and
// filled for its record, with what the chat screen adds: the sending
// spinner (tag 302) of an own message while it goes, and the failure mark
// (tag 301) of an own message that failed, whose tap asks to send again,
// and whether the receipt tips (tag 910) take a tap. makeChatRow is the one
// place that makes a row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace conv {

class ChatHost;

inline constexpr int kFailureMarkTag = 301;
inline constexpr int kSendingSpinnerTag = 302;

// Which receipt tips take a tap: the chat screen's own ones (read state)
// and received ones (the read notice by hand), or, on the history screens,
// own ones only.
enum class ReceiptTipsTaps { OwnAndReceived, OwnOnly };

// Whether the receipt tips of a record take touches in a conversation of
// that kind: a received receipt message while its read notice is unsent
// (where received ones take taps); an own one in a group, not in a single
// chat (one reader, whose state the tips show already); nothing (the
// cell's own state) for an own one in other kinds; never for a message that
// asks no receipt.
std::optional<bool> receiptTipsTakeTouches(const ConvRecord& record, int32_t talkType, ReceiptTipsTaps taps);

// The row of a record in a conversation of the kind; onFailureMark runs with the row's cell when its
// failure mark is tapped, onCreated once with each cell the row makes new
// (the screen attaches its own gestures there).
platform::ui::TableViewCellPtr makeChatRow(platform::ui::TableView& table, ConvRecord& record, int32_t talkType,
                                           ReceiptTipsTaps taps,
                                           std::function<void(platform::ui::TableViewCell&)> onFailureMark,
                                           std::function<void(platform::ui::TableViewCell&)> onCreated = {});
// The transfer views of a history screen's row: an own picture's label
// while it goes up, a picture's or a file's bar while it comes down (the
// running download reports to it), an own file's bar while it goes up.
void showHistoryTransferViews(const ConvRecord& record, platform::ui::TableViewCell& cell);
// Its height (measured from the record's body).
double chatRowHeight(ConvRecord& record);
// The new-message dot of a voice row: shown for a received clip that is on
// the device and was never played, hidden otherwise.
void showUnheardDot(platform::ui::TableViewCell& cell, const ConvRecord& record, bool clipOnDevice);
// The index in the chat's shown records of the row that holds the view
// (the record its cell shows now: cells are reused), or -1.
int shownIndexOfView(ChatHost& host, const platform::ui::View* view);
// Gives the row's view of the tag (once: a reused cell keeps its tap) a tap
// that runs onTap with the shown index of the row it sits in, while the
// chat page lives.
void addRowTap(ChatHost& host, platform::ui::TableViewCell& cell, int tag, std::function<void(int index)> onTap);

}  // namespace conv
