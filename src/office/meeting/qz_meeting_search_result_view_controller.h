// The rooms that can still be booked, after a shake search of the
// meeting-room home or an exact search of the search form.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

class QZMeetingSearchResultViewController : public QZViewController,
                                            public QZNetworkDelegate,
                                            public QZWaitingViewDelegate,
                                            public platform::ui::TableViewDataSource,
                                            public platform::ui::TableViewDelegate {
 public:
  // The stored setting that, once the notice bar was dismissed, keeps it away.
  static constexpr const char* kNoticeDismissedKey = "showBuildingNumAlert";
  static constexpr double kRowHeight = 77;

  QZMeetingSearchResultViewController(const std::string& url = "vivuruza://QZMeetingSearchResultViewController",
                                      const shell::Query& query = {});
  ~QZMeetingSearchResultViewController() override;

  // Given before the view loads: the layout is built from them.
  void setResultInfoArr(const nlohmann::json& rooms) { resultInfoArr = rooms; }
  void setIsShark(bool shake) { isShark = shake; }
  // The exact search's parameters, as the form sent them (refresh repeats it).
  void setBuildingID(const std::string& id) { buildingID = id; }
  void setFloorID(const std::string& ids) { floorID = ids; }
  void setStartTime(double secondsSince1970) { startTime = secondsSince1970; }
  void setMinNumber(const std::string& n) { minNumber = n; }
  void setMaxNumber(const std::string& n) { maxNumber = n; }

  void viewDidLoad() override;

  // The right bar button: the way into the exact search form (shake mode)
  // or the refresh of the same exact search (exact mode).
  void searchAction();
  void refreshAction();
  void dismissNotice();
  // The booking form's back button.
  void popBookingForm();

  void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                        const std::string& type) override;
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override;
  void networkFailedInPasswordWithType(const std::string& type) override;
  void cancleActive() override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;

  nlohmann::json resultInfoArr = nlohmann::json::array();
  bool isShark = false;
  std::string buildingID, floorID, minNumber, maxNumber;
  double startTime = 0;

  std::unique_ptr<QZNetwork> searchNetCore;
  std::shared_ptr<QZWaitingView> waitingView;
  std::shared_ptr<platform::ui::View> noticeBar;
  std::shared_ptr<platform::ui::View> countLine;
  std::shared_ptr<platform::ui::Label> countNumberLabel;
  std::shared_ptr<platform::ui::Label> countTailLabel;
  std::shared_ptr<platform::ui::TableView> resultTable;

 private:
  void showWaiting();
  void hideWaiting();
  const nlohmann::json& roomAt(int row) const;
};
