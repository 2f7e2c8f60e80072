/*
 * Builds the portal home's flat look in code and reports its taps to a delegate. The factory picks
 * an interface name by screen height, then lays two layers over a background picture: six
 * transparent slots and, on the same frames, six fixed tiles, with the settings button on top.
 * Controls are found again by tag, so the tag numbers tie this view to its owner, which fills the
 * slots and switches the tiles off. A tap goes from the button's handler through a weak pointer to
 * the view, and from there to the delegate as a number.
 */
#include "shell/home_style_flattening_view.h"

#include <algorithm>
#include <cmath>

#include "Utils/controls/view_helpers.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/shell_texts.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

// Measures in points for areaFrame, addPictureAndTitle and build. Slots and tiles are laid out
// from the same values, so a tile covers its slot exactly.
constexpr double kGapPoints = 10;
constexpr double kBottomMarginPoints = 24;
constexpr double kIconPoints = 40;
constexpr double kTitleHeightPoints = 36;
constexpr double kSettingPoints = 44;

// One fixed tile: the tag it reports when tapped, the string table key of its title and the name
// of its icon. Its position in kTiles decides the area it takes, so reordering the rows moves the
// tiles on the screen while their tags go along.
struct Tile {
  int tag;
  const char* titleKey;
  const char* icon;
};
// The fixed tiles, in their order on the screen.
constexpr Tile kTiles[] = {
    {201, "NewsCenter", "icon_home_news"},   {202, "VideoCenter", "icon_home_video"},
    {203, "Monthly", "icon_home_monthly"},   {204, "OAOffice", "icon_home_office"},
    {205, "MobileNews", "icon_home_paper"},  {206, "SmileyWall", "icon_home_smile"},
};

// The background picture, which the console names by what it is rather
// than by its resource name.
class BackgroundImageView : public platform::ui::ImageView {
 public:
  std::string consoleDescription() const override {
    return "[" + shell::localizedText("portal_home_background") + "]";
  }
};

// A phone: a device that answers the phone idiom, or one too old to answer.
bool isPhone() { return !platform::ui::Device::current().isTablet(); }

// The frame of module area k (0..5) on a screen of the size: three columns,
// two rows, above the bottom edge.
Rect areaFrame(int k, double width, double height) {
  // On a 320 by 568 screen the side is floor((320 - 40) / 3) = 93 and the top is 568 - 24 - 186 -
  // 10 = 348. Area 4 then starts at x = 10 + 103 = 113 and y = 348 + 103 = 451, and ends at 544,
  // 24 points above the bottom edge.
  const double side = std::floor((width - 4 * kGapPoints) / 3);
  const double top = height - kBottomMarginPoints - 2 * side - kGapPoints;
  return Rect(kGapPoints + (k % 3) * (side + kGapPoints), top + (k / 3) * (side + kGapPoints), side, side);
}

// A picture above a white title, inside an area of the frame's size.
void addPictureAndTitle(platform::ui::View& area, const std::shared_ptr<platform::ui::ImageView>& picture,
                        const std::shared_ptr<platform::ui::Label>& title) {
  const Rect b = area.bounds();
  picture->setFrame(Rect((b.width() - kIconPoints) / 2, b.height() * 0.18, kIconPoints, kIconPoints));
  // The picture and the title take no touches themselves, so a tap on them counts for the button
  // they lie in.
  picture->userInteractionEnabled = false;
  title->setFrame(Rect(4, b.height() * 0.18 + kIconPoints + 4, b.width() - 8, kTitleHeightPoints));
  title->textColor = utils::colorWithString("#FFFFFF").value_or(Color::white());
  title->textAlignment = platform::ui::TextAlignment::Center;
  title->font = platform::ui::Font::systemFont(14);
  title->numberOfLines = 0;
  title->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  title->backgroundColor = Color::clear();
  title->userInteractionEnabled = false;
  area.addSubview(picture);
  area.addSubview(title);
}

}  // namespace

// Heights are compared exactly; one that is not listed gives an empty name, on which loadFromXib
// returns null.
std::string HomeStyleFlatteningView::interfaceNameForHeight(double heightPoints) {
  if (heightPoints == 480) return "HomeStyleFlatningView480h";
  if (heightPoints == 568) return "HomeStyleFlatteningView";
  if (heightPoints == 667) return "HomeView_iPhone6";
  if (heightPoints == 736) return "HomeView_iPhone6Plus";
  return "";
}

std::shared_ptr<HomeStyleFlatteningView> HomeStyleFlatteningView::loadFromXib() {
  if (!isPhone()) return nullptr;
  const platform::ui::Size screen = platform::ui::Screen::size();
  const std::string name = interfaceNameForHeight(screen.height);
  if (name.empty()) return nullptr;
  // A shared pointer must own the view before build runs, because build calls weak_from_this for
  // the tap handlers.
  auto view = std::make_shared<HomeStyleFlatteningView>();
  view->interfaceName = name;
  view->build(screen.width, screen.height);
  return view;
}

