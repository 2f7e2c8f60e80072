// The map plug-in through a page's calls, with fed fixes and the geocoder's
// and place search's tables; the map screen with its callout; the choice of
// map application by what is installed; the nearby-place list's paging.
#include <gtest/gtest.h>

#include "hybrid/map/address_list_view_controller.h"
#include "hybrid/map/map_plugin.h"
#include "hybrid/map/map_view_controller.h"
#include "hybrid_fixture.h"
#include "platform/installed_applications.h"
#include "platform/location_services.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace {

using hybridtest::HybridFixture;
using platform::Coordinate2D;

// Builds a page whose script makes one plug-in call while it loads. Each callback appends [status,
// message] to `answers`: 1 marks the success callback, 9 the failure one. Both the action and the
// arguments go in as JSON, which the script reads as literals.
std::string callPage(const std::string& action, const nlohmann::json& args) {
  return "<html><head><title>map</title></head><body><script>var answers = [];\n"
         "function keep(status) { return function (m) { answers.push([status, m]); }; }\n"
         "hybrid.exec(\"Map\", " + nlohmann::json(action).dump() + ", " + args.dump() +
         ", keep(1), keep(9));\n</script></body></html>";
}

// Runs each map call from a freshly loaded page and reads back what that page was told. The
// location feed, the two searches and the installed applications are shared by the whole process,
// so they are reset before and after each test.
class Maps : public HybridFixture {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    platform::LocationService::clearFeed();
    platform::GeoCodeSearch::reset();
    platform::PoiSearch::reset();
    platform::InstalledApplications::shared().reset();
  }
  void TearDown() override {
    platform::LocationService::clearFeed();
    platform::GeoCodeSearch::reset();
    platform::PoiSearch::reset();
    platform::InstalledApplications::shared().reset();
    HybridFixture::TearDown();
  }
  // Overwrites the same served file and pushes a new page, so `answers` starts empty with every
  // call and answers() reads only the latest page. The idle run afterwards lets the plug-in push
  // its screen before a test asks for top().
  std::shared_ptr<HybridRootViewController> call(const std::string& action, const nlohmann::json& args) {
    server_.setFile("/t/map.html", callPage(action, args));
    page_ = open(page("/t/map.html"));
    platform::RunLoop::main().runUntilIdle();
    return page_;
  }
  // The `false` turns parse exceptions off: text that is not JSON gives a discarded value instead
  // of ending the test.
  nlohmann::json answers() { return nlohmann::json::parse(eval(*page_, "JSON.stringify(answers)"), nullptr, false); }
  platform::ui::ViewController* top() { return nav_->topViewController(); }
  std::vector<std::string> opened() const { return platform::ui::Application::shared().openedURLs(); }
  // An empty start leaves the key out altogether rather than sending an empty text; the tests of a
  // route without a start depend on that.
  static nlohmann::json route(const std::string& start, const std::string& end) {
    nlohmann::json r = {{"endLocation", end}};
    if (!start.empty()) r["startLocation"] = start;
    return r;
  }
  std::shared_ptr<HybridRootViewController> page_;
};

TEST(CoordinateText, ReadsAndWritesWithSigns) {
  // The separator is itself a minus, so in "-33.900000--70.600000" the first sign belongs to the
  // latitude, the next minus separates, and the last is the longitude's sign. A half that cannot
  // be read becomes 400, outside any real range, and the halves are judged apart: "39.9-" keeps
  // its latitude.
  struct Case {
    std::optional<std::string> text;
    double lat, lon;
  } cases[] = {{"39.915000-116.404000", 39.915, 116.404}, {"39.9-", 39.9, 400}, {std::nullopt, 400, 400},
               {"", 400, 400},  {"-33.900000--70.600000", -33.9, -70.6}, {"abc", 400, 400}};
  for (const auto& c : cases) {
    Coordinate2D got = hybrid::coordinateFromText(c.text);
    EXPECT_DOUBLE_EQ(got.latitude, c.lat) << c.text.value_or("(none)");
    EXPECT_DOUBLE_EQ(got.longitude, c.lon) << c.text.value_or("(none)");
  }
  EXPECT_EQ(hybrid::textFromCoordinate({-33.9, -70.6}), "-33.900000--70.600000");
  // Writing and reading back must agree for negative values too, where a split at the wrong minus
  // would show.
  Coordinate2D back = hybrid::coordinateFromText(hybrid::textFromCoordinate({-33.9, -70.6}));
  EXPECT_DOUBLE_EQ(back.longitude, -70.6);
}

