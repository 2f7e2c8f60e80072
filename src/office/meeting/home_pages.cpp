/*
 * Ties three screen classes to the strings a page lookup uses. Each string is spelled exactly like
 * its class, so renaming a class means changing its string here by hand.
 */
#include "office/meeting/home_pages.h"

#include "office/meeting/qz_meeting_sign_out_view_controller.h"
#include "office/meeting/qz_meeting_view_controller.h"
#include "office/meeting/qz_my_booking_view_controller.h"
#include "shell/page_registry.h"

namespace office::meeting {

void registerHomePages() {
  shell::registerPageClass("QZMeetingViewController", shell::pageClassOf<QZMeetingViewController>());
  shell::registerPageClass("QZMyBookingViewController", shell::pageClassOf<QZMyBookingViewController>());
  shell::registerPageClass("QZMeetingSignOutViewController", shell::pageClassOf<QZMeetingSignOutViewController>());
}

}  // namespace office::meeting