void HomeStyleFlatteningView::build(double width, double height) {
  setFrame(Rect(0, 0, width, height));
  backgroundColor = Color::rgb255(21, 43, 108);
  clipsToBounds = true;
  bgImageView = std::make_shared<BackgroundImageView>();
  bgImageView->setFrame(bounds());
  bgImageView->userInteractionEnabled = false;
  addSubview(bgImageView);

  // The handlers hold the view weakly: the view keeps its buttons, so a strong pointer inside them
  // would form a cycle that is never freed.
  std::weak_ptr<View> weak = weak_from_this();
  // The slots first, so that the tiles lie over them.
  for (int slot = 1; slot <= 6; ++slot) {
    auto area = std::make_shared<platform::ui::View>(areaFrame(slot - 1, width, height));
    area->tag = slot;
    // A slot starts transparent; HomeViewController::updateHomeButtons fades it in once there are
    // rows to fill it.
    area->alpha = 0;
    auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
    button->setFrame(area->bounds());
    // The button needs a tag apart from its slot's, since both are searched by tag: slot 3 has a
    // button tagged 13, and ModuleButton takes the 10 off again.
    button->tag = slot + kSlotButtonTagOffset;
    button->backgroundColor = Color::white(0.18);
    button->cornerRadius = 6;
    auto picture = std::make_shared<platform::ui::ImageView>();
    picture->tag = kSlotPictureTag;
    auto title = std::make_shared<platform::ui::Label>();
    title->tag = kSlotTitleTag;
    addPictureAndTitle(*button, picture, title);
    button->addTarget(
        [weak](platform::ui::Control& sender) {
          if (auto self = std::static_pointer_cast<HomeStyleFlatteningView>(weak.lock())) {
            self->ModuleButton(static_cast<platform::ui::Button&>(sender));
          }
        },
        platform::ui::kTouchUpInside, this);
    area->addSubview(button);
    addSubview(area);
  }
  for (int k = 0; k < 6; ++k) {
    auto tile = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
    tile->setFrame(areaFrame(k, width, height));
    tile->tag = kTiles[k].tag;
    tile->backgroundColor = Color::white(0.18);
    tile->cornerRadius = 6;
    auto picture = std::make_shared<platform::ui::ImageView>();
    picture->image = platform::ui::Image::pictureNamed(kTiles[k].icon, {kIconPoints, kIconPoints});
    auto title = std::make_shared<platform::ui::Label>();
    title->tag = kTileTitleTag;
    addPictureAndTitle(*tile, picture, title);
    tile->addTarget(
        [weak](platform::ui::Control& sender) {
          if (auto self = std::static_pointer_cast<HomeStyleFlatteningView>(weak.lock())) {
            self->appHomeButton(static_cast<platform::ui::Button&>(sender));
          }
        },
        platform::ui::kTouchUpInside, this);
    addSubview(tile);
  }
  settingBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  settingBtn->setFrame(Rect(width - kSettingPoints - 6, 26, kSettingPoints, kSettingPoints));
  settingBtn->tag = kSettingTag;
  settingBtn->setImage(platform::ui::Image::pictureNamed("btn_home_setting", {kSettingPoints, kSettingPoints}));
  settingBtn->addTarget(
      [weak](platform::ui::Control& sender) {
        if (auto self = std::static_pointer_cast<HomeStyleFlatteningView>(weak.lock())) {
          self->appHomeButton(static_cast<platform::ui::Button&>(sender));
        }
      },
      platform::ui::kTouchUpInside, this);
  addSubview(settingBtn);
  // Comes last because it looks the tiles up by tag and uses settingBtn without a null check.
  updateTileTitles();
}

void HomeStyleFlatteningView::updateTileTitles() {
  for (const Tile& t : kTiles) {
    auto* tile = dynamic_cast<platform::ui::Button*>(viewWithTag(t.tag));
    if (!tile) continue;
    const std::string text = shell::localizedText(t.titleKey);
    tile->accessibilityLabel = text;
    // The six tile labels share tag 23, so the search starts at the tile and not at the whole
    // view.
    if (auto* label = dynamic_cast<platform::ui::Label*>(tile->viewWithTag(kTileTitleTag))) label->text = text;
  }
  settingBtn->accessibilityLabel = shell::localizedText("portal_home_settings");
}

void HomeStyleFlatteningView::setAppHomeModuleFromType(int type) {
  if (type != 0 && type != 1) return;
  for (const Tile& t : kTiles) {
    platform::ui::View* tile = viewWithTag(t.tag);
    if (!tile) continue;
    if (type == 1) {
      tile->hidden = false;
      tile->alpha = 1;
      continue;
    }
    std::weak_ptr<View> weak = tile->weak_from_this();
    utils::setAlphaDuration(*tile, 0, kModuleFadeSeconds, [weak](bool) {
      // A call with type 1 during the fade sets alpha back to 1. The check on alpha then keeps the
      // late completion from hiding a tile that is meant to show.
      if (auto v = weak.lock(); v && v->alpha < 0.01) v->hidden = true;
    });
  }
}

void HomeStyleFlatteningView::appHomeButton(platform::ui::Button& button) {
  if (delegate) delegate->pushViewControllerWithtag(button.tag);
}

void HomeStyleFlatteningView::ModuleButton(platform::ui::Button& button) {
  if (delegate) delegate->pushModeuleVCWithTag(button.tag - kSlotButtonTagOffset);
}
