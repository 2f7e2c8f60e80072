// Console commands that feed the device stand-ins and show what the
// application handed to the outside world: installed applications, location
// fixes, the share SDKs' recorded requests and their answers, the opened
// addresses, and the Wi-Fi portal login.
#pragma once

namespace app {

void installDeviceConsoleCommands();

}  // namespace app
