// The room's card at the top of the booking form. Until the results'
// room card is there, a view of the card's size shows the room's name line.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/view.h"

namespace office::meeting {

std::shared_ptr<platform::ui::View> makeBookingRoomCard(const nlohmann::json& room);

}  // namespace office::meeting
