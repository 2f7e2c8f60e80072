// The nearby-place list: the places the map service finds for a keyword
// (the first page of ten); choosing one opens the map screen there, and a
// single place opens it at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/location_services.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class AddressListViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
 public:
  static constexpr int kPageCapacity = 10;
  ~AddressListViewController() override;

  std::string keyword;
  int pageNumber = 0;
  std::vector<platform::PoiInfo> places;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::View> noResultView;

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  void onGetPoiResult(const std::vector<platform::PoiInfo>& result, int errorCode);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

 private:
  void openMapAt(const platform::Coordinate2D& c);
  std::unique_ptr<platform::PoiSearch> search_;
};
