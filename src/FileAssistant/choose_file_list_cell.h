// The row of the chat's file message picker and its state display.
//
// ChooseFileListCell finds its views by tag: the file-type icon (110) with a
// clear transfer button over it (116, the row number in its hidden label
// 119) and the state icon at its bottom right corner (120); the name (111),
// size (112), expired text (113), time (114), source (115), the progress bar
// that replaces time and source while a transfer runs (118), and the select
// button (117). The selection layout puts the select button at the left;
// the plain layout moves everything else 60 points left and hides it.
#pragma once

#include <string>

#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace fileassistant {

class ChooseFileListCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kIconTag = 110, kNameTag = 111, kSizeTag = 112, kExpiredTag = 113, kTimeTag = 114,
                       kSourceTag = 115, kTransferTag = 116, kSelectTag = 117, kProgressTag = 118, kRowTag = 119,
                       kStateIconTag = 120;
  static constexpr double kRowHeight = 64;

  explicit ChooseFileListCell(const std::string& reuseIdentifier);

  // Icon, name, size, time and the select button's mark from the record.
  static void configureCellAndConvRecord(platform::ui::TableViewCell& cell, const ConvRecord& record);
  // The selection layout (true) or the plain one.
  static void configureCellEditState(platform::ui::TableViewCell& cell, bool editState);
};

}  // namespace fileassistant
