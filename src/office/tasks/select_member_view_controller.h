// The member picker: one page per unit, from the signed-in user's unit
// down, listing the unit's people and then its sub-units; the people
// chosen on every level of one opening show in the member grid. Mode 1
// takes several people and a "完成"; mode 2 one person after "是否转办？";
// mode 3 the one person tapped at once. The search bar over the list
// searches the people of the user's unit in a layer laid over the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NetWorks/providers/contact_providers.h"
#include "office/tasks/bj_grid_view.h"
#include "office/tasks/search_member_view_controller.h"
#include "office/tasks/select_member_delegate.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "shell/hud.h"
#include "shell/qz_list_view_controller.h"

class SelectMemberViewController : public QZListViewController,
                                   public SelectMemberTarget,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::SearchBarDelegate,
                                   public BJGridViewDataSource,
                                   public BJGridViewDelegate {
 public:
  // The people chosen in one opening of the picker, shared by its levels.
  struct Opening {
    std::vector<nlohmann::json> chosen;
    std::weak_ptr<SelectMemberDelegate> delegate;
    unsigned gridType = 0;
    bool delivered = false;
  };

  SelectMemberViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~SelectMemberViewController() override;

  void setSelectMemberDelegate(std::weak_ptr<SelectMemberDelegate> delegate) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Every request start, answer and failure redraws the rows.
  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  std::string emptyTitle() const override { return "无数据!"; }
  // Pull-to-refresh: the unit's people again.
  void customStartRefresh() override;

  bool isUserSelected(const nlohmann::json& person) const;
  void reloadData();
  void finishSelectd();
  // Back: a nested level goes back one unit; the root closes the picker
  // without a choice.
  void backAction();

  // The member grid shows the chosen people, four by four, 80 points a tile.
  std::optional<int> numberOfItemsInTAGridView(BJGridView&) override;
  std::shared_ptr<BJGridItem> gridViewViewAtIndex(BJGridView&, int index) override;
  std::optional<platform::ui::Point> gridPoint(BJGridView&) override { return platform::ui::Point{5, 5}; }
  std::optional<int> gridItemWidth(BJGridView&) override { return 80; }
  std::optional<int> gridItemHeight(BJGridView&) override { return 80; }
  std::optional<int> columnsInTAGridView(BJGridView&) override { return 4; }
  std::optional<int> rowsInTAGridView(BJGridView&) override { return 4; }
  // A delete badge: the person leaves the choice.
  void gridViewDidDeletedAtIndex(BJGridView&, int index) override;

  // Opens (false) or closes (true) the search layer.
  void setSearchControllerHidden(bool hidden);
  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 44; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  int selectType = 1;
  std::shared_ptr<Opening> opening;
  std::shared_ptr<GetSubOrgsDataProvider> dataProvider;
  std::shared_ptr<GetUserDataProvider> userProvider;
  // People first (the provider's last first), then units.
  std::vector<networks::ObjectPtr> rows;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<BJGridView> gridView;
  std::shared_ptr<platform::ui::Button> confirmButton;
  std::shared_ptr<platform::ui::Label> gridHeading;
  std::shared_ptr<platform::ui::SearchBar> searchBar;
  std::shared_ptr<SearchMemberViewController> searchViewController;
  // "正在获取" until the unit's people arrive.
  std::shared_ptr<shell::ProgressOverlay> progressHUD;

 private:
  bool isUnit(const networks::ManagedObject& row) const;
  void pick(const nlohmann::json& person);
  void deliver();
  void rebuildRows();
  void layoutTable();
  void setUpSearch();
  void askTransfer();
  void closeSearch();
  std::string param(const std::string& key) const;
  bool isRoot_ = true;
  std::shared_ptr<platform::ui::AlertView> question_;
};
