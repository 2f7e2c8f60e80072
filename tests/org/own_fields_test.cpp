// The user's own signature: saved on the server and then stored here; a
// value that does not fit the request's value field is refused with a
// message and never sent cut; a refusal leaves the stored value alone.
#include <gtest/gtest.h>

#include "imserver/commands.h"
#include "org/modify_signature_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class OwnFields : public testsupport::ImScreenFixture {
 protected:
  std::string storedSignature() { return OrvixDAO::getDatabase()->getEmpInfo("1001")->signature; }
};

std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST_F(OwnFields, ASignatureIsSavedOnlyWhenItFitsAndTheServerTakesIt) {
  struct Case {
    std::string value;
    bool sent;
  } cases[] = {{repeat("签", 16), true},    // 48 bytes
               {repeat("a", 50), true},     // 50 bytes
               {repeat("签", 17), false},   // 51 bytes: refused, not cut
               {repeat("a", 49) + "签", false}};
  for (const auto& c : cases) {
    auto root = std::make_shared<ViewController>();
    showRoot(root);
    auto screen = std::make_shared<modifySignatureViewController>();
    screen->setOldSignature(storedSignature());
    navigation().pushViewController(screen, false);
    settle();
    const std::string before = storedSignature();
    const size_t requests = received(imserver::cmd::kModifyInfo).size();
    ASSERT_TRUE(tap(screen->inputField()));
    ASSERT_TRUE(screen->inputField().clearText());
    ASSERT_TRUE(type(c.value));
    screen->addButtonPressed();
    if (c.sent) {
      ASSERT_TRUE(pumpUntil([&] { return topScreen() == root.get(); })) << c.value;
      EXPECT_EQ(storedSignature(), c.value);
      auto sent = received(imserver::cmd::kModifyInfo);
      ASSERT_EQ(sent.size(), requests + 1);
      EXPECT_EQ(sent.back().fields.value("fieldType", 0), 8);
      EXPECT_EQ(sent.back().fields.value("value", std::string()), c.value);
    } else {
      settle();
      auto alert = ModalPanel::frontPanel();
      ASSERT_TRUE(alert) << c.value;
      EXPECT_EQ(alert->message, "签名最多50个字节（16个汉字）");
      alert->tapButtonAtIndex(0);
      EXPECT_EQ(received(imserver::cmd::kModifyInfo).size(), requests);
      EXPECT_EQ(storedSignature(), before);
      screen->backButtonPressed();
      settle();
    }
  }
}

}  // namespace
