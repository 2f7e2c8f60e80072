// The language row: a title and the checkmark of the chosen language.
#pragma once

#include <memory>

#include "Utils/group_table_view_cell.h"
#include "platform/ui/label.h"

class LanguageSelectCell : public GroupTableViewCell {
 public:
  LanguageSelectCell();
  static std::shared_ptr<LanguageSelectCell> loadFromXib() { return std::make_shared<LanguageSelectCell>(); }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> titleLabel;
};
