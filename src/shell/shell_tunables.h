// Facts and defaults of the headless shell, in one place.
#pragma once

namespace shell {

// The screen the headless application pretends to have (points and scale).
constexpr double kScreenWidthPoints = 375;
constexpr double kScreenHeightPoints = 667;
constexpr double kScreenScale = 2;

}  // namespace shell

namespace shell {

// A warning toast stays this long.
constexpr int kToastMillis = 2000;
// After a return to the foreground the pages leave the login's save time
// alone for this long.
constexpr int kFromBackgroundMillis = 3000;
// A new push token is registered with the portal after this delay.
constexpr int kDeviceRegisterDelayMillis = 2000;
// Login form: the longest text kept in a field.
constexpr size_t kLoginFieldMaxChars = 20;
// Gesture lock: fewest nodes of a drawing, wrong drawings before the
// pattern is wiped, and the pause before the page moves on.
constexpr size_t kGestureMinNodes = 4;
constexpr int kGestureMaxFailures = 5;
constexpr int kGestureDelayMillis = 1500;
// PBKDF2-HMAC-SHA256 of the gesture pattern: rounds and salt size.
constexpr int kGestureDigestIterations = 100000;
constexpr int kGestureSaltBytes = 16;

}  // namespace shell
