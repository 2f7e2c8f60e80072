// The grouped rows of the personal pages: the me page's rows with an icon,
// the settings rows with an arrow (and a red dot or a switch), the cache
// rows with their size and clear button, and the language rows with their
// checkmark.
#pragma once

#include <memory>
#include <string>

#include "Utils/group_table_view_cell.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"

class DefaultCell : public GroupTableViewCell {
 public:
  DefaultCell();
  static std::shared_ptr<DefaultCell> loadFromXib() { return std::make_shared<DefaultCell>(); }
  void setImageName(const std::string& name);
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> cellImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
};

class SettingCell : public GroupTableViewCell {
 public:
  SettingCell();
  static std::shared_ptr<SettingCell> loadFromXib() { return std::make_shared<SettingCell>(); }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::ImageView> accessory;
  std::shared_ptr<platform::ui::View> redDot;
};

// A profile row: the field's name on the left, its value to the right of
// it, wrapping over as many lines as it takes.
class OfficeMeInfoCell : public GroupTableViewCell {
 public:
  OfficeMeInfoCell();
  static std::shared_ptr<OfficeMeInfoCell> loadFromXib() { return std::make_shared<OfficeMeInfoCell>(); }
  void layoutSubviews() override;
  // The widths a row with this title gives its title and its value, for
  // the page that measures the row's height.
  static double titleWidth(const std::string& title);
  static double valueWidth(const std::string& title);

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> subTitleLabel;
  std::shared_ptr<platform::ui::ImageView> accessory;
  std::shared_ptr<platform::ui::ImageView> lineImageView;
};

class ClearCacheTableViewCell : public GroupTableViewCell {
 public:
  ClearCacheTableViewCell();
  static std::shared_ptr<ClearCacheTableViewCell> loadFromXib() {
    return std::make_shared<ClearCacheTableViewCell>();
  }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> cacheLabel;
  std::shared_ptr<platform::ui::Button> clearButton;
};

class LanguageSelectCell : public GroupTableViewCell {
 public:
  LanguageSelectCell();
  static std::shared_ptr<LanguageSelectCell> loadFromXib() { return std::make_shared<LanguageSelectCell>(); }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> titleLabel;
};

namespace office {
// Makes a row a clear spacer: no title, no selection, no lines.
void makeSpacer(GroupTableViewCell& cell);
// Places the drawn bottom line for the row's position (none for spacers).
void layoutSeparator(GroupTableViewCell& cell);
}  // namespace office