TEST_F(Maps, GetLocationAnswersOnceWithTheGeocodedAddress) {
  platform::LocationService::feedFix({31.2, 121.5});
  platform::ReverseGeoCodeResult r;
  r.address = "上海市浦东新区世纪大道1号";
  r.addressDetail = {"上海市", "上海市", "浦东新区", "世纪大道", "1号"};
  r.location = {31.2, 121.5};
  platform::GeoCodeSearch::setAnswer(r);
  call("getLocation", nlohmann::json::array());
  ASSERT_TRUE(pumpUntil([&] { return answers().size() == 1; }));
  // One more run of the loop after the first answer gives a second one the chance to arrive, so
  // the count below really tests "once".
  platform::RunLoop::main().runUntilIdle();
  auto a = answers();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0][0], 1);
  // Coordinates are written with six decimals, latitude first.
  EXPECT_EQ(a[0][1]["location"], "31.200000-121.500000");
  EXPECT_EQ(a[0][1]["name"], "上海市浦东新区世纪大道1号");
  // "name" is the geocoder's ready address, while "address" joins the five detail parts in order.
  // Province and city are both 上海市 here, so it appears twice.
  EXPECT_EQ(a[0][1]["address"], "上海市上海市浦东新区世纪大道1号");
}

TEST_F(Maps, GetLocationWithARefusedGeocodeOrAFailure) {
  platform::LocationService::feedFix({-33.9, -70.6});
  // A refused geocode is not a failure for the page: it still gets the coordinates under status 1,
  // with a stock name in place of the address.
  platform::GeoCodeSearch::setRefusesRequests(true);
  call("getLocation", nlohmann::json::array());
  ASSERT_TRUE(pumpUntil([&] { return answers().size() == 1; }));
  EXPECT_EQ(answers()[0][1]["location"], "-33.900000--70.600000");
  EXPECT_EQ(answers()[0][1]["name"], "我的位置");

  // The earlier fix has to go first, or this call could be answered from it. The failure is then
  // fed after the call, to a request already waiting.
  platform::LocationService::clearFeed();
  call("getLocation", nlohmann::json::array());
  platform::LocationService::feedFailure();
  ASSERT_TRUE(pumpUntil([&] { return answers().size() == 1; }));
  EXPECT_EQ(answers()[0], nlohmann::json::array({9, "位置信息获取失败"}));
}

TEST_F(Maps, StartNaviNeedsTheBaiduDestination) {
  // No arguments, an argument that is not an object, and an object with only a "gaode" route. The
  // last is refused although it has a destination, because the "baidu" one is required.
  for (const nlohmann::json& args : {nlohmann::json::array(), nlohmann::json::array({"text"}),
                                     nlohmann::json::array({{{"gaode", route("", "39.9-116.4")}}})}) {
    call("startNavi", args);
    ASSERT_TRUE(pumpUntil([&] { return answers().size() == 1; })) << args.dump();
    EXPECT_EQ(answers()[0], nlohmann::json::array({9, "参数错误"}));
    // The page still being on top shows that no map screen was pushed.
    EXPECT_EQ(top(), page_.get());
  }
}

