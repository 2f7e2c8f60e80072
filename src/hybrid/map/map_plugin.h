// The map plug-in: the user's position with its address, a map screen at a
// point or a list of nearby places for a keyword, and a route handed to an
// installed map application (Baidu, Gaode; Google is offered in the choice).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hybrid/bridge/hybrid_plugin.h"
#include "platform/location_services.h"
#include "platform/ui/alert_view.h"

namespace platform::ui {
class ViewController;
}

namespace hybrid {

struct RoutePair {
  platform::Coordinate2D startLocation{400, 400};
  platform::Coordinate2D endLocation{400, 400};
};

enum MapType : int { kMapTypeBaidu = 0, kMapTypeGaode = 1, kMapTypeGoogle = 3 };

// One route request.
struct CLLNaviLocation {
  RoutePair BaiduPoint, GaodePoint, GooglePoint, nowPoint;
  std::vector<int> mapList;
  std::string startName, endName, startAddress, endAddress;
};

// Coordinate text "lat-lon" ("%f-%f"). Read as a number, a "-" and a
// number, so that signs survive ("-33.9--70.6"); a missing or empty part
// reads as 400, which makes the coordinate invalid.
platform::Coordinate2D coordinateFromText(const std::optional<std::string>& text);
std::string textFromCoordinate(const platform::Coordinate2D& c);

// The hand-off address of a map type (Baidu, Gaode or Google), escaped;
// nothing for another type.
std::optional<std::string> handOffUrl(int mapType, const CLLNaviLocation& route);

}  // namespace hybrid

class MapPlugin : public hybrid::HybridPlugin,
                  private platform::LocationService::Delegate,
                  private platform::ui::ActionSheetDelegate,
                  private platform::ui::AlertViewDelegate {
 public:
  MapPlugin();
  ~MapPlugin() override;
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void getLocation(const hybrid::InvokedUrlCommand& command);
  void openMap(const hybrid::InvokedUrlCommand& command);
  void startNavi(const hybrid::InvokedUrlCommand& command);

  // Called by the map screen's navigate action.
  void beginSelectMap();
  void beginNaviWithPoint(const hybrid::RoutePair& point);
  void naviWithType(int type);

  // The page the sheets, alerts and the overlay appear over: the map screen
  // while it runs the navigate action, else the hosting page.
  void setPage(std::weak_ptr<platform::ui::ViewController> page) { page_ = std::move(page); }
  std::weak_ptr<platform::ui::ViewController> page() const;

  std::optional<hybrid::InvokedUrlCommand> currentCommand;
  int locationPurpose = 0;
  int chosenMapType = 0;
  std::shared_ptr<hybrid::CLLNaviLocation> naviLocation;
  std::shared_ptr<platform::ui::ActionSheet> choiceSheet;
  std::weak_ptr<bool> aliveToken() const { return alive_; }

  // Where "安装" leads: the store page of the Baidu map application.
  static constexpr const char* kBaiduMapStoreUrl = "itms-apps://itunes.apple.com/cn/app/id452186370";

 private:
  void initLocationWithArgument(const nlohmann::json& argument);
  void getLocationWithFilter(double meters);
  void didUpdateUserLocation(const platform::Coordinate2D& c) override;
  void didFailToLocateUserWithError(int code) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
  void showOverlay();
  void hideOverlay();
  void answer(const hybrid::PluginResult& result);
  void routeForType(int type);

  std::unique_ptr<platform::LocationService> location_;
  std::unique_ptr<platform::GeoCodeSearch> geocoder_;
  std::optional<nlohmann::json> pending_answer_;
  std::weak_ptr<platform::ui::ViewController> page_;
  std::weak_ptr<platform::ui::View> overlay_host_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<platform::ui::AlertView> install_alert_;
};
