// The six authentication-error pages that a web page is never shown: the
// login is presented instead. Their hosts are deployment settings
// ("auth_error_portal_host", "auth_error_intranet_portal_host",
// "auth_error_gateway_host" with "auth_error_gateway_path",
// "auth_error_zdk_host", "auth_error_report_hosts" (two) with
// "auth_error_report_folder"); a host may carry a port.
#pragma once

#include <string>
#include <vector>

namespace hybrid {

std::vector<std::string> authErrorPages();
// Whole addresses are compared: a query or fragment makes an ordinary page.
bool isAuthErrorPage(const std::vector<std::string>& pages, const std::string& url);

}  // namespace hybrid
