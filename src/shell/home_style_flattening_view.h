// The portal home's flat look: a background picture, a settings button and
// six module areas. The six fixed tiles (tags 201 to 206) show at first; the
// six slots (tags 1 to 6, each with a picture tagged 21 and a title tagged
// 22) lie under them and take the portal's home services once the tiles
// have faded. The layout follows the phone's screen height.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class HomeStyleFlatteningViewDelegate {
 public:
  virtual ~HomeStyleFlatteningViewDelegate() = default;
  // A fixed control: 201 to 206 the tiles, 207 the settings button.
  virtual void pushViewControllerWithtag(int /*tag*/) {}
  // A slot, 1 to 6.
  virtual void pushModeuleVCWithTag(int /*tag*/) {}
};

class HomeStyleFlatteningView : public platform::ui::View {
 public:
  static constexpr int kFirstTileTag = 201;
  static constexpr int kNewspaperTileTag = 205;
  static constexpr int kSettingTag = 207;
  static constexpr int kSlotPictureTag = 21;
  static constexpr int kSlotTitleTag = 22;
  static constexpr int kTileTitleTag = 23;
  static constexpr int kSlotButtonTagOffset = 10;
  static constexpr double kModuleFadeSeconds = 0.3;

  // The view for this phone's screen height (480, 568, 667 or 736 points);
  // nothing on another height or on a device that is not a phone.
  static std::shared_ptr<HomeStyleFlatteningView> loadFromXib();
  // The interface a screen height is laid out by ("" for none).
  static std::string interfaceNameForHeight(double heightPoints);

  // 1 shows the fixed tiles at once; 0 fades them out and hides them; any
  // other value does nothing.
  void setAppHomeModuleFromType(int type);
  // The tiles' titles from the string table, in the current language.
  void updateTileTitles();

  // Button actions: a fixed control tells its tag, a slot its number.
  void appHomeButton(platform::ui::Button& button);
  void ModuleButton(platform::ui::Button& button);

  std::shared_ptr<platform::ui::ImageView> bgImageView;
  std::shared_ptr<platform::ui::Button> settingBtn;
  HomeStyleFlatteningViewDelegate* delegate = nullptr;  // not owned
  std::string interfaceName;

 private:
  void build(double width, double height);
};
