// The map screen: a map centred on one place with its pin and callout
// (name and address) and a large "导航" button; navigating hands the route
// back to the map plug-in. And the callout, sized to its texts.
#pragma once

#include <memory>
#include <optional>

#include "hybrid/map/map_plugin.h"
#include "platform/location_services.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

class MapPopView;

class MapPopDelegate {
 public:
  virtual ~MapPopDelegate() = default;
  virtual void popviewDidSelectNavi(MapPopView&, platform::ui::Button&) {}
};

class MapPopView : public platform::ui::View {
 public:
  static constexpr double kMinTextWidthPoints = 80;
  static constexpr double kMaxTextWidthPoints = 280;
  static constexpr double kExtraWidthPoints = 75;
  static std::shared_ptr<MapPopView> loadFromXib();
  MapPopView();
  void displayWithAnnotation(const platform::PointAnnotation& annotation);
  void onClickNavi(platform::ui::Button& button);

  std::shared_ptr<platform::ui::Label> nameLabel;
  std::shared_ptr<platform::ui::Label> addressLabel;
  std::shared_ptr<platform::ui::Button> naviButton;
  MapPopDelegate* delegate = nullptr;  // not owned: the map screen owns the callout
};

class MapViewController : public platform::ui::ViewController,
                          public MapPopDelegate,
                          public platform::MapViewDelegate {
 public:
  MapViewController() = default;
  ~MapViewController() override;

  std::optional<platform::Coordinate2D> location;
  std::shared_ptr<hybrid::CLLNaviLocation> naviLocation;
  MapPlugin* plugin = nullptr;  // weak: checked through pluginAlive
  std::weak_ptr<bool> pluginAlive;

  void loadView() override;
  void viewDidLoad() override;
  // The map's delegate from will-appear to will-disappear.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // The place's pin, which does not drop, with the callout of its texts.
  std::shared_ptr<platform::AnnotationView> mapViewViewForAnnotation(platform::MapView& map,
                                                                     const platform::PointAnnotation& a) override;
  void beginNavi();
  void backAction();
  void popviewDidSelectNavi(MapPopView& view, platform::ui::Button& button) override;

  std::shared_ptr<platform::MapView> mapView;
  std::shared_ptr<platform::ui::Button> naviButton;
  std::shared_ptr<MapPopView> popView;

 private:
  MapPlugin* livePlugin() const { return pluginAlive.expired() ? nullptr : plugin; }
  std::weak_ptr<platform::ui::ViewController> previous_page_;
  bool remembered_ = false;
  bool shown_ = false;
};
