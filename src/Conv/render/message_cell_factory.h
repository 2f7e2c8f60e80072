// What a message list needs to show a record as a row. Prepare each record
// once when it is loaded or changed (talkSessionUtil::setPropertyOfConvRecord),
// ask messageRowHeight for its row height (it also stores the body size the
// cell lays out from), then take the cell with messageCellForRecord and
// fill it with configureMessageCell.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace platform::ui {
class TableView;
}

namespace conv {

// The reuse identifier of the cell class that shows the record:
// "linkTextCellID", "faceTextCellID", "normalTextCellID" (plain text and
// long messages), "picMsgCellID", "audioMsgCellID", "fileMsgCellID",
// "groupInfoMsgCellID"; empty for a kind no cell shows.
std::string messageCellReuseIdentifier(const ConvRecord& record);

// A new cell of the record's kind; nothing for a kind no cell shows.
platform::ui::TableViewCellPtr newMessageCell(const ConvRecord& record);

// Runs once on every newly made cell (a screen installs its gestures).
using MessageCellCreated = std::function<void(platform::ui::TableViewCell& cell, const ConvRecord& record)>;

// The table's reusable cell of the record's kind, or a new one. A kind no
// cell shows gets an empty plain cell, so the table always has a row.
platform::ui::TableViewCellPtr messageCellForRecord(platform::ui::TableView& table, const ConvRecord& record,
                                                    const MessageCellCreated& created = {});

// The row height; stores the record's body size (msgSize).
double messageRowHeight(ConvRecord& record);

// Fills the cell for the record: the whole message, and for a file its
// transfer state text and control.
void configureMessageCell(platform::ui::TableViewCell& cell, const ConvRecord& record);

}  // namespace conv
