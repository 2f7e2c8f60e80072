#include "office/meeting/qz_meeting_room_detail_view_controller.h"

// Placeholder: the screen is being built; it shows nothing yet.
QZMeetingRoomDetailViewController::QZMeetingRoomDetailViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
QZMeetingRoomDetailViewController::~QZMeetingRoomDetailViewController() = default;
