// What reaches the device when the application opens an address: the phone
// for "tel:" (directly or handed on by a web view), the browser for web
// addresses, an installed application for its scheme; and the device
// without a phone part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/installed_applications.h"
#include "platform/telephone.h"
#include "platform/ui/device_urls.h"
#include "platform/ui/web_view.h"
#include "ui_fixture.h"

using namespace platform::ui;
using platform::Telephone;

namespace {

class DeviceUrlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Telephone::shared().reset();
    platform::InstalledApplications::shared().reset();
    installDeviceUrlHandlers();
  }
  void TearDown() override {
    Telephone::shared().reset();
    platform::InstalledApplications::shared().reset();
    UiTest::TearDown();
  }
};

class Refusing : public WebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const std::string&, WebViewNavigationType) override {
    return false;
  }
};

TEST(TelephoneTest, PhoneAddressesAndTheirNumbers) {
  struct Case {
    const char* url;
    bool phone;
    const char* number;
  } cases[] = {
      {"tel:13800138000", true, "13800138000"},
      {"tel://010-1234", true, "010-1234"},
      {"TEL:+86 10 1234", true, "+86 10 1234"},
      {"telprompt:110", true, "110"},
      {"tel:", true, ""},
      {"tel://abc", true, ""},
      {"television://1", false, ""},
      {"http://tel:1", false, ""},
      {"mailto:a@b.com", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Telephone::isPhoneAddress(c.url), c.phone);
    EXPECT_EQ(Telephone::numberOf(c.url), c.number);
  }
}

TEST_F(DeviceUrlsTest, TheDeviceAnswersWhatItCanOpen) {
  auto& app = Application::shared();
  struct Case {
    const char* url;
    bool can;
  } cases[] = {
      {"tel:10086", true}, {"telprompt:10086", true}, {"http://example.org", true}, {"HTTPS://example.org", true},
      {"weixin://open", false}, {"nothing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(app.canOpenURL(c.url), c.can) << c.url;
  platform::InstalledApplications::shared().install("wechat");
  EXPECT_TRUE(app.canOpenURL("weixin://open"));
  // Without a phone part nothing dials.
  Telephone::shared().setCanCall(false);
  EXPECT_FALSE(app.canOpenURL("tel:10086"));
  EXPECT_FALSE(app.openURL("tel:10086"));
  EXPECT_TRUE(Telephone::shared().dialled().empty());
}

TEST_F(DeviceUrlsTest, AnOpenedPhoneAddressIsDialledAndRecorded) {
  auto& app = Application::shared();
  EXPECT_TRUE(app.openURL("tel://010-1234"));
  EXPECT_FALSE(app.openURL("tel:"));  // no number: nothing to dial
  EXPECT_TRUE(app.openURL("http://example.org"));
  EXPECT_EQ(Telephone::shared().dialled(), std::vector<std::string>{"010-1234"});
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://010-1234", "tel:", "http://example.org"}));
}

TEST_F(DeviceUrlsTest, AWebViewHandsAPhoneAddressToThePhone) {
  // A hidden dialling view: no page loads, the phone gets the number.
  auto dialler = std::make_shared<WebView>(Rect(0, 0, 0, 0));
  dialler->loadRequest("tel:13800138000");
  EXPECT_FALSE(dialler->isLoading());
  EXPECT_EQ(dialler->url(), "tel:13800138000");
  EXPECT_EQ(Telephone::shared().dialled(), std::vector<std::string>{"13800138000"});
  // A view that shows a page keeps it on show.
  auto page = std::make_shared<WebView>(Rect(0, 0, 320, 400));
  page->loadHTMLString("<title>Card</title>", "http://portal/card");
  pump();
  page->loadRequest("tel:110");
  EXPECT_EQ(page->url(), "http://portal/card");
  EXPECT_EQ(Telephone::shared().dialled(), (std::vector<std::string>{"13800138000", "110"}));
  // A delegate that refuses the load refuses the call too.
  Refusing refusing;
  page->delegate = &refusing;
  page->loadRequest("tel:120");
  page->delegate = nullptr;
  EXPECT_EQ(Telephone::shared().dialled().size(), 2u);
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"tel:13800138000", "tel:110"}));
}

}  // namespace
