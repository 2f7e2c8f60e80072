// The exact room search form: date, start time, seats, building and floors.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "Utils/controls/activity_indicators.h"
#include "office/meeting/ck_calendar_view.h"
#include "office/meeting/qz_choice_view.h"
#include "office/meeting/qz_label.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "shell/qz_view_controller.h"

// Holds the state and widgets of a room search form and receives the callbacks of its calendar,
// seat chips, choice grids, network object and waiting view. The opening screen hands over the
// start time and the buildings first, then pushes the form, because both are read as page input.
// Date, time, building and floor each have a tappable row whose panel unfolds; the private helpers
// take a Panel value, so one set of functions serves the four rows. The parameters of the last
// search stay in fields for the screen that shows its rooms.
class QZMeetingRoomExactSearchingViewController : public QZViewController,
                                                  public CKCalendarDelegate,
                                                  public QZLabelDelegate,
                                                  public QZChoiceViewDelegate,
                                                  public QZNetworkDelegate,
                                                  public QZWaitingViewDelegate {
 public:
  QZMeetingRoomExactSearchingViewController(
      const std::string& url = "vivuruza://QZMeetingRoomExactSearchingViewController", const shell::Query& query = {});
  ~QZMeetingRoomExactSearchingViewController() override;

  // Given before the view loads: the buildings ("BookingBaseParams") and the
  // opening start time ("HH:MM").
  void setResultArray(const nlohmann::json& buildings) { resultArray = buildings; }
  void setTimeStr(const std::string& text) { timeStr = text; }
  // Pops the top page, animated (the results screen's back button).
  void backAction();

  void viewDidLoad() override;

  void exactSearch();
  void cancleActive() override;

  void calendarDidSelectDate(CKCalendarView& calendar, double date) override;
  void calendarHeightDidAddedHeight(CKCalendarView& calendar, bool added, double height) override;
  void closeCalendarViewByCalenderView() override;
  void QZLabelTappedWithMessage(QZLabel& chip, const std::string& message) override;
  void choiceViewDidTapped(QZChoiceView& grid) override;
  // An empty optional stands for a body that could not be read as JSON, which differs from a
  // present value holding JSON null.
  void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& object, const std::string& type) override;
  void networkFailedWithErrorCodeAndType(int64_t code, const std::string& type) override;
  void networkFailedInPasswordWithType(const std::string& type) override;

  // The rows' taps: each opens its panel, or closes it when it is open.
  void dateRowTapped();
  void timeRowTapped();
  void buildingRowTapped();
  void floorRowTapped();

  // Starts as an empty array rather than null. The setter stores whatever JSON value it gets
  // without checking its type, so code reading this must not assume an array.
  nlohmann::json resultArray = nlohmann::json::array();
  std::string timeStr;

  double selectedDate = 0;  // seconds since 1970
  nlohmann::json baseSearchInfo;
  // The starting pair is an empty range: with 0 as minimum and -1 as maximum, no seat count lies
  // inside it.
  int minNum = 0, maxNum = -1;
  std::vector<std::shared_ptr<QZLabel>> seatCountArr;
  std::shared_ptr<QZChoiceView> buildingChoiceView, floorChoiceView, hourChoiceView, miniteChoiceView;
  // One flag for each Panel value except None; a new panel needs a flag here as well as an enum
  // value.
  bool isCalendaShow = false, isTimeChoiceShow = false, isBuildingShow = false, isFloorShow = false;
  double calendarHeight = 512;
  std::shared_ptr<platform::ui::Label> dateLabel, timeLabel, buildingLabel, floorLabel;
  std::shared_ptr<QZWaitingView> waitingView;
  std::unique_ptr<QZNetwork> netWork;
  // The last search's parameters, handed to the results screen.
  std::string buildingID, floorID, minNumber, maxNumber;
  double startTime = 0;

  std::shared_ptr<platform::ui::ScrollView> scrollView;
  std::shared_ptr<CKCalendarView> calendarView;
  std::shared_ptr<platform::ui::View> timePanel, buildingPanel, floorPanel;
  std::shared_ptr<platform::ui::ImageView> dateRow, timeRow, seatRow, buildingRow, floorRow;
  std::shared_ptr<platform::ui::Button> searchButton;

 private:
  // None gives openPanel() an answer when all panels are closed, and is where grown_ starts.
  enum class Panel { None, Calendar, Time, Building, Floor };
  void buildRows();
  void buildBuildingPanel();
  void rebuildFloorGrid();
  void openPanel(Panel panel);
  void closePanel(Panel panel);
  void closeOpenPanel();
  // The overload without an argument is a const query; the one taking a Panel changes the form.
  Panel openPanel() const;
  void buildTimePanel();
  // The pointers are borrowed: the views belong to the shared_ptr members, so use the list at once
  // and do not store it.
  std::vector<platform::ui::View*> viewsBelow(Panel panel) const;
  double distanceOf(Panel panel) const;
  platform::ui::ImageView* arrowOf(Panel panel) const;
  void setFlag(Panel panel, bool open);
  void updateContentSize();
  void showWaiting();
  void hideWaiting();
  void updateTimeFromGrids();
  void askForBuildings();

  double baseContentHeight_ = 0;
  Panel grown_ = Panel::None;  // the open panel whose room the scroll content holds
  std::vector<nlohmann::json> buildingRecords_;  // the records behind the building grid's items
};
