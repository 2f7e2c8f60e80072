/*
 * Enters three page classes in the shell's page registry, each under its class name as a string,
 * so that a page can be looked up by name; the strings have to match those the callers use.
 */
#include "office/meeting/room_pages.h"

#include "office/meeting/qz_complaint_view_controller.h"
#include "office/meeting/qz_meeting_room_detail_view_controller.h"
#include "office/meeting/qz_meeting_search_result_view_controller.h"
#include "shell/page_registry.h"

namespace office::meeting {

void registerRoomPages() {
  shell::registerPageClass("QZMeetingSearchResultViewController",
                           shell::pageClassOf<QZMeetingSearchResultViewController>());
  shell::registerPageClass("QZMeetingRoomDetailViewController", shell::pageClassOf<QZMeetingRoomDetailViewController>());
  shell::registerPageClass("QZComplaintViewController", shell::pageClassOf<QZComplaintViewController>());
}

}  // namespace office::meeting
