/*
 * Shows one place on a map and passes a tap on either of its navigation buttons to the map
 * plug-in. The map becomes the page's own view, viewWillAppear makes this screen its delegate, and
 * viewDidAppear then adds the pin, whose view and callout come from mapViewViewForAnnotation. The
 * callout reports a tap through its delegate, so both buttons end in beginNavi, which makes this
 * screen the plug-in's page. backAction gives the earlier page back before it leaves.
 */
#include "hybrid/map/map_view_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Rect;

// ---- callout ----

std::shared_ptr<MapPopView> MapPopView::loadFromXib() { return std::make_shared<MapPopView>(); }

// These frames already fit the narrowest text width of 80: 80 + 75 gives the width of 155, and 80
// + 15 puts the button at 95. displayWithAnnotation later changes the widths and the button's
// place by the same sums.
MapPopView::MapPopView() : View(Rect(0, 0, 155, 60)) {
  backgroundColor = platform::ui::Color::white();
  cornerRadius = 6;
  borderWidth = 0.5;
  borderColor = platform::ui::Color::lightGray();
  nameLabel = std::make_shared<platform::ui::Label>(Rect(10, 8, 80, 22));
  nameLabel->font = platform::ui::Font::boldSystemFont(15);
  addressLabel = std::make_shared<platform::ui::Label>(Rect(10, 32, 80, 20));
  addressLabel->font = platform::ui::Font::systemFont(12);
  addressLabel->textColor = platform::ui::Color::darkGray();
  naviButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(95, 10, 55, 40));
  naviButton->setTitle("导航");
  naviButton->setTitleColor(platform::ui::Color::rgb255(0, 122, 255));
  naviButton->accessibilityLabel = "导航";
  naviButton->addTarget([this](platform::ui::Control& c) { onClickNavi(static_cast<platform::ui::Button&>(c)); },
                        platform::ui::kTouchUpInside, this);
  addSubview(nameLabel);
  addSubview(addressLabel);
  addSubview(naviButton);
}

void MapPopView::displayWithAnnotation(const platform::PointAnnotation& a) {
  auto m = platform::ui::TextMeasurer::current();
  const double subtitleWidth = m.width(platform::ui::toUtf16(a.subtitle), addressLabel->font);
  const double titleWidth = m.width(platform::ui::toUtf16(a.title), nameLabel->font);
  // The wider text decides, within 80 to 280 and rounded up to whole points. With a title of 120.3
  // and a subtitle of 95, w is 121, the callout 196 wide and the button at x = 136. A text wider
  // than 280 does not widen the callout further.
  const double w = std::ceil(std::clamp(std::max(subtitleWidth, titleWidth), kMinTextWidthPoints, kMaxTextWidthPoints));
  auto f = frame();
  setFrame(Rect(f.origin.x, f.origin.y, w + kExtraWidthPoints, f.size.height));
  auto n = nameLabel->frame();
  auto d = addressLabel->frame();
  nameLabel->setFrame(Rect(n.origin.x, n.origin.y, w, n.size.height));
  addressLabel->setFrame(Rect(d.origin.x, d.origin.y, w, d.size.height));
  naviButton->setFrame(Rect(w + 15, 10, 55, 40));
  nameLabel->text = a.title;
  addressLabel->text = a.subtitle;
  nameLabel->hidden = addressLabel->hidden = false;
  // Read again because the widths have just changed; the frames taken earlier would bring the old
  // widths back below.
  n = nameLabel->frame();
  d = addressLabel->frame();
  if (a.subtitle.empty() && !a.title.empty()) {
    addressLabel->hidden = true;
    // A title alone takes the height of both lines: from y = 8 to the address label's lower edge
    // at 52, so 44 points.
    nameLabel->setFrame(Rect(n.origin.x, n.origin.y, n.size.width, std::ceil(d.maxY() - n.origin.y)));
  } else if (a.title.empty() && !a.subtitle.empty()) {
    nameLabel->hidden = true;
    // An address alone moves up to the title's line and keeps its own height. With both texts, or
    // with neither, the two labels stay where they are.
    addressLabel->setFrame(Rect(d.origin.x, n.origin.y, d.size.width, d.size.height));
  }
}

void MapPopView::onClickNavi(platform::ui::Button& button) {
  if (delegate) delegate->popviewDidSelectNavi(*this, button);
}

// ---- map screen ----

