// One hit of the history search: the sender's avatar, the sender's name,
// the message text with the search text highlighted, and the time.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/ui/table_view_cell.h"

class LastRecordView;

class chatRecordCell : public platform::ui::TableViewCell {
 public:
  static constexpr int kAvatarTag = 10001;
  static constexpr int kNameTag = 10002;
  static constexpr int kBodyTag = 10003;
  static constexpr int kTimeTag = 10004;

  chatRecordCell(platform::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  const float iconX = 3, iconY = 8, iconWidth = 50, iconHeight = 48;

  // Fills the row from a hit of the history search; the text to highlight
  // is set on the body view (bodyView().specialStr) before.
  void configCellWithConvRecord(const nlohmann::json& hit);
  LastRecordView& bodyView();
};
