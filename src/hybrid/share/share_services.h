// Puts the share and sign-in helpers behind the start-up's outside
// services: the share keys reach the sign-in manager, the WeChat and Weibo
// call-back addresses reach their helpers, and the Weibo client's requests
// go through the portal's HTTP queue.
#pragma once

namespace hybrid::share {
void installShareServices();
}
