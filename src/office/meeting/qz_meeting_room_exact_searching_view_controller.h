// The exact room search form: date, start time, seats, building and floors.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "shell/qz_view_controller.h"

class QZMeetingRoomExactSearchingViewController : public QZViewController {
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

  nlohmann::json resultArray = nlohmann::json::array();
  std::string timeStr;
};