MapViewController::~MapViewController() {
  // The callout and the map are shared objects that can outlive this screen, and both point back
  // to it with plain pointers. The map's pointer is cleared only if it still names this screen.
  if (popView) popView->delegate = nullptr;
  if (mapView && mapView->delegate == this) mapView->delegate = nullptr;
}

void MapViewController::loadView() {
  auto frame = Rect(0, 0, platform::ui::Screen::width(), platform::ui::Screen::height());
  mapView = std::make_shared<platform::MapView>(frame);
  setView(mapView);
}

void MapViewController::viewDidLoad() {
  setTitle("地图");
  if (auto* sdk = dynamic_cast<SDKNavigationController*>(navigationController())) sdk->dragBackEnabled = false;
  // An absent or invalid place, such as the 400, 400 of an unset route point, leaves the map's own
  // centre, and viewDidAppear adds no pin for it.
  if (location && platform::isValidCoordinate(*location)) mapView->centerCoordinate = *location;
  mapView->showsUserLocation = true;
  mapView->zoomLevel = 16;
  mapView->mapType = 1;
  auto back = platform::ui::Image::pictureNamed("nav_icon_back");
  auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom,
                                                       Rect(0, 0, back->size().width, back->size().height));
  button->setImage(back);
  button->accessibilityLabel = "返回";
  button->addTarget([this](platform::ui::Control&) { backAction(); }, platform::ui::kTouchUpInside, this);
  navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withCustomView(button));
}

void MapViewController::viewDidAppear(bool animated) {
  platform::ui::ViewController::viewDidAppear(animated);
  if (shown_) return;  // the pin and the button are added once
  shown_ = true;
  if (location && platform::isValidCoordinate(*location)) {
    platform::PointAnnotation a;
    a.coordinate = *location;
    if (naviLocation) {
      a.title = naviLocation->endName;
      a.subtitle = naviLocation->endAddress;
    }
    // The selection takes the last index, so the pin must be added first; on an empty list size()
    // - 1 would be no valid index.
    mapView->addAnnotation(a);
    // The pin is selected at once, so that its callout is open.
    mapView->selectAnnotation(mapView->annotations.size() - 1, true);
  }
  // Added even when there is no valid place and so no pin.
  naviButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(10, 100, 300, 44));
  naviButton->setBackgroundImage(platform::ui::Image::pictureNamed("btn_login_default", {300, 44}));
  naviButton->setBackgroundImage(platform::ui::Image::pictureNamed("btn_login_select", {300, 44}),
                                 platform::ui::kStateHighlighted);
  naviButton->setTitle("导航");
  naviButton->accessibilityLabel = "导航";
  naviButton->addTarget([this](platform::ui::Control&) { beginNavi(); }, platform::ui::kTouchUpInside, this);
  mapView->addSubview(naviButton);
}

void MapViewController::viewWillAppear(bool animated) {
  platform::ui::ViewController::viewWillAppear(animated);
  if (mapView) mapView->delegate = this;
}

void MapViewController::viewWillDisappear(bool animated) {
  if (mapView) mapView->delegate = nullptr;
  platform::ui::ViewController::viewWillDisappear(animated);
}

std::shared_ptr<platform::AnnotationView> MapViewController::mapViewViewForAnnotation(
    platform::MapView&, const platform::PointAnnotation& a) {
  auto pin = std::make_shared<platform::AnnotationView>("myAnnotation");
  pin->animatesDrop = false;
  // The callout is filled and sized before the pin receives it, and popView keeps it so that the
  // destructor can detach it.
  popView = MapPopView::loadFromXib();
  popView->displayWithAnnotation(a);
  popView->delegate = this;
  pin->paopaoView = popView;
  return pin;
}

void MapViewController::beginNavi() {
  MapPlugin* p = livePlugin();
  if (!p) return;
  // The earlier page is noted on the first tap only. On a second tap the plug-in's page may
  // already be this screen, and noting that would make backAction restore the screen being left.
  if (!remembered_) {
    previous_page_ = p->page();
    remembered_ = true;
  }
  // Set before the choice begins, so that the plug-in's sheets and alerts appear over this screen
  // and not over the page beneath it.
  p->setPage(weak_from_this());
  p->beginSelectMap();
}

void MapViewController::popviewDidSelectNavi(MapPopView&, platform::ui::Button&) { beginNavi(); }

void MapViewController::backAction() {
  // Without an earlier beginNavi the plug-in's page was not changed here, so nothing is restored.
  // The screen is popped even when the plug-in is gone.
  if (MapPlugin* p = livePlugin(); p && remembered_) p->setPage(previous_page_);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
