/*
 * Answers three calls from a web page: report the current position, show a map or place list, and
 * start navigation in an installed map application. For navigation, startNavi stores the route
 * data and opens the map screen, beginSelectMap narrows the maps to those that can be opened, and
 * the chosen route is handed over as an address. If that route has no start, the position is
 * fetched first. Both uses of the location service share one delegate method, and locationPurpose
 * tells them apart, so it is set before each request.
 */
#include "hybrid/map/map_plugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Utils/controls/hud_helpers.h"
#include "Utils/string_helpers.h"
#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "hybrid/map/address_list_view_controller.h"
#include "hybrid/map/map_view_controller.h"
#include "platform/installed_applications.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;
using hybrid::kCommandStatusError;
using hybrid::kCommandStatusOk;
using platform::Coordinate2D;

namespace hybrid {

// Reads "latitude-longitude". "31.2-121.5" gives 31.2 and 121.5, and "31.2--121.5" gives longitude
// -121.5, since only the first minus after the latitude separates. A part that cannot be read
// stays at 400, outside the range of real coordinates, so validity checks treat it as missing.
platform::Coordinate2D coordinateFromText(const std::optional<std::string>& text) {
  Coordinate2D c{400, 400};
  if (!text || text->empty()) return c;
  const char* s = text->c_str();
  char* end = nullptr;
  const double lat = std::strtod(s, &end);
  // strtod leaves end at the start when the text does not begin with a number.
  if (end == s) return c;
  c.latitude = lat;
  if (*end != '-') return c;  // no separator: no longitude
  const char* lonStart = end + 1;
  char* lonEnd = nullptr;
  const double lon = std::strtod(lonStart, &lonEnd);
  // The longitude must reach the end of the text: "31.2-121.5x" keeps the latitude but leaves the
  // longitude at 400.
  if (lonEnd != lonStart && *lonEnd == '\0') c.longitude = lon;
  return c;
}

std::string textFromCoordinate(const Coordinate2D& c) {
  char buf[80];
  // The counterpart of coordinateFromText, with six decimals: 31.2 and 121.5 become
  // "31.200000-121.500000".
  std::snprintf(buf, sizeof buf, "%f-%f", c.latitude, c.longitude);
  return buf;
}

namespace {
// Each value escaped on its own, so that a name cannot add parameters.
std::string esc(const std::string& s) { return utils::percentEncodeUnreserved(s); }
std::string num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}
}  // namespace

// Reads the coordinates from nowPoint only, so routeForType must have copied the chosen map's
// route there. A type without a known address format gives nothing.
std::optional<std::string> handOffUrl(int mapType, const CLLNaviLocation& r) {
  const auto& p = r.nowPoint;
  if (mapType == kMapTypeBaidu) {
    // Here a point and its name form one parameter value, so they are joined first and escaped as
    // a whole. The start is labelled "我的位置" whatever startName holds.
    return "baidumap://map/direction?origin=" + esc("latlng:" + num(p.startLocation.latitude) + "," +
                                                    num(p.startLocation.longitude) + "|name:我的位置") +
           "&destination=" +
           esc("latlng:" + num(p.endLocation.latitude) + "," + num(p.endLocation.longitude) + "|name:" + r.endName) +
           "&mode=driving";
  }
  if (mapType == kMapTypeGaode) {
    // Points and names are separate parameters in this format, so the names are escaped while the
    // plain decimal numbers need no escaping.
    return "iosamap://path?sourceApplication=" + esc("Tormi集团") + "&backScheme=qzappoa&sid=BGVIS1&slat=" +
           num(p.startLocation.latitude) + "&slon=" + num(p.startLocation.longitude) + "&sname=" + esc(r.startName) +
           "&did=BGVIS2&dlat=" + num(p.endLocation.latitude) + "&dlon=" + num(p.endLocation.longitude) +
           "&dname=" + esc(r.endName) + "&dev=0&m=0&t=0";
  }
  if (mapType == kMapTypeGoogle) {
    // The Google application's directions link, start and end as given.
    return "comgooglemaps://?saddr=" + num(p.startLocation.latitude) + "," + num(p.startLocation.longitude) +
           "&daddr=" + num(p.endLocation.latitude) + "," + num(p.endLocation.longitude) + "&directionsmode=driving";
  }
  return std::nullopt;
}

}  // namespace hybrid

