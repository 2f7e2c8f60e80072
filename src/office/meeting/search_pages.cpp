#include "office/meeting/search_pages.h"

#include "office/meeting/qz_booking_detail_view_controller.h"
#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"
#include "shell/page_registry.h"
#include "shell/sdk_navigation_controller.h"

namespace office::meeting {

void registerSearchPages() {
  shell::registerPageClass("QZMeetingRoomExactSearchingViewController",
                           shell::pageClassOf<QZMeetingRoomExactSearchingViewController>());
  shell::registerPageClass("QZBookingDetailViewController", shell::pageClassOf<QZBookingDetailViewController>());
  // Their addresses too, so that a link (the console's, a test's) opens them;
  // the meeting-room pages themselves create each other directly.
  for (const char* name : {"QZMeetingRoomExactSearchingViewController", "QZBookingDetailViewController"}) {
    SDKNavigationController::setViewControllerNameForURL(name, std::string("vivuruza://") + name);
  }
}

}  // namespace office::meeting
