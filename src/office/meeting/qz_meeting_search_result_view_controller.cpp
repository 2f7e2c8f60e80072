#include "office/meeting/qz_meeting_search_result_view_controller.h"

// Placeholder: the screen is being built; it shows nothing yet.
QZMeetingSearchResultViewController::QZMeetingSearchResultViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
QZMeetingSearchResultViewController::~QZMeetingSearchResultViewController() = default;
