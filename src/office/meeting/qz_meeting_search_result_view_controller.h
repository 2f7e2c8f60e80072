// The rooms that can still be booked, after a shake search of the
// meeting-room home or an exact search of the search form.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "shell/qz_view_controller.h"

class QZMeetingSearchResultViewController : public QZViewController {
 public:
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

  nlohmann::json resultInfoArr = nlohmann::json::array();
  bool isShark = false;
  std::string buildingID, floorID, minNumber, maxNumber;
  double startTime = 0;
};
