// One portal module (a service of a container) as a tappable button: its
// icon above its title, with a red count badge; and the dispatch that opens
// a module by its link type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "NetWorks/cache/portal_store.h"
#include "Utils/controls/badge_view_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class QZViewController;

class ModuleButton : public platform::ui::Button {
 public:
  ModuleButton();
  ~ModuleButton() override;
  static std::shared_ptr<ModuleButton> buttonWithType(int32_t type);
  static std::shared_ptr<ModuleButton> buttonWithTypeServiceEntity(int32_t type, const networks::ObjectPtr& entity);

  int32_t moduleButtonType() const { return moduleButtonType_; }
  void setModuleButtonType(int32_t type);
  int32_t badgeNumber() const { return badgeNumber_; }
  void setBadgeNumber(int32_t number);
  // The title again from the record, in the current language.
  void updateTitles();
  // Nothing before the first layout.
  UIBadgeViewItem* badgeView() const { return badge_.get(); }

  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> iconImageView;
  std::shared_ptr<platform::ui::Label> iconTitleLabel;
  networks::ObjectPtr serviceEntity;
  std::string url;
  int32_t urltype = 0;
  std::string appcode;

 private:
  int32_t moduleButtonType_ = 0;
  int32_t badgeNumber_ = 0;
  bool observing_ = false;
  std::shared_ptr<UIBadgeViewItem> badge_;
};

namespace shell {
// The record's title: its English name when the user chose English, else
// its name, with percent escapes decoded.
std::string moduleTitle(const networks::ManagedObject& entity);
// A text value of a record ("" when absent or not a text).
std::string textValue(const networks::ManagedObject& entity, const std::string& key);
// Opens a module from a page by its link type (1 in-app page, 2 web page,
// 3 other application, 4 system browser); any other type does nothing.
void didSelectedModuleButton(QZViewController& page, const networks::ObjectPtr& entity);
}  // namespace shell
