// The room card: one room of a free-room search in a single row (its name,
// equipment, seats and its free span drawn on a time axis of the working
// day). The search results list one per room; the booking form shows the
// card of the room being booked.
#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// The working day's axis with a free span drawn over it: 7 points a
// quarter hour from 08:00 of the span's day (287 points reach 18:15).
class QZTimeShaft : public platform::ui::View {
 public:
  static constexpr double kWidth = 287;
  static constexpr double kHeight = 34.5;
  static constexpr double kPointsPerQuarter = 7;

  // Start and end of the free span, seconds since 1970.
  QZTimeShaft(double startSeconds, double endSeconds);

  // Where a moment of the span's day sits on the axis, in points (before
  // 08:00 it is negative).
  static double offsetOf(double secondsSince1970, double dayStartSeconds);
  // 08:00:00 of the local calendar day that holds the moment.
  static double axisStartOf(double secondsSince1970);

  std::shared_ptr<platform::ui::ImageView> background;
  std::shared_ptr<platform::ui::ImageView> segment;
};

class QZSearchResult : public platform::ui::View {
 public:
  // The size the card is placed at in a results row; it draws up to the
  // axis's 287 points wide.
  static constexpr double kWidth = 274;
  static constexpr double kHeight = 42;

  // Built once from one room record (it keeps none of it), at the frame
  // given (the row's place by default).
  explicit QZSearchResult(const nlohmann::json& room,
                          platform::ui::Rect frame = platform::ui::Rect(0, 0, kWidth, kHeight));
  static std::shared_ptr<QZSearchResult> initWithSetupDict(const nlohmann::json& room) {
    return std::make_shared<QZSearchResult>(room);
  }

  std::shared_ptr<platform::ui::Label> roomLabel;
  std::shared_ptr<platform::ui::ImageView> videoIcon, phoneIcon, projectorIcon, seatBadge;
  std::shared_ptr<platform::ui::Label> seatLabel, seatUnitLabel;
  std::shared_ptr<platform::ui::Label> freeTimeLabel;
  std::shared_ptr<QZTimeShaft> timeShaft;
};

namespace office::meeting {

// The equipment icons and the seat badge of a room record, as the card and
// the room details show them: a video, telephone and projector icon (lit
// when the room has it) at the x positions given, y as given, and the seat
// badge at badgeX.
struct RoomEquipmentViews {
  std::shared_ptr<platform::ui::ImageView> video, phone, projector, badge;
  std::shared_ptr<platform::ui::Label> seats, unit;
};
RoomEquipmentViews addRoomEquipment(platform::ui::View& into, const nlohmann::json& room, double videoX,
                                    double phoneX, double projectorX, double badgeX, double y);

// "HH:MM" of a clock value (milliseconds since 1970) in the device's zone.
std::string clockText(int64_t millis);

}  // namespace office::meeting
