// Ending the portal login on request: the portal server's logout request
// (its answer is not waited for), the local portal logout, the "登出成功"
// warning, and the IM logout of the same user with exit type 1, after
// which the IM stays logged out until the next login.
#pragma once

namespace shell {

void requestPortalLogout();

}  // namespace shell
