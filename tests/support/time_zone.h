// The device's time zone (TZ) for the length of a test: set at
// construction, what it was put back at destruction, so a later test in
// the same process sees the zone it started with.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace testsupport {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone) {
    if (const char* was = getenv("TZ")) before_ = was;
    set(zone);
  }
  ~ScopedTimeZone() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
  // Another zone within the test.
  void set(const std::string& zone) {
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }

 private:
  std::optional<std::string> before_;
};

}  // namespace testsupport
