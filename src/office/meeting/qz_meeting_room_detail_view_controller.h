// One meeting room and its day: the room's header and the day's time
// slots, free ones to book and booked ones to complain about.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "NetWorks/meeting/qz_network.h"
#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

class QZMeetingRoomDetailViewController : public QZViewController,
                                          public QZNetworkDelegate,
                                          public platform::ui::TableViewDataSource,
                                          public platform::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 44;

  QZMeetingRoomDetailViewController(const std::string& url = "vivuruza://QZMeetingRoomDetailViewController",
                                    const shell::Query& query = {});
  ~QZMeetingRoomDetailViewController() override;

  // The whole room-details answer ("room" and "times"), given before the
  // view loads.
  void setDetailInfoDict(const nlohmann::json& answer) { detailInfoDict = answer; }

  void viewDidLoad() override;

  // The weekday's name by the calendar's number (1 Sunday .. 7 Saturday).
  static std::string weekdayText(int weekday);
  // The booking form's room record for a free slot: the slot's keys, then
  // the room's (a key both hold takes the room's value), but never the
  // room's own free span.
  static nlohmann::json bookingRecordOf(const nlohmann::json& slot, const nlohmann::json& room);

  // The row's button ("预定" or "投诉").
  void slotButtonAction(int row);

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return kRowHeight;
  }

  nlohmann::json detailInfoDict = nlohmann::json::object();
  nlohmann::json room = nlohmann::json::object();
  nlohmann::json times = nlohmann::json::array();
  std::shared_ptr<platform::ui::TableView> timeTable;
  std::unique_ptr<QZNetwork> netCore;

 private:
  const nlohmann::json& slotAt(int row) const;
};
