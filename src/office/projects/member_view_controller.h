// The member tab: the people of an organisation unit with their task
// counts (all, completed, under way, overdue), then the unit's sub-units;
// a sub-unit opens the same page for it, so the user walks down the
// organisation tree. The search bar searches people by name in an
// embedded search layer that highlights the searched text in each name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NetWorks/providers/contact_providers.h"
#include "Utils/controls/rt_label.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "shell/hud.h"
#include "office/search_layer_view_controller.h"
#include "shell/qz_list_view_controller.h"

class UserInfoCell : public platform::ui::TableViewCell {
 public:
  explicit UserInfoCell(const std::string& reuseIdentifier);
  static constexpr double kHeight = 65;

  void setUserName(const std::string& markup);
  void setAltogetherCount(const std::string& text);
  void setCompleteCount(const std::string& text);
  void setUnderwayCount(const std::string& text);
  void setOverdueCount(const std::string& text);
  void setPartingLineColor(platform::ui::Color colour);

  std::shared_ptr<platform::ui::ImageView> userImg;
  std::shared_ptr<QZRTLabel> userNameRTLabel;
  std::shared_ptr<platform::ui::Label> altogetherLabel, completeLabel, underwayLabel, overdueLabel;
  std::shared_ptr<platform::ui::View> leftLineView, rightLineView;
};

namespace office {
// A member row's four counts, as the member tab shows them (under way is
// unfinished minus overdue, never below zero) or as the search shows them
// (under way is the unfinished count itself).
void fillMemberCounts(UserInfoCell& cell, const networks::ManagedObject& person, bool underwayIsUnfinished);
// The person's head picture from the portal, the placeholder meanwhile.
void showMemberPicture(UserInfoCell& cell, const networks::ManagedObject& person);
}  // namespace office

// The people search embedded in the member tab: a dim layer while the user
// types, the found people once the server answered.
class SearchViewController : public KeywordSearchLayerViewController {
 public:
  ~SearchViewController() override;

  void viewDidLoad() override;
  std::string emptyTitle() const override { return "无数据!"; }

  void searchContactWithKeyWord(const std::string& text);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return UserInfoCell::kHeight;
  }

  std::shared_ptr<SearchContactDataProvider> provider;
};

class MemberViewController : public QZListViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public platform::ui::SearchBarDelegate {
 public:
  MemberViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~MemberViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::string emptyTitle() const override { return "无数据!"; }
  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void customStartRefresh() override;

  void changeAccount();
  void setSearchControllerHidden(bool hidden);
  bool isSubUnitPage() const;
  // The page whose navigation item the bar shows: the tab container that
  // holds this page, or the page itself.
  platform::ui::ViewController* barOwner();

  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override {
    return static_cast<int>(contentDatas.size());
  }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  std::vector<networks::ObjectPtr> contentDatas;
  std::shared_ptr<GetSubOrgsDataProvider> dataProvider;
  std::shared_ptr<GetUserDataProvider> userProvider;
  std::shared_ptr<SearchViewController> searchViewController;
  std::shared_ptr<shell::ProgressOverlay> progressHUD;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::SearchBar> searchBar;
  // The account button (the tab only), in the navigation bar while the tab shows.
  // The account button (the tab only) and the bar item that carries it.
  std::shared_ptr<platform::ui::Button> accountButton;
  platform::ui::BarButtonItemPtr rightBtn;
};
