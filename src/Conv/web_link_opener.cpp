/*
 * Pushes a web page screen for a posted address through one notification observer; a nonzero token
 * marks it as registered.
 */
#include "Conv/web_link_opener.h"

#include <any>
#include <string>

#include "Conv/open_web_view_controller.h"
#include "Conv/render/link_taps.h"
#include "platform/notification_center.h"
#include "platform/ui/navigation_controller.h"

namespace conv {

void WebLinkOpener::start(platform::ui::ViewController& screen) {
  // A second start changes nothing: the first observer, bound to the screen given then, stays
  // until stop().
  if (token_ != 0) return;
  token_ = platform::NotificationCenter::defaultCenter().addObserver(
      this, kOpenWebNotification, [&screen](const platform::Notification& note) {
        // The pointer form of any_cast gives null for an object that is no std::string, so such a
        // post is ignored.
        const auto* url = std::any_cast<std::string>(&note.object);
        auto* nav = screen.navigationController();
        if (!url || !nav) return;
        auto page = std::make_shared<openWebViewController>();
        page->setUrlstr(*url);
        nav->pushViewController(page, true);
      });
}

void WebLinkOpener::stop() {
  if (token_ == 0) return;
  platform::NotificationCenter::defaultCenter().removeObserverToken(token_);
  token_ = 0;
}

}  // namespace conv
