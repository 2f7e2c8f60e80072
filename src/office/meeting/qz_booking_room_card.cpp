#include "office/meeting/qz_booking_room_card.h"

#include "office/meeting/qz_search_result.h"

namespace office::meeting {

std::shared_ptr<platform::ui::View> makeBookingRoomCard(const nlohmann::json& room) {
  // The same card as a results row shows: name, equipment, seats and the
  // free span on its time axis.
  return std::make_shared<QZSearchResult>(room);
}

}  // namespace office::meeting
