// The settings list, in two variants by the query's "settingType": the full
// one of the me page (the IM's alert and IM settings, cache clearing, the
// language, the gesture password, feedback, rating, the update check, the
// receive-push switch, the version and the logout button) and the short
// one of the home page (feedback, rating, the update check, the version).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class SettingViewController : public QZListViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::AlertViewDelegate {
 public:
  static constexpr double kLogoutPopDelaySeconds = 1.5;
  static constexpr const char* kFeedbackAppCode = "a63e14c2224c68b6f24274e63d48e0f6";
  // What each row does.
  enum class Row { Blank, Spacer, MessageAlert, ImSettings, ClearCache, Language, Gesture, Feedback, RateMe,
                   CheckUpdate };

  SettingViewController(const std::string& url, const shell::Query& query) : QZListViewController(url, query) {}
  ~SettingViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  bool isFullVariant() const { return settingType == 1; }
  // The variant number of a "settingType" text; 0 when it is missing.
  static int32_t settingTypeOf(const std::string& text);
  const std::vector<Row>& rows() const;
  // The row of that kind (-1 when the variant has none).
  int rowOf(Row row) const;
  void rebuildTitles();
  void logout();
  void checkUpdate();
  std::string versionText() const;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  int32_t settingType = 0;
  std::vector<std::string> titleArray;
  std::shared_ptr<platform::ui::Button> logoutLockButton;
  std::shared_ptr<platform::ui::Label> versionInfoLabel;
  // "检查中..." while the update check runs.
  std::shared_ptr<platform::ui::ProgressHUD> progressHUD;
  std::shared_ptr<platform::ui::TableView> tableView;

 private:
  void buildFooter();
  platform::Cancelable pop_;
};
