// The rows of the file assistant and of the local files picker. They only
// build, lay out and style their views; the screens fill and connect them.
//
// FileAssistantListCell finds its views by tag: the file-type icon (110),
// name (111), size (112), state text (113), time (114), source (115),
// transfer button (116) with the row number in its hidden label (119),
// select button (117) and progress bar (118). It has a plain layout and a
// selection layout, which moves the row's details right of the select
// button and hides the transfer button.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class ConvRecord;

namespace fileassistant {

class FileAssistantListCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kIconTag = 110, kNameTag = 111, kSizeTag = 112, kStateTag = 113, kTimeTag = 114,
                       kSourceTag = 115, kTransferTag = 116, kSelectTag = 117, kProgressTag = 118, kRowTag = 119;

  explicit FileAssistantListCell(const std::string& reuseIdentifier);

  // Icon, name, size, time and the select button's mark from the record.
  static void configureCellAndConvRecord(platform::ui::TableViewCell& cell, const ConvRecord& record);
  // The selection layout (true) or the plain one.
  static void configureCellEditState(platform::ui::TableViewCell& cell, bool editState);
};

// One file of the "receiveFile" folder: icon, name, size, date, and a
// select button on top of a wider select area at the row's left.
class LocalFileListCell : public platform::ui::TableViewCell {
 public:
  explicit LocalFileListCell(const std::string& reuseIdentifier);

  std::shared_ptr<platform::ui::ImageView> fileIconView;
  std::shared_ptr<platform::ui::Label> fileNameLabel;
  std::shared_ptr<platform::ui::Label> fileSizeLabel;
  std::shared_ptr<platform::ui::Label> fileCreateDateLabel;
  std::shared_ptr<platform::ui::ImageView> isSelectBtnView;
  std::shared_ptr<platform::ui::Button> isSelectBtn;
};

}  // namespace fileassistant
