// The meeting-room home, my bookings and the check-out screen in the page
// router, by their class names.
#pragma once

namespace office::meeting {

void registerHomePages();

}  // namespace office::meeting
