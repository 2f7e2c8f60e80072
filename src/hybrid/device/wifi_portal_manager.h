// Signs the device in to a venue Wi-Fi's captive portal without the user:
// the probe page is loaded in an invisible web view; when the gateway
// redirects it to the portal, the portal's login form is posted with the
// device's MAC address and the portal's query text, and the success page
// ends it. The time-out reports only while no outcome has come. Also tells whether the open
// internet is reachable. Addresses are settings: "wifi_probe_url",
// "wifi_portal_host" and "wifi_gateway_url".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/run_loop.h"
#include "platform/ui/web_view.h"

namespace networks {
class HttpRequest;
}

class wifiportalManager;

class wifiportalManagerDelegate {
 public:
  virtual ~wifiportalManagerDelegate() = default;
  virtual void wifiportalManagerAuthResult(wifiportalManager&, bool) {}
  virtual void wifiportalManagerNetwrokCheckResult(wifiportalManager&, bool) {}
};

class wifiportalManager : private platform::ui::WebViewDelegate {
 public:
  static constexpr double kAuthTimeoutSeconds = 45;
  enum Tag { kTagProbe = 4, kTagForm = 5, kTagCheck = 1 };

  wifiportalManager();
  ~wifiportalManager() override;
  wifiportalManager(const wifiportalManager&) = delete;
  wifiportalManager& operator=(const wifiportalManager&) = delete;

  static std::string probeUrl();
  static std::string portalHost();
  static std::string gatewayUrl();
  // The login page that posts the form "form1" to the gateway's "/u/"; each
  // value is escaped for the script string it stands in.
  static std::string htmlStringForPostPasswordQsCMAC(const std::string& user, const std::string& password,
                                                     const std::string& qs, const std::string& mac);

  void setDelegate(wifiportalManagerDelegate* d) { delegate_ = d; }
  void checkNetwork();
  void startProtalAuth();
  void sendAuthData(const std::string& url);

  std::shared_ptr<platform::ui::WebView> webView;
  std::string sucessURL;
  bool bHaveResult = false;

 private:
  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& w, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;
  void webViewDidFinishLoad(platform::ui::WebView& w) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& w, int code, const std::string& message) override;
  void report(bool success);

  wifiportalManagerDelegate* delegate_ = nullptr;  // not owned
  std::shared_ptr<networks::HttpRequest> check_;
  platform::Cancelable timeout_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
