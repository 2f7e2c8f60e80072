// The room's card at the top of the booking form: the results rows' own
// card (name, equipment, seats and the free span on its time axis).
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/view.h"

namespace office::meeting {

std::shared_ptr<platform::ui::View> makeBookingRoomCard(const nlohmann::json& room);

}  // namespace office::meeting
