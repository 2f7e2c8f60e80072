#include "office/meeting/qz_booking_detail_view_controller.h"

// Placeholder: the screen is being built; it shows nothing yet.
QZBookingDetailViewController::QZBookingDetailViewController(const std::string& url, const shell::Query& query)
    : QZViewController(url, query) {}
QZBookingDetailViewController::~QZBookingDetailViewController() = default;