namespace {

// Anything but an object as first argument counts as no argument, and each caller chooses its own
// fallback.
std::optional<nlohmann::json> dictionaryArgument(const InvokedUrlCommand& c) {
  auto a = c.argumentAtIndex(0);
  if (!a || !a->is_object()) return std::nullopt;
  return a;
}

// Only a JSON string counts: a number under the key is treated like a missing key.
std::optional<std::string> textAt(const nlohmann::json& d, const char* key) {
  if (!d.is_object() || !d.contains(key) || !d[key].is_string()) return std::nullopt;
  return d[key].get<std::string>();
}

hybrid::RoutePair routeAt(const nlohmann::json& d, const char* key) {
  hybrid::RoutePair r;
  if (!d.is_object() || !d.contains(key) || !d[key].is_object()) return r;
  r.startLocation = hybrid::coordinateFromText(textAt(d[key], "startLocation"));
  r.endLocation = hybrid::coordinateFromText(textAt(d[key], "endLocation"));
  return r;
}

// These addresses only test whether an application is present; the real hand-off address comes
// from handOffUrl. Types other than the first two are tested as Google.
const char* detectionLink(int type) {
  switch (type) {
    case hybrid::kMapTypeBaidu:
      return "baidumap://map/";
    case hybrid::kMapTypeGaode:
      return "iosamap://navi";
    default:
      return "comgooglemaps://?center";
  }
}

bool canOpen(const std::string& url) {
  // Either source is enough to count the application as installed.
  return platform::ui::Application::shared().canOpenURL(url) || platform::InstalledApplications::shared().canOpenURL(url);
}

}  // namespace

MapPlugin::MapPlugin() = default;
// Others may outlive the plug-in, so the shared flag tells its holders that it is gone, and the
// sheet and the alert lose their raw pointers to it. The overlay is taken off as well, since no
// later callback would remove it.
MapPlugin::~MapPlugin() {
  *alive_ = false;
  hideOverlay();
  if (choiceSheet) choiceSheet->delegate = nullptr;
  if (install_alert_) install_alert_->delegate = nullptr;
}

// True means that the method name was recognised, not that the call succeeded; results are sent
// separately through answer.
bool MapPlugin::execute(const InvokedUrlCommand& command) {
  if (command.methodName == "getLocation") {
    getLocation(command);
  } else if (command.methodName == "openMap") {
    openMap(command);
  } else if (command.methodName == "startNavi") {
    startNavi(command);
  } else {
    return false;
  }
  return true;
}

// Prefers the page set in page_ and falls back to the container. The result can be empty, so
// callers lock it and check.
std::weak_ptr<platform::ui::ViewController> MapPlugin::page() const {
  if (!page_.expired()) return page_;
  if (viewController) return viewController->weak_from_this();
  return {};
}

void MapPlugin::answer(const PluginResult& result) {
  if (!currentCommand) return;
  // Copied first, so the id stays valid even if currentCommand is replaced while the result is
  // being sent. The command is not cleared afterwards, so a later answer goes to whichever command
  // was stored last.
  const std::string id = currentCommand->callbackId;
  sendPluginResult(result, id);
}

void MapPlugin::getLocation(const InvokedUrlCommand& command) {
  currentCommand = command;
  // Purpose 0 sends the position to the page; purpose 1, set in beginNaviWithPoint, uses it as the
  // start of the route.
  locationPurpose = 0;
  getLocationWithFilter(100);
}

void MapPlugin::getLocationWithFilter(double meters) {
  // Removes the overlay of a request still running, since showOverlay would overwrite the only
  // reference to its view.
  hideOverlay();
  location_ = std::make_unique<platform::LocationService>();
  location_->desiredAccuracyMeters = 10;
  location_->distanceFilterMeters = meters;
  // Set before the service starts, so that the first position already finds its receiver.
  location_->delegate = this;
  showOverlay();
  location_->startUserLocationService();
}

void MapPlugin::showOverlay() {
  auto p = page().lock();
  if (!p) return;
  auto view = p->view();
  ActivityHUDHelper::displayMBHUDActivityViewInWithText(*view, "定位中...");
  // The view is remembered because page() may give another one by the time the overlay is removed.
  overlay_host_ = view;
}

