/*
 * Shows a provider's services as a table with the pinned ones on top. upList_ holds the pinned
 * codes, newest first, and is kept in the user defaults; sortedDatas holds the rows as drawn.
 * sortUpDatasWithCompleteBlock joins the two and lands in a later turn of the main run loop, with
 * sortGeneration_ discarding results that have been overtaken. initSettingUp has to run before a
 * sort for stored pins to count. Swiping a row toggles its pin through toggleSettingUpAtIndex.
 */
#include "shell/container_list_view_controller.h"

#include <algorithm>

#include "NetWorks/cache/release_at_exit.h"
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "platform/user_defaults.h"
#include "shell/module_button.h"
#include "shell/office_service_list_cell.h"

namespace {

}  // namespace

ContainerListViewController::ContainerListViewController(const std::string& url, const shell::Query& query)
    : QZListViewController(url, query) {}

ContainerListViewController::~ContainerListViewController() = default;

void ContainerListViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const auto b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(platform::ui::Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  // The rows draw their own separator line.
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(tableView);
  releaseProviderAtExit();
}

void ContainerListViewController::releaseProviderAtExit() {
  // The registered callback holds the page weakly, so registering does not keep the page alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  networks::releaseAtExit(weak, [weak] {
    if (auto self = std::dynamic_pointer_cast<ContainerListViewController>(weak.lock())) {
      self->releaseProviders();
    }
  });
}

void ContainerListViewController::releaseProviders() {
  setMyProvider(nullptr);
  serviceListProvider.reset();
  sortedDatas.clear();
}

// Replaces the list in memory with the stored one. With an empty key it stays empty, and
// saveUpDatas writes nothing either, so pins then last only as long as the page.
void ContainerListViewController::initSettingUp() {
  upList_.clear();
  const std::string key = getUpSortFileKey();
  if (key.empty()) return;
  const nlohmann::json stored = platform::UserDefaults::standard().arrayForKey(key);
  if (!stored.is_array()) return;
  for (const auto& code : stored) {
    // Skips entries that are not text and repeated codes. An empty code can get in, but
    // isSettingUp never reports it as pinned.
    if (code.is_string() && !isSettingUp(code.get<std::string>())) upList_.push_back(code.get<std::string>());
  }
}

bool ContainerListViewController::isSettingUp(const std::string& appcode) const {
  return !appcode.empty() && std::find(upList_.begin(), upList_.end(), appcode) != upList_.end();
}

void ContainerListViewController::saveUpDatas() {
  const std::string key = getUpSortFileKey();
  if (key.empty()) return;
  platform::UserDefaults::standard().setObject(key, nlohmann::json(upList_));
  platform::UserDefaults::standard().synchronize();
}

// Sets a pin to a given state and does nothing if it is already so, which saves a write and a
// sort. Pinning C with A, B in the list gives C, A, B. The table is reloaded only once the new
// order has landed.
void ContainerListViewController::setSettingUp(const std::string& appcode, bool up) {
  if (appcode.empty() || isSettingUp(appcode) == up) return;
  if (up) {
    upList_.insert(upList_.begin(), appcode);
  } else {
    upList_.erase(std::remove(upList_.begin(), upList_.end(), appcode), upList_.end());
  }
  saveUpDatas();
  std::weak_ptr<ViewController> weak = weak_from_this();
  sortUpDatasWithCompleteBlock([weak] {
    if (auto self = std::dynamic_pointer_cast<ContainerListViewController>(weak.lock()); self && self->tableView) {
      self->tableView->reloadData();
    }
  });
}

void ContainerListViewController::toggleSettingUpAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(sortedDatas.size())) return;
  // A copy of the pointer, since the row is erased from sortedDatas below and is still needed
  // afterwards.
  const networks::ObjectPtr row = sortedDatas[static_cast<size_t>(index)];
  const std::string code = row ? shell::textValue(*row, "appcode") : "";
  if (code.empty()) {
    saveUpDatas();  // a row without a code cannot be pinned
    return;
  }
  // The cell is changed directly so that the mark switches at once. It is null when the table has
  // no cell for the row at hand, and the later reload then draws it.
  auto cell = tableView ? std::dynamic_pointer_cast<OfficeServiceListCell>(tableView->cellForRowAtIndexPath({0, index}))
                        : nullptr;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The rows are drawn again once the move has been seen.
  auto reloadSoon = [weak] {
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(300), [weak] {
      if (auto self = std::dynamic_pointer_cast<ContainerListViewController>(weak.lock()); self && self->tableView) {
        self->tableView->reloadData();
      }
    });
  };
  if (isSettingUp(code)) {
    if (cell) cell->setIsSettingUp(false);
    upList_.erase(std::remove(upList_.begin(), upList_.end(), code), upList_.end());
    // Back to the place the provider's order gives it, once the order is rebuilt.
    sortUpDatasWithCompleteBlock([weak, row, index, reloadSoon] {
      // Runs after the new order has landed. If a later sort or a pinning overtakes this one, the
      // block never runs and the row is not moved here.
      auto self = std::dynamic_pointer_cast<ContainerListViewController>(weak.lock());
      if (!self || !self->tableView) return;
      // Looked up by pointer, not by code, because two services may share a code. With C pinned
      // over A, B, D and the provider order A, B, C, D, unpinning moves row 0 to row 2.
      const auto at = std::find(self->sortedDatas.begin(), self->sortedDatas.end(), row);
      // A move is only valid while the table and sortedDatas have the same number of rows. If the
      // provider's list has changed in length, the whole table is reloaded instead.
      if (at != self->sortedDatas.end() && index < self->tableView->numberOfRowsInSection(0) &&
          self->tableView->numberOfRowsInSection(0) == static_cast<int>(self->sortedDatas.size())) {
        self->tableView->moveRowAtIndexPathToIndexPath({0, index}, {0, static_cast<int>(at - self->sortedDatas.begin())});
      } else {
        self->tableView->reloadData();
      }
      reloadSoon();
    });
  } else {
    if (cell) cell->setIsSettingUp(true);
    upList_.insert(upList_.begin(), code);
    // To the top at once.
    sortedDatas.erase(sortedDatas.begin() + index);
    sortedDatas.insert(sortedDatas.begin(), row);
    ++sortGeneration_;  // a sorting under way would undo the move
    // sortedDatas is already in the new order here, so cells the table asks for during the move
    // match it. Pinning row 3 of A, B, C, D gives D, A, B, C and a move from 3 to 0.
    if (tableView) tableView->moveRowAtIndexPathToIndexPath({0, index}, {0, 0});
    reloadSoon();
  }
  saveUpDatas();
}

