// Timings and limits of the portal network client, in one place.
#pragma once

namespace networks {

// Requests the shared HTTP queue runs at the same time.
constexpr int kHttpQueueWidth = 2;
// Time-out of a plain ServerApi, of every portal action, and of the
// service-count request.
constexpr double kServerApiTimeoutSeconds = 40;
constexpr double kPortalTimeoutSeconds = 60;
constexpr double kServiceCountTimeoutSeconds = 120;
// The HTTP client's default when a request names none.
constexpr double kHttpDefaultTimeoutSeconds = 10;
// Above this many characters the login token is sent as three cookies.
constexpr int kTokenSplitThresholdChars = 1024;
// Entity trim: more rows than this are cut down to the newest kTrimKeepRows.
constexpr int kTrimThresholdRows = 3000;
constexpr int kTrimKeepRows = 75;

}  // namespace networks
