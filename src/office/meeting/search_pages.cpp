#include "office/meeting/search_pages.h"

#include "office/meeting/qz_booking_detail_view_controller.h"
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"
#include "shell/page_registry.h"

namespace office::meeting {

void registerSearchPages() {
  shell::registerPageClass("QZMeetingRoomExactSearchingViewController",
                           shell::pageClassOf<QZMeetingRoomExactSearchingViewController>());
  shell::registerPageClass("QZBookingDetailViewController", shell::pageClassOf<QZBookingDetailViewController>());
}

}  // namespace office::meeting
