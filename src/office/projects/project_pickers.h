// The project pickers. "归属项目" chooses the project a task belongs to from
// the user's projects (type 0, page by page, the project chosen before
// marked) or from a name search of up to 50 projects; "固定项目" chooses a
// fixed project (type 1, the first page). Both are shown modally, close
// after one choice and hand the chosen project record to their delegate.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NetWorks/providers/project_providers.h"
#include "office/projects/project_pull_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "shell/hud.h"
#include "office/search_layer_view_controller.h"
#include "shell/qz_list_view_controller.h"

// Receives the choice from both the list and the search layer. The picker is passed along so that
// one receiver can serve several. After a list tap close() has already been called; after a search
// choice it has not, so an implementation should not depend on either order.
class ProjectViewBelongToControllerDelegate {
 public:
  virtual ~ProjectViewBelongToControllerDelegate() = default;
  virtual void selectedProjectEntit(platform::ui::ViewController& picker, const networks::ObjectPtr& project) = 0;
};

// Called while the picker is still open; the picker closes itself once this returns.
class SelectFixationProjectDelegate {
 public:
  virtual ~SelectFixationProjectDelegate() = default;
  virtual void selectedFixationProject(const networks::ObjectPtr& project) = 0;
};

// The search layer of "归属项目": dim while the user types, the found
// projects once the server answered.
class SearchProjectBelongViewController : public KeywordSearchLayerViewController {
 public:
  ~SearchProjectBelongViewController() override;
  void viewDidLoad() override;
  std::string emptyTitle() const override { return "无数据!"; }

  // Call only after the view has loaded, since that creates the provider. Empty text does nothing.
  void searchContactWithKeyWord(const std::string& text);
  void reload() { showResults(); }

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 50; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  // Set by the owning picker. While it is empty, a tap on a result has no effect.
  std::function<void(const networks::ObjectPtr&)> selectedItemBlock;
  // Null until viewDidLoad and again after the release at exit; the table methods then report no
  // rows.
  std::shared_ptr<GetProjectDataProvider> provider;
};

// Acts as data source and delegate of its table, delegate of its search bar and delegate of its
// provider, all through plain pointers to itself.
class ProjectViewBelongToController : public QZListViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public platform::ui::SearchBarDelegate {
 public:
  // The arguments go straight to the base class. The opener supplies the receiver and the earlier
  // choice through the public fields below.
  ProjectViewBelongToController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~ProjectViewBelongToController() override;
  void viewDidLoad() override;
  std::string emptyTitle() const override { return "暂无数据"; }
  void customStartRefresh() override;
  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  // Uses searchViewController without a test, so it may be called only after viewDidLoad.
  // Repeating the same value leaves the frames unchanged.
  void setSearchControllerHidden(bool hidden);
  void close();

  bool searchBarShouldBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(platform::ui::SearchBar& bar) override;
  void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 50; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  // The receiver has to outlive the picker or reset this to null first. Null is allowed and skips
  // the call.
  ProjectViewBelongToControllerDelegate* delegate = nullptr;  // not owned
  // Set it before the rows are drawn to have the earlier choice marked. Null means no mark; a tap
  // in the list replaces it after the receivers have run.
  networks::ObjectPtr currentProj;
  // An alternative or addition to the delegate, called right after it with the same project.
  std::function<void(const networks::ObjectPtr&)> block;
  // The same object is given to the base class through setMyProvider, so both references must be
  // dropped to release it.
  std::shared_ptr<GetProjectDataProvider> provider;
  // Created in viewDidLoad and added as a child controller. It has its own provider, so a search
  // leaves this page's list untouched.
  std::shared_ptr<SearchProjectBelongViewController> searchViewController;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::SearchBar> searchBar;
  // The drawn pull-to-refresh header and load-more footer of the table.
  std::unique_ptr<office::ProjectPullView> pullView;
};

// The simpler picker: no search, no pull view and no block, just one query whose result fills the
// table. A progress overlay covers the wait.
class SelectFixationProjectViewController : public QZListViewController,
                                            public platform::ui::TableViewDataSource,
                                            public platform::ui::TableViewDelegate {
 public:
  SelectFixationProjectViewController(const std::string& url, const shell::Query& query)
      : QZListViewController(url, query) {}
  ~SelectFixationProjectViewController() override;
  void viewDidLoad() override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void close();

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  // Must stay valid while the picker is open. It also decides whether a tap closes the page: with
  // null, the choice is ignored.
  SelectFixationProjectDelegate* delegate = nullptr;  // not owned
  // Its own provider, not the list page's: the page shows no empty notice.
  std::shared_ptr<GetProjectDataProvider> dataProvider;
  std::shared_ptr<platform::ui::TableView> tableView;
  // Shown just before the query and hidden by either result callback. It is null before
  // viewDidLoad, so those callbacks must not run earlier.
  std::shared_ptr<shell::ProgressOverlay> progressHUD;
};
