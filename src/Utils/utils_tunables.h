// Limits of the portal utilities, in one place.
#pragma once

namespace utils {

// A text log is deleted (and starts over) once it is larger than this.
constexpr double kLogLimitMebibytes = 0.1;

}  // namespace utils
