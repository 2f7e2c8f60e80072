#include "app/start_services.h"

#include "platform/ui/device_urls.h"

namespace app {

void installStartServices() {
  // A tapped number in a chat, the profile card's and the styled labels'
  // dialling and the pages' call plug-in reach the phone through these.
  platform::ui::installDeviceUrlHandlers();
}

}  // namespace app