TEST_F(Maps, TheMapScreenShowsThePlaceAndHandsTheRouteToWhatIsInstalled) {
  // Each route has its own coordinates, so a value seen later tells which route it came from.
  const nlohmann::json all = {{"endName", "国贸"},
                              {"endAddress", "建国门外大街1号"},
                              {"baidu", route("39.900000-116.300000", "39.910000-116.460000")},
                              {"gaode", route("39.800000-116.200000", "39.810000-116.450000")},
                              {"3", route("39.700000-116.100000", "39.710000-116.440000")}};
  struct Case {
    std::vector<std::string> installed;
    std::vector<std::string> sheet;  // the choice offered, or none
    std::string opened;              // the start of the address handed off
  } cases[] = {
      {{"gaode"}, {}, "iosamap://path?"},
      {{"baidu"}, {}, "baidumap://map/direction?origin=latlng%3A39.900000%2C116.300000"},
      {{"baidu", "gaode", "google"}, {"使用百度地图导航", "使用谷歌地图导航", "使用高德地图导航", "取消"}, ""},
      {{}, {}, ""},
  };
  for (const auto& c : cases) {
    // Every round starts with nothing installed, no opened addresses and no panel, since the
    // checks below count opened addresses and look at the front panel.
    platform::InstalledApplications::shared().reset();
    for (const auto& name : c.installed) platform::InstalledApplications::shared().install(name);
    platform::ui::Application::shared().reset();
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    call("startNavi", nlohmann::json::array({all}));
    auto* map = dynamic_cast<MapViewController*>(top());
    ASSERT_TRUE(map);
    ASSERT_TRUE(pumpUntil([&] { return map->popView != nullptr; }));
    // 39.91 is the end of the "baidu" route; the other two end at 39.81 and 39.71.
    EXPECT_EQ(map->mapView->centerCoordinate->latitude, 39.91);
    EXPECT_EQ(map->popView->nameLabel->text, "国贸");
    EXPECT_EQ(map->popView->addressLabel->text, "建国门外大街1号");
    EXPECT_TRUE(map->popView->isDescendantOfView(map->mapView.get()));
    EXPECT_EQ(map->naviButton->currentTitle(), "导航");
    map->naviButton->sendActionsForControlEvents(platform::ui::kTouchUpInside);
    auto panel = platform::ui::ModalPanel::frontPanel();
    if (!c.sheet.empty()) {
      ASSERT_TRUE(panel && panel->isActionSheet());
      EXPECT_EQ(panel->buttonTitles(), c.sheet);
      // Buttons count from 0 in the order of the sheet, so 2 is the third title, 使用高德地图导航.
      panel->tapButtonAtIndex(2);  // Gaode
      ASSERT_EQ(opened().size(), 1u);
      // rfind with position 0 can match only at the very start, so a result of 0 means "begins
      // with".
      EXPECT_EQ(opened()[0].rfind("iosamap://path?sourceApplication=", 0), 0u);
      // The escaped bytes are the UTF-8 form of 国贸, the endName given above.
      EXPECT_NE(opened()[0].find("dname=%E5%9B%BD%E8%B4%B8"), std::string::npos);
    } else if (!c.opened.empty()) {
      // With a single application installed there is nothing to choose, so the address is opened
      // without a panel.
      EXPECT_FALSE(panel);
      ASSERT_EQ(opened().size(), 1u) << c.opened;
      EXPECT_EQ(opened()[0].rfind(c.opened, 0), 0u) << opened()[0];
    } else {
      // With none installed an alert offers to get Baidu's map, and its button 1 opens the store
      // address.
      ASSERT_TRUE(panel);
      EXPECT_EQ(panel->message, "您还没有安装百度地图，是否安装");
      panel->tapButtonAtIndex(1);
      ASSERT_EQ(opened().size(), 1u);
      EXPECT_EQ(opened()[0], MapPlugin::kBaiduMapStoreUrl);
    }
    // `map` is a borrowed pointer and must not be used once the screen has been popped.
    map->backAction();
    platform::RunLoop::main().runUntilIdle();
  }
}

