// The service hall's list row: the service's icon, name and short text,
// its last message time, its unread count as a red badge, and a pin mark
// and a grey background while the row is pinned to the top. Swiping it offers pinning through the list page.
#pragma once

#include <memory>
#include <string>

#include "NetWorks/cache/portal_store.h"
#include "Utils/controls/badge_view_item.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class OfficeServiceListCell : public platform::ui::TableViewCell {
 public:
  static constexpr double kSeparatorHeightPoints = 0.5;
  OfficeServiceListCell();
  static std::shared_ptr<OfficeServiceListCell> loadFromXib() { return std::make_shared<OfficeServiceListCell>(); }

  void setEntityPlaceImageName(const networks::ObjectPtr& entity, const std::string& placeImageName);
  void setIsSettingUp(bool up);
  bool isSettingUp() const { return settingUp_; }
  void layoutSubviews() override;
  std::string consoleDescription() const override;

  std::shared_ptr<platform::ui::ImageView> iconImageView;
  std::shared_ptr<platform::ui::Label> nameLabel;
  std::shared_ptr<platform::ui::Label> detailLabel;
  std::shared_ptr<platform::ui::Label> dateTimeLabel;
  std::shared_ptr<platform::ui::ImageView> upMarkView;
  std::shared_ptr<UIBadgeViewItem> badegView;
  std::shared_ptr<platform::ui::ImageView> separateLineImageView;
  networks::ObjectPtr entity;
  void* swipeDelegate = nullptr;  // the list page that offers the pin buttons; not owned

 private:
  bool settingUp_ = false;
};
