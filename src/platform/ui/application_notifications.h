// The notifications the application object posts about its state.
#pragma once

namespace platform::ui {

// The application has gone into the background.
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";

}  // namespace platform::ui
