// The base of the container list pages: a list page whose rows are the
// services of one portal container, shown with the rows the user pinned to
// the top first (in pin order). On a page that pins, swiping a row pins or
// unpins it; the pin list is kept in the preferences under a key the page
// names.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NetWorks/providers/service_providers.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class ContainerListViewController : public QZListViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeightPoints = 70;
  ContainerListViewController(const std::string& url, const shell::Query& query);
  ~ContainerListViewController() override;

  void viewDidLoad() override;

  // The preference key of the pin list; none keeps no list.
  virtual std::string getUpSortFileKey() const { return ""; }
  // Loads the pin list stored under the page's key. A subclass with a key
  // calls it from its constructor (the base's own constructor cannot reach
  // the subclass's key), and again whenever the user changes.
  void initSettingUp();
  virtual void didSelectedCellAtIndex(int /*index*/) {}
  // Hands the row to the module dispatch, unless an opening from any
  // container list is still running.
  void openServiceRow(const networks::ObjectPtr& row);
  bool isSettingUp(const std::string& appcode) const;
  const std::vector<std::string>& upList() const { return upList_; }
  // Pins or unpins the row's service and stores the list; the newest pin
  // comes first.
  void setSettingUp(const std::string& appcode, bool up);
  // The row's swipe button: a pinned row's service is unpinned and its row
  // goes back to its place once the order is rebuilt; another's is pinned
  // and its row goes to the top at once. The rows are drawn again 0.3 s
  // later, and the pins are stored.
  void toggleSettingUpAtIndex(int index);
  // Stores the pin list under the page's key (none: nothing is stored).
  void saveUpDatas();
  // Rebuilds sortedDatas from the provider's rows (pinned first), then runs
  // the block on the main loop.
  void sortUpDatasWithCompleteBlock(std::function<void()> block);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  // The row cell of the service ("CellId"), made without a selection look,
  // with the report placeholder and the row's own count as its badge.
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                platform::ui::IndexPath ip) override;
  // The base's rows offer no pin button; a page that pins opts in.
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  platform::ui::Color tableViewColorForDeleteConfirmationButtonForRowAtIndexPath(platform::ui::TableView&,
                                                                                 platform::ui::IndexPath) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeightPoints;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(platform::ui::TableView&,
                                                                         platform::ui::IndexPath ip) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                                                    platform::ui::IndexPath ip) override;

  std::shared_ptr<ServiceListDataProvider> serviceListProvider;
  std::vector<networks::ObjectPtr> sortedDatas;
  std::shared_ptr<platform::ui::TableView> tableView;

 protected:
  // Keeps the provider from outliving the portal store at exit.
  void releaseProviderAtExit();
  // Drops the page's providers (at exit); subclasses drop their own too.
  virtual void releaseProviders();

 private:
  std::vector<std::string> upList_;
  uint64_t sortGeneration_ = 0;
  static bool openingRow_;
};
