#include "Conv/render/link_taps.h"

#include <any>

#include <gtest/gtest.h>

#include "platform/notification_center.h"
#include "platform/ui/web_view.h"

namespace {

using conv::LinkTapHandler;
using Kind = platform::ui::TextCheckingResult::Kind;
using Outcome = LinkTapHandler::Outcome;

class LinkTapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, conv::kOpenWebNotification, [this](const platform::Notification& n) {
          opened.push_back(std::any_cast<std::string>(n.object));
          EXPECT_TRUE(n.userInfo.is_null() || n.userInfo.empty());
        });
  }
  void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }

  std::vector<std::string> opened;
};

TEST_F(LinkTapsTest, WebAddressesOpenOnlyAsHttpOrHttps) {
  struct Case {
    std::string text;
    std::optional<std::string> opens;
  };
  const std::vector<Case> cases = {
      {"www.example.com", "http://www.example.com"},
      {"example.com/a?b=1", "http://example.com/a?b=1"},
      {"HtTp://Example.com", "HtTp://Example.com"},
      {"https://a.b/c", "https://a.b/c"},
      {"HTTPS://a.b", "HTTPS://a.b"},
      {"host.example:8080/x", "http://host.example:8080/x"},
      {"ftp://files.example.com", std::nullopt},
      {"file:///etc/passwd.txt", std::nullopt},
      {"javascript:alert(1).x", std::nullopt},
      {"mailto:a@b.com", std::nullopt},
      {"tel:1234567.8", std::nullopt},
      {"a.b c", std::nullopt},
      // A name before "@" in the host part would hide the host a person
      // would open: an e-mail address, or a disguised link.
      {"bob@example.com", std::nullopt},
      {"http://bank.example.com@evil.example", std::nullopt},
      {"https://a.b/search?who=@bob", "https://a.b/search?who=@bob"},
      {"a.b/@bob", "http://a.b/@bob"},
      {"a.b#x@y", "http://a.b#x@y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkTapHandler::webAddressOfLinkText(c.text), c.opens) << c.text;
  }

  LinkTapHandler handler;
  EXPECT_EQ(handler.didClickLink(Kind::WebAddress, "www.example.com"), Outcome::OpenedWeb);
  EXPECT_EQ(handler.didClickLink(Kind::WebAddress, "ftp://files.example.com"), Outcome::Refused);
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.example.com"});
}

TEST_F(LinkTapsTest, PhoneNumbersAndLinksWithoutADotAreDialled) {
  LinkTapHandler handler;
  EXPECT_EQ(handler.callPhoneWebVw(), nullptr);
  // A link without a dot is a number; one without digits has nothing to dial.
  EXPECT_EQ(handler.didClickLink(Kind::WebAddress, "localhost"), Outcome::Refused);
  EXPECT_EQ(handler.callPhoneWebVw(), nullptr);
  EXPECT_EQ(handler.didClickLink(Kind::WebAddress, "13800138000"), Outcome::Dialled);
  ASSERT_NE(handler.callPhoneWebVw(), nullptr);
  EXPECT_EQ(handler.callPhoneWebVw()->url(), "tel:13800138000");

  EXPECT_EQ(handler.didClickLink(Kind::PhoneNumber, "+86 138-0013-8000"), Outcome::Dialled);
  const auto* dialler = handler.callPhoneWebVw();
  ASSERT_NE(dialler, nullptr);
  EXPECT_EQ(dialler->url(), "tel:+8613800138000");
  EXPECT_EQ(handler.didClickLink(Kind::PhoneNumber, "1234567"), Outcome::Dialled);
  EXPECT_EQ(handler.callPhoneWebVw(), dialler);  // the same hidden view
  EXPECT_EQ(LinkTapHandler::telephoneAddress("12;javascript:x"), "tel:12");
  EXPECT_EQ(LinkTapHandler::telephoneAddress("--"), std::nullopt);
  EXPECT_TRUE(opened.empty());
}

TEST_F(LinkTapsTest, TheStyledLabelOpensOnlyTextsWithDotComOrWww) {
  struct Case {
    const char* text;
    Outcome outcome;
    const char* address;  // the page opened or the number dialled
  } cases[] = {
      {"www.example.cn", Outcome::OpenedWeb, "http://www.example.cn"},
      {"Example.COM/a", Outcome::OpenedWeb, "http://Example.COM/a"},
      {"https://WWW.example.org", Outcome::OpenedWeb, "https://WWW.example.org"},
      {"138 0013 8000", Outcome::Dialled, "tel:13800138000"},
      {"example.org/7", Outcome::Dialled, "tel:7"},
      {"example.org", Outcome::Refused, nullptr},
  };
  for (const auto& c : cases) {
    LinkTapHandler handler;
    opened.clear();
    EXPECT_EQ(handler.didSelectLinkText(c.text), c.outcome) << c.text;
    if (c.outcome == Outcome::OpenedWeb) {
      EXPECT_EQ(opened, std::vector<std::string>{c.address}) << c.text;
    } else if (c.outcome == Outcome::Dialled) {
      ASSERT_NE(handler.callPhoneWebVw(), nullptr) << c.text;
      EXPECT_EQ(handler.callPhoneWebVw()->url(), c.address) << c.text;
      EXPECT_TRUE(opened.empty()) << c.text;
    } else {
      EXPECT_TRUE(opened.empty()) << c.text;
      EXPECT_EQ(handler.callPhoneWebVw(), nullptr) << c.text;
    }
  }
}

TEST_F(LinkTapsTest, DetectedMatchesFlowIntoTheTap) {
  LinkTapHandler handler;
  for (const auto& match :
       conv::messageLinkDetector().matches("see a.example.org, mail a@b.com or call 021-6666-8888")) {
    handler.didClickLink(match);
  }
  // The e-mail address is no web page and is not opened.
  EXPECT_EQ(opened, std::vector<std::string>{"http://a.example.org"});
  ASSERT_NE(handler.callPhoneWebVw(), nullptr);
  EXPECT_EQ(handler.callPhoneWebVw()->url(), "tel:02166668888");
}

}  // namespace
