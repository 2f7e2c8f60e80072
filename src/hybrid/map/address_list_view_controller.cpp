/*
 * Searches for places near the user's keyword and lists what comes back. The keyword has to be set
 * before the view loads, because viewDidLoad builds the table and sends the one search. The answer
 * arrives later in onGetPoiResult, which shows the "not found" view, opens the map or fills the
 * table. Row taps and a single result share openMapAt.
 */
#include "hybrid/map/address_list_view_controller.h"

#include "hybrid/map/map_view_controller.h"
#include "platform/debug_log.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"

using platform::ui::Rect;

// The table is shared and could outlive this screen, so its pointers back to it are cleared.
AddressListViewController::~AddressListViewController() {
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

void AddressListViewController::viewDidLoad() {
  const Rect bounds = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(bounds, platform::ui::TableViewStyle::Plain);
  tableView->backgroundColor = platform::ui::Color::white();
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->showsVerticalScrollIndicator = tableView->showsHorizontalScrollIndicator = false;
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);

  // Built in advance but not shown: only onGetPoiResult adds it, over the table, when the search
  // reports an error.
  noResultView = std::make_shared<platform::ui::View>(tableView->frame());
  noResultView->backgroundColor = platform::ui::Color::white();
  const double h = tableView->frame().size.height, w = tableView->frame().size.width;
  // Centred by height: in a table 480 high the label starts at (480 - 21) / 2 = 229.5.
  auto label = std::make_shared<platform::ui::Label>(Rect(10, (h - 21) / 2, w - 20, 21));
  label->text = "未找到指定位置";
  label->backgroundColor = platform::ui::Color::clear();
  label->textAlignment = platform::ui::TextAlignment::Center;
  noResultView->addSubview(label);

  pageNumber = 0;
  search_ = std::make_unique<platform::PoiSearch>();
  // The callback uses this directly, so it first checks through the weak pointer that the screen
  // still exists. A strong pointer would let the search, which the screen owns, keep the screen
  // alive.
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  const bool sent = search_->poiSearchNearBy(pageNumber, kPageCapacity, keyword,
                                             [this, weak](const std::vector<platform::PoiInfo>& r, int code) {
                                               if (!weak.expired()) onGetPoiResult(r, code);
                                             });
  platform::debugLog("%s", sent ? "周边检索发送成功" : "周边检索发送失败");
}

void AddressListViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  // The search answers only while the list is on screen.
  search_.reset();
}

void AddressListViewController::onGetPoiResult(const std::vector<platform::PoiInfo>& result, int errorCode) {
  if (errorCode != 0) {
    view()->addSubview(noResultView);
    return;
  }
  // A single place is not put into places; the map opens in its stead and the table is not
  // reloaded.
  if (result.size() == 1) {
    openMapAt(result[0].pt);
    return;
  }
  places.insert(places.end(), result.begin(), result.end());
  tableView->reloadData();
}

void AddressListViewController::openMapAt(const platform::Coordinate2D& c) {
  // Each choice pushes a new map screen that gets only a coordinate, with no route data.
  auto screen = std::make_shared<MapViewController>();
  screen->location = c;
  if (auto* nav = navigationController()) nav->pushViewController(screen, true);
}

int AddressListViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(places.size());
}

platform::ui::TableViewCellPtr AddressListViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& t,
                                                                                         platform::ui::IndexPath ip) {
  auto cell = t.dequeueReusableCellWithIdentifier("addressCell");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Subtitle, "addressCell");
  // The row must lie within places; at throws otherwise.
  const auto& p = places.at(static_cast<size_t>(ip.row));
  cell->textLabel().text = p.name;
  cell->detailTextLabel().text = p.address;
  return cell;
}

void AddressListViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  // The sign is tested before the cast, and rows beyond the list are ignored.
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < places.size()) openMapAt(places[ip.row].pt);
}
