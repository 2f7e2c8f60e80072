// The me tab: the user's portrait, name, position, department and working
// days over two rows, the IM file assistant and the settings page. The
// head area's information control opens the person information page.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/portal_api.h"
#include "NetWorks/providers/home_providers.h"
#include "platform/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class OfficeMeHeadView : public platform::ui::View {
 public:
  static constexpr double kHeightPoints = 120;
  OfficeMeHeadView();
  static std::shared_ptr<OfficeMeHeadView> loadFromXib() { return std::make_shared<OfficeMeHeadView>(); }
  void loadViewWithHeadImageNamePositionApartmentLoginName(const std::optional<std::string>& imagePath,
                                                           const std::string& name, const std::string& position,
                                                           const std::string& apartment, const std::string& loginName);
  void tapHeadView() {
    if (tapHeadViewBlock) tapHeadViewBlock();
  }
  void personInformationClick() {
    if (personInfomationBlock) personInfomationBlock();
  }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> headImageView;
  std::shared_ptr<platform::ui::Label> nameLabel, pinyinLabel, positionLabel, addressLabel, loginNameLabel,
      workingDaysLabel, workingDaysTitleLabel;
  std::shared_ptr<platform::ui::Button> informationButton;
  std::function<void()> tapHeadViewBlock;
  std::function<void()> personInfomationBlock;
};

namespace office {
// The portrait's square: from 5 pixels below the top, as wide as the
// picture, kept inside the picture (a short picture gives what it has).
platform::ui::ImagePtr portraitSquare(const platform::ui::ImagePtr& picture);
}  // namespace office

class OfficeMeViewController : public QZListViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
 public:
  static constexpr double kFirstQueryDelaySeconds = 1.0;
  OfficeMeViewController(const std::string& url, const shell::Query& query);
  ~OfficeMeViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool needAddLog() const override { return false; }

  void queryUserInfo(bool refresh);
  void reloadHeadFromAccount();
  void getPortrait();
  void rebuildTitles();

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<OfficeMeHeadView> tableheaderView;
  std::shared_ptr<OfficeMeUserInfoDataProvider> userInfoDataProvider;
  std::shared_ptr<PortalApi> workingDaysApi;
  std::vector<std::string> titleArray;
  std::vector<std::string> imageArray;
  std::string daysString;

 private:
  platform::Cancelable firstQuery_;
};
