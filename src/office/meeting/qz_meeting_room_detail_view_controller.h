// One meeting room and its day: the room's header and the day's time
// slots, free ones to book and booked ones to complain about.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "shell/qz_view_controller.h"

class QZMeetingRoomDetailViewController : public QZViewController {
 public:
  QZMeetingRoomDetailViewController(const std::string& url = "vivuruza://QZMeetingRoomDetailViewController",
                                    const shell::Query& query = {});
  ~QZMeetingRoomDetailViewController() override;

  // The whole room-details answer ("room" and "times"), given before the
  // view loads.
  void setDetailInfoDict(const nlohmann::json& answer) { detailInfoDict = answer; }

  nlohmann::json detailInfoDict = nlohmann::json::object();
};
