// One service account: the messages the service sent the user as a stream
// (oldest on top, older ones revealed by pulling down, three at a time), a
// time header over a message that follows a gap of more than five minutes,
// the menu bar the service defines (a link, a command whose answer joins
// the stream, or a pop-up list of sub-menus), and the introduction button.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NetWorks/portal_api.h"
#include "NetWorks/providers/service_content_provider.h"
#include "NetWorks/providers/service_providers.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "office/service_detail_cells.h"
#include "office/service_menu_views.h"
#include "platform/run_loop.h"
#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

class ServiceDetailViewController : public QZViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public WaterRefreshDelegate,
                                    public WaterLoadMoreDelegate,
                                    public ServiceDetailTextCellDelegate {
 public:
  static constexpr double kHeaderHeightPoints = 30;
  static constexpr double kListHeadRowPoints = 188;
  static constexpr double kListBodyRowPoints = 75;

  ServiceDetailViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~ServiceDetailViewController() override;

  // The page's own view closes a shown pop-up list when a touch reaches it.
  void loadView() override;
  void viewDidLoad() override;
  bool needAddLog() const override { return false; }
  void updateDataWhenLoginSuccess() override;

  void sendMessageWithServiceResIdContent(const std::string& serviceResId, const std::string& msgcode);
  void serviceIntroduce();
  void scrollToBottom();
  void toolbarTappedAtIndex(int index);
  void popMenuTappedAtIndex(int index);
  // The articles of a list message (none when its content is not an array).
  static std::vector<std::shared_ptr<ServiceContentListInfo>> articlesOf(const networks::ObjectPtr& message);
  static std::vector<ServiceMenuInfo> subMenusOf(const networks::ObjectPtr& menu);
  // Whether a menu's "submenus" text holds a non-empty JSON array (its
  // button then shows the sub-menu icon).
  static bool hasSubMenus(const networks::ObjectPtr& menu);
  const std::vector<networks::ObjectPtr>& shownMessages() const;

  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void netRequestBegin(DataProvider* provider) override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;
  void slimeRefreshStartRefresh(WaterRefreshLoadMoreView&) override;
  void slimeRefreshEndRefresh(WaterRefreshLoadMoreView&) override;
  void serviceDetailTextCellDidSelectLinkWithURL(ServiceDetailTextCell& cell, const std::string& url) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<ServiceContentDataProvider> serviceContentDataProvider;
  std::shared_ptr<ServiceMenuDataProvider> serviceMenuDataProvider;
  std::string serviceResId;
  std::shared_ptr<ServiceToolbar> toolbar;
  int lastTapToolbarIndex = -1;
  std::shared_ptr<MessageLoadingView> messageLoadingView;
  std::shared_ptr<WaterRefreshLoadMoreView> refreshLoadMoreView;
  std::shared_ptr<PortalApi> sendMessageApi;
  int oldDataNum = 0;
  bool isFirstScroll = true;

 private:
  void showMenus();
  void actOnMenu(int type, const std::string& url, const std::string& serviceResId, const std::string& msgcode);
  void openLink(const std::string& url, bool withTitle);
  void stopSending();
  std::vector<ServiceMenuInfo> shownSubMenus_;
  platform::Cancelable scroll_;
};
