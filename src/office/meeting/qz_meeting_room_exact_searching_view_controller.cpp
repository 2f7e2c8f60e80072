#include "office/meeting/qz_meeting_room_exact_searching_view_controller.h"

#include "platform/ui/navigation_controller.h"

// Placeholder: the screen is being built; it shows nothing yet.
QZMeetingRoomExactSearchingViewController::QZMeetingRoomExactSearchingViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
QZMeetingRoomExactSearchingViewController::~QZMeetingRoomExactSearchingViewController() = default;

void QZMeetingRoomExactSearchingViewController::backAction() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
