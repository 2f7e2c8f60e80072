/*
 * Builds the list of error-page addresses from the deployment settings, with built-in values where
 * a setting is absent, and tests an address against such a list. The list is a snapshot: a caller
 * that keeps it does not see later changes of the settings.
 */
#include "hybrid/auth_error_pages.h"

#include <algorithm>

#include "platform/deployment_settings.h"

namespace hybrid {

std::vector<std::string> authErrorPages() {
  const auto& s = platform::DeploymentSettings::current();
  std::vector<std::string> reportHosts = {"10.20.1.31", "10.20.1.32"};
  const auto& raw = s.raw;
  // A configured list replaces both built-in hosts, even when it is empty or holds no strings;
  // then only the four pages below remain.
  if (raw.contains("auth_error_report_hosts") && raw["auth_error_report_hosts"].is_array()) {
    reportHosts.clear();
    for (const auto& h : raw["auth_error_report_hosts"]) {
      if (h.is_string()) reportHosts.push_back(h.get<std::string>());
    }
  }
  const std::string folder = s.string("auth_error_report_folder", "ReportServer");
  std::vector<std::string> pages = {
      "http://" + s.string("auth_error_portal_host", "portal.tormi.example") + "/tormi3v/userautherror.jsp",
      "http://" + s.string("auth_error_intranet_portal_host", "10.20.1.10") + "/tormi3v/userautherror.jsp",
      "http://" + s.string("auth_error_gateway_host", "gateway-test.tormi.example") +
          s.string("auth_error_gateway_path", "/safety/autherror.jsp"),
      "http://" + s.string("auth_error_zdk_host", "10.20.1.20") + "/zdk/wap/page/error/wap_auth_error.jsp",
  };
  // Hosts after the second are ignored, and a single host gives a single page.
  for (size_t i = 0; i < 2 && i < reportHosts.size(); ++i) {
    pages.push_back("http://" + reportHosts[i] + ":81/" + folder + "/ErrorPage.aspx");
  }
  return pages;
}

bool isAuthErrorPage(const std::vector<std::string>& pages, const std::string& url) {
  return std::find(pages.begin(), pages.end(), url) != pages.end();
}

}  // namespace hybrid