void MapPlugin::hideOverlay() {
  if (auto v = overlay_host_.lock()) ActivityHUDHelper::removeMBHUDActivityViewIn(*v);
  // After the reset a further call finds no view and does nothing, so every exit path can call
  // this freely.
  overlay_host_.reset();
}

void MapPlugin::didUpdateUserLocation(const Coordinate2D& c) {
  // One position is enough, so the service stops before the result is used.
  if (location_) location_->stopUserLocationService();
  if (locationPurpose == 0) {
    // The fallback answer, made from the bare position. The page gets it, still with an OK status,
    // if the address lookup is refused or fails.
    nlohmann::json pending = {{"location", hybrid::textFromCoordinate(c)}, {"name", "我的位置"}, {"address", ""}};
    geocoder_ = std::make_unique<platform::GeoCodeSearch>();
    std::weak_ptr<bool> alive = alive_;
    const bool accepted = geocoder_->reverseGeoCode(c, [this, alive](const platform::ReverseGeoCodeResult& r, int code) {
      if (alive.expired() || !pending_answer_) return;
      hideOverlay();
      nlohmann::json out = *pending_answer_;
      pending_answer_.reset();  // one answer per fix
      // Only a successful lookup replaces the fallback, and it then reports the lookup's own
      // location instead of the measured one.
      if (code == 0) {
        const auto& d = r.addressDetail;
        out = {{"location", hybrid::textFromCoordinate(r.location)},
               {"name", r.address},
               {"address", d.province + d.city + d.district + d.streetName + d.streetNumber}};
      }
      answer(PluginResult::resultWithStatusMessageAsDictionary(kCommandStatusOk, out));
    });
    if (accepted) {
      pending_answer_ = pending;
    } else {
      hideOverlay();
      answer(PluginResult::resultWithStatusMessageAsDictionary(kCommandStatusOk, pending));
    }
  } else if (locationPurpose == 1) {
    hideOverlay();
    if (!naviLocation) return;
    // Only the working copy gets the measured start. The stored route keeps its missing start, so
    // choosing a map again measures the position afresh.
    naviLocation->nowPoint.startLocation = c;
    naviWithType(chosenMapType);
  } else {
    hideOverlay();
  }
}

void MapPlugin::didFailToLocateUserWithError(int) {
  hideOverlay();
  if (location_) location_->stopUserLocationService();
  // This also runs when the position was wanted for navigation; the error then goes to the command
  // stored last.
  answer(PluginResult::resultWithStatusMessageAsString(kCommandStatusError, "位置信息获取失败"));
}

// A map is listed when its end point is valid; a missing start is allowed, because it can be
// measured later. The order in mapList, Baidu, Google, Gaode, becomes the order of the buttons in
// the choice sheet.
void MapPlugin::initLocationWithArgument(const nlohmann::json& d) {
  auto n = std::make_shared<hybrid::CLLNaviLocation>();
  n->endName = textAt(d, "endName").value_or("");
  n->startName = textAt(d, "startName").value_or("");
  n->startAddress = textAt(d, "startAddress").value_or("");
  n->endAddress = textAt(d, "endAddress").value_or("");
  n->BaiduPoint = routeAt(d, "baidu");
  if (platform::isValidCoordinate(n->BaiduPoint.endLocation)) n->mapList.push_back(hybrid::kMapTypeBaidu);
  n->GooglePoint = routeAt(d, "3");
  if (platform::isValidCoordinate(n->GooglePoint.endLocation)) n->mapList.push_back(hybrid::kMapTypeGoogle);
  n->GaodePoint = routeAt(d, "gaode");
  if (platform::isValidCoordinate(n->GaodePoint.endLocation)) n->mapList.push_back(hybrid::kMapTypeGaode);
  naviLocation = n;
}

void MapPlugin::startNavi(const InvokedUrlCommand& command) {
  currentCommand = command;
  initLocationWithArgument(dictionaryArgument(command).value_or(nlohmann::json::object()));
  // The map screen is centred on the Baidu end point, so that one is required even when another
  // map has a valid route.
  if (!platform::isValidCoordinate(naviLocation->BaiduPoint.endLocation)) {
    answer(PluginResult::resultWithStatusMessageAsString(kCommandStatusError, "参数错误"));
    return;
  }
  auto screen = std::make_shared<MapViewController>();
  screen->location = naviLocation->BaiduPoint.endLocation;
  screen->naviLocation = naviLocation;
  // The screen gets a plain pointer to the plug-in together with the shared flag that turns false
  // when the plug-in is destroyed.
  screen->plugin = this;
  screen->pluginAlive = alive_;
  if (auto* nav = navigationController()) nav->pushViewController(screen, true);
}