// Builds the order from the provider's rows as they are now, but sets sortedDatas only in a posted
// task. Callers must do whatever depends on the new order in the block, not after the call.
// Without a provider the result is an empty list.
void ContainerListViewController::sortUpDatasWithCompleteBlock(std::function<void()> block) {
  std::vector<networks::ObjectPtr> rows = serviceListProvider ? serviceListProvider->sortedDatas()
                                                              : std::vector<networks::ObjectPtr>{};
  std::vector<networks::ObjectPtr> sorted;
  sorted.reserve(rows.size());
  // The outer loop runs over the codes, so pinned rows follow the pin order and not the
  // provider's. Pins C, A over the rows A, B, C give C, A, B. A code without a row is passed over
  // but stays in upList_, so its pin takes effect again when the service returns.
  for (const std::string& code : upList_) {
    for (const auto& row : rows) {
      if (row && shell::textValue(*row, "appcode") == code) {
        sorted.push_back(row);
        // One row per code: the first in provider order is the one pinned.
        break;
      }
    }
  }
  // Then every row not placed yet: a second service with a pinned code
  // keeps its place in the provider order.
  for (const auto& row : rows) {
    // Compares pointers, so a row already placed is not added twice. Null rows are dropped, which
    // the title of the swipe button relies on when it dereferences its row.
    if (row && std::find(sorted.begin(), sorted.end(), row) == sorted.end()) sorted.push_back(row);
  }
  // Only the latest sorting lands: an earlier one's block finds it replaced.
  const uint64_t generation = ++sortGeneration_;
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::RunLoop::main().post([weak, generation, sorted = std::move(sorted), block = std::move(block)]() mutable {
    auto self = std::dynamic_pointer_cast<ContainerListViewController>(weak.lock());
    // An overtaken sort drops its block along with its rows, so a block must not hold work that
    // has to happen in every case.
    if (!self || generation != self->sortGeneration_) return;
    self->sortedDatas = std::move(sorted);
    if (block) block();
  });
}

bool ContainerListViewController::openingRow_ = false;

void ContainerListViewController::openServiceRow(const networks::ObjectPtr& row) {
  // The flag is static and so shared by all lists of this class. It is set only while the call
  // below runs, and stops a second opening started from within the first, not a later tap.
  if (!row || openingRow_) return;
  openingRow_ = true;
  shell::didSelectedModuleButton(*this, row);
  openingRow_ = false;
}

platform::ui::Color ContainerListViewController::tableViewColorForDeleteConfirmationButtonForRowAtIndexPath(
    platform::ui::TableView&, platform::ui::IndexPath) {
  return platform::ui::Color::rgb255(0xfe, 0x3b, 0x31);
}

int ContainerListViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(sortedDatas.size());
}

platform::ui::TableViewCellPtr ContainerListViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                          platform::ui::IndexPath ip) {
  // The cast also gives null for a cell of another class, and a new one is then loaded.
  auto cell = std::dynamic_pointer_cast<OfficeServiceListCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) {
    cell = OfficeServiceListCell::loadFromXib();
    cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::None;
  }
  // The table can ask for a row that is gone, for instance after releaseProviders has emptied the
  // list without a reload. It still gets a cell, with its content left as it was.
  if (ip.row < 0 || ip.row >= static_cast<int>(sortedDatas.size())) return cell;
  const auto& row = sortedDatas[static_cast<size_t>(ip.row)];
  cell->setEntityPlaceImageName(row, "icon_reportlist_place");
  // A missing or non-numeric count becomes 0, and the badge is set each time, because a reused
  // cell still carries the number of its previous row.
  const nlohmann::json count = row ? row->valueForKey("count") : nlohmann::json();
  // A count from the server is never shown below zero.
  cell->badegView->setBadgeNumber(count.is_number() ? std::max(0, platform::jsonInteger<int32_t>(count, 0)) : 0);
  return cell;
}

void ContainerListViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                    platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  didSelectedCellAtIndex(ip.row);
}

std::string ContainerListViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (ip.row < 0 || ip.row >= static_cast<int>(sortedDatas.size())) return "";
  // The title names what a press will do, not the present state: a pinned row offers to be
  // unpinned.
  return isSettingUp(shell::textValue(*sortedDatas[static_cast<size_t>(ip.row)], "appcode")) ? " 取消置顶 "
                                                                                               : " 设为置顶 ";
}

void ContainerListViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    platform::ui::TableView&, platform::ui::TableViewCellEditingStyle, platform::ui::IndexPath ip) {
  // The table's delete button serves as the pin switch here: the editing style is ignored and no
  // row is removed.
  toggleSettingUpAtIndex(ip.row);
}
