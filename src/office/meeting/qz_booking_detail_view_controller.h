// Booking one free span of one meeting room: the room's card, the start and
// end times narrowed inside the span, the meeting's subject.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "shell/qz_view_controller.h"

class QZBookingDetailViewController : public QZViewController {
 public:
  QZBookingDetailViewController(const std::string& url = "vivuruza://QZBookingDetailViewController",
                                const shell::Query& query = {});
  ~QZBookingDetailViewController() override;

  // Given before the view loads: the room record with the span to book
  // ("freeStartTime"/"freeEndTime"), and a moment of the booking's day.
  void setInfoDict(const nlohmann::json& room) { infoDict = room; }
  void setBookingDate(double secondsSince1970) { bookingDate = secondsSince1970; }

  nlohmann::json infoDict = nlohmann::json::object();
  double bookingDate = 0;
};