TEST_F(Maps, ThePinIsTheScreensOwnAndTheScreenIsTheMapsDelegateOnlyWhileShown) {
  call("startNavi", nlohmann::json::array({{{"endName", "国贸"}, {"baidu", route("", "39.910000-116.460000")}}}));
  auto* map = dynamic_cast<MapViewController*>(top());
  ASSERT_TRUE(map);
  ASSERT_TRUE(pumpUntil([&] { return map->popView != nullptr; }));
  ASSERT_EQ(map->mapView->annotationViews.size(), 1u);
  const auto& pin = map->mapView->annotationViews[0];
  EXPECT_EQ(pin->reuseIdentifier, "myAnnotation");
  EXPECT_FALSE(pin->animatesDrop);
  EXPECT_EQ(pin->paopaoView, map->popView);
  // The index of the only pin: it is selected without a tap, which is what shows the callout.
  EXPECT_EQ(map->mapView->selectedAnnotation, 0u);
  EXPECT_TRUE(map->mapView->lastSelectionAnimated);
  EXPECT_EQ(map->mapView->delegate, map);

  // Covered by another page, the screen no longer answers for the map.
  auto mapPage = std::dynamic_pointer_cast<MapViewController>(map->shared_from_this());
  // The push is not animated, and the idle run lets the screens' appearance calls finish before
  // the delegate is looked at.
  nav_->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(mapPage->mapView->delegate, nullptr);
  nav_->popViewControllerAnimated(false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(mapPage->mapView->delegate, mapPage.get());
}

TEST_F(Maps, ARouteWithoutAStartLocatesTheUserFirst) {
  // One installed application keeps the choice sheet out of the way, so the fix alone decides when
  // an address is opened.
  platform::InstalledApplications::shared().install("baidu");
  call("startNavi", nlohmann::json::array({{{"baidu", route("", "39.910000-116.460000")}}}));
  auto* map = dynamic_cast<MapViewController*>(top());
  ASSERT_TRUE(map);
  map->beginNavi();
  // Nothing may be opened yet: the route has no start and no fix has been fed.
  EXPECT_TRUE(opened().empty());
  platform::LocationService::feedFix({-12.5, -45.25});
  ASSERT_TRUE(pumpUntil([&] { return !opened().empty(); }));
  // The user's fix has become the origin, in the escaped form of "latlng:-12.500000,-45.250000",
  // with both signs kept.
  EXPECT_NE(opened()[0].find("latlng%3A-12.500000%2C-45.250000"), std::string::npos) << opened()[0];
}

TEST_F(Maps, TheCalloutIsSizedToItsTexts) {
  struct Case {
    // "a" and "addr" both give 155 and 200 letters give only 355, so the cases pin the narrowest
    // and the widest callout. An empty text hides its label.
    std::string title, subtitle;
    double width;
    bool nameShown, addressShown;
  } cases[] = {{"a", "", 155, true, false}, {std::string(200, 'w'), "x", 355, true, true}, {"", "addr", 155, false, true}};
  for (const auto& c : cases) {
    auto v = MapPopView::loadFromXib();
    v->displayWithAnnotation({{0, 0}, c.title, c.subtitle});
    EXPECT_EQ(v->frame().size.width, c.width) << c.title;
    EXPECT_EQ(!v->nameLabel->hidden, c.nameShown);
    EXPECT_EQ(!v->addressLabel->hidden, c.addressShown);
  }
}

TEST_F(Maps, OpenMapShowsAPointOrTheNearbyPlacesPageByPage) {
  std::vector<platform::PoiInfo> many;
  // 25 places are more than two pages of ten, so a list of 10 proves that only one page was
  // fetched. Latitudes rise by 0.01, which makes row 3 the place at 30.03.
  for (int i = 0; i < 25; ++i) many.push_back({"店" + std::to_string(i), "路" + std::to_string(i), {30 + i * 0.01, 120}});
  platform::PoiSearch::setPlaces("咖啡", many);
  platform::PoiSearch::setPlaces("国贸", {{"国贸", "建国门外", {39.91, 116.46}}});

  call("openMap", nlohmann::json::array({{{"keyword", "咖啡"}}}));
  auto* list = dynamic_cast<AddressListViewController*>(top());
  ASSERT_TRUE(list);
  ASSERT_TRUE(pumpUntil([&] { return !list->places.empty(); }));
  EXPECT_EQ(list->places.size(), 10u);  // the first page only
  EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 10);
  list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, 3});
  auto* map = dynamic_cast<MapViewController*>(top());
  ASSERT_TRUE(map);
  EXPECT_DOUBLE_EQ(map->location->latitude, 30.03);

  call("openMap", nlohmann::json::array({{{"keyword", "国贸"}}}));
  // A keyword with a single match skips the list and goes straight to the map. The call pushed a
  // new page first, so the map found on top cannot be the earlier one.
  ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<MapViewController*>(top()) != nullptr; }));

  // No places were set for this keyword, so the list opens and shows its no-result view.
  call("openMap", nlohmann::json::array({{{"keyword", "没有"}}}));
  list = dynamic_cast<AddressListViewController*>(top());
  ASSERT_TRUE(list);
  ASSERT_TRUE(pumpUntil([&] { return list->noResultView->superview() != nullptr; }));

  // A given "Location" needs no search, so the map is already on top when call() returns.
  call("openMap", nlohmann::json::array({{{"Location", "39.915000-116.404000"}}}));
  map = dynamic_cast<MapViewController*>(top());
  ASSERT_TRUE(map);
  EXPECT_DOUBLE_EQ(map->mapView->centerCoordinate->longitude, 116.404);
  // No route and no plug-in: navigating does nothing.
  map->beginNavi();
  EXPECT_FALSE(platform::ui::ModalPanel::frontPanel());
}

}  // namespace