// "Location" wins over "keyword", and with neither a map without a set place opens. currentCommand
// is left alone, because this call sends no answer.
void MapPlugin::openMap(const InvokedUrlCommand& command) {
  auto* nav = navigationController();
  if (!nav) return;
  auto d = dictionaryArgument(command);
  if (d && textAt(*d, "Location")) {
    auto screen = std::make_shared<MapViewController>();
    screen->location = hybrid::coordinateFromText(textAt(*d, "Location"));
    nav->pushViewController(screen, true);
  } else if (d && textAt(*d, "keyword")) {
    auto list = std::make_shared<AddressListViewController>();
    list->keyword = *textAt(*d, "keyword");
    nav->pushViewController(list, true);
  } else {
    nav->pushViewController(std::make_shared<MapViewController>(), true);
  }
}

// Copies the chosen route into nowPoint, where the later steps read and complete it. Both callers
// check naviLocation first, as it is dereferenced here. A type that is neither Baidu nor Gaode
// takes the Google route.
void MapPlugin::routeForType(int type) {
  chosenMapType = type;
  naviLocation->nowPoint = type == hybrid::kMapTypeBaidu   ? naviLocation->BaiduPoint
                           : type == hybrid::kMapTypeGaode ? naviLocation->GaodePoint
                                                           : naviLocation->GooglePoint;
}

// Continues in one of three ways: no usable map offers an installation, one starts at once, and
// several open a choice sheet.
void MapPlugin::beginSelectMap() {
  if (!naviLocation) return;
  std::vector<int> kept;
  for (int type : naviLocation->mapList) {
    if (canOpen(detectionLink(type))) kept.push_back(type);
  }
  if (kept.empty()) {
    install_alert_ = platform::ui::AlertView::make("提示", "您还没有安装百度地图，是否安装", this, "取消", {"安装"});
    install_alert_->show();
    return;
  }
  // The sheet reports only a button index, so mapList must match the buttons one to one. If Google
  // is dropped from Baidu, Google and Gaode, index 1 then means Gaode.
  naviLocation->mapList = kept;
  if (kept.size() == 1) {
    routeForType(kept[0]);
    beginNaviWithPoint(naviLocation->nowPoint);
    return;
  }
  std::vector<std::string> titles;
  for (int type : kept) {
    titles.push_back(type == hybrid::kMapTypeBaidu   ? "使用百度地图导航"
                     : type == hybrid::kMapTypeGaode ? "使用高德地图导航"
                                                     : "使用谷歌地图导航");
  }
  choiceSheet = platform::ui::ActionSheet::make("", this, "取消", "", titles);
  auto p = page().lock();
  choiceSheet->showInView(p ? p->view().get() : nullptr);
}

void MapPlugin::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  if (index == sheet.cancelButtonIndex || !naviLocation) return;
  // Relies on the map buttons being numbered from 0 in the order of the titles; any other index is
  // ignored.
  if (index < 0 || index >= static_cast<int>(naviLocation->mapList.size())) return;
  routeForType(naviLocation->mapList[index]);
  beginNaviWithPoint(naviLocation->nowPoint);
}

void MapPlugin::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  if (index != alert.cancelButtonIndex) platform::ui::Application::shared().openURL(kBaiduMapStoreUrl);
}

void MapPlugin::beginNaviWithPoint(const hybrid::RoutePair& point) {
  // With the end known but no start, the hand-off waits: didUpdateUserLocation fills in the start
  // and then calls naviWithType with the type kept in chosenMapType.
  if (!platform::isValidCoordinate(point.startLocation) && platform::isValidCoordinate(point.endLocation)) {
    locationPurpose = 1;
    getLocationWithFilter(100);
    return;
  }
  naviWithType(chosenMapType);
}

void MapPlugin::naviWithType(int type) {
  if (!naviLocation) return;
  // A type for which handOffUrl gives nothing opens no application.
  if (auto url = hybrid::handOffUrl(type, *naviLocation)) platform::ui::Application::shared().openURL(*url);
}
