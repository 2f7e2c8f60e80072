// The services the application's start puts in place, used as the
// application uses them: the phone behind a tapped number, a profile card's
// dialling and a page's call plug-in; the side stores' session services
// (the user's name on the public-service list, the rename notice announced
// as a new message).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Conv/render/link_taps.h"
#include "Conv/render/varn_attributed_label.h"
#include "app/start_services.h"
#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "hybrid/plugins/simple_plugins.h"
#include "org/user_info_view_controller.h"
#include "platform/notification_center.h"
#include "platform/telephone.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/side/public_service_dao.h"
#include "store/side/user_data_dao.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"

namespace {

using platform::Telephone;

class StartPhone : public testsupport::ScreenFixture {
 protected:
  // The base set-up runs first, and the start services are then installed over the screen
  // environment it prepared.
  void SetUp() override {
    ScreenFixture::SetUp();
    app::installStartServices();
  }
};

TEST_F(StartPhone, EveryRoadToACallReachesThePhone) {
  // A number tapped in a message and one pressed in a styled label.
  conv::LinkTapHandler taps;
  // The result says only that a call was made; the number that reached the phone is checked once
  // for all the roads below.
  EXPECT_EQ(taps.didClickLink(conv::LinkTapHandler::LinkKind::PhoneNumber, "138-0013-8000"),
            conv::LinkTapHandler::Outcome::Dialled);
  EXPECT_EQ(taps.didSelectLinkText("010 6666 0001"), conv::LinkTapHandler::Outcome::Dialled);
  // The profile card's dialling.
  {
    auto card = std::make_shared<UserInfoViewController>();
    UserInfoViewController::callNumber("021");
  }
  // The list keeps the order of the calls. Separators are gone: "138-0013-8000" became 13800138000
  // and "010 6666 0001" became 01066660001, while "021" passed unchanged.
  EXPECT_EQ(Telephone::shared().dialled(), (std::vector<std::string>{"13800138000", "01066660001", "021"}));
  // The message label finds numbers, as the device can call.
  conv::VarnAttributedLabel label;
  label.setText("call 13800138000");
  bool found = false;
  // The number must be a linked segment of its own, without the "call " in front of it.
  for (const auto& segment : label.consoleSegments()) found = found || (segment.link && segment.text == "13800138000");
  EXPECT_TRUE(found);
}

TEST_F(StartPhone, APageCallsThroughThePhoneAndFailsOnADeviceWithout) {
  auto page = std::make_shared<HybridContainerViewController>("http://portal/call.html", std::nullopt);
  MakeCallPlugin plugin;
  // A raw pointer that does not keep the page alive. `page` is declared before the plug-in and so
  // outlives it.
  plugin.viewController = page.get();
  hybrid::InvokedUrlCommand command;
  command.callbackId = "c1";
  command.className = "MakeCall";
  command.methodName = "callPhones";
  // The braces build an array holding one object, [{"phone":"10086"}], the form in which a page
  // passes its arguments.
  command.arguments = nlohmann::json::array({{{"phone", "10086"}}});
  // Accepting the command does not dial yet: the plug-in first asks the user, and the call waits
  // for the answer.
  ASSERT_TRUE(plugin.execute(command));
  auto alert = platform::ui::ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "是否呼叫此号码？");
  alert->tapButtonAtIndex(1);  // 呼叫
  // Lets the work started by the button finish before the phone's list is read.
  settle();
  EXPECT_EQ(Telephone::shared().dialled(), std::vector<std::string>{"10086"});

  // The same command again, now on a device that cannot call: the failure alert has to come at
  // once in place of the question.
  Telephone::shared().setCanCall(false);
  ASSERT_TRUE(plugin.execute(command));
  alert = platform::ui::ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "呼叫失败");
  // Closes the alert so that no panel is left on the screen when the test ends.
  alert->tapButtonAtIndex(0);
  settle();
}

class StartSideServices : public testsupport::ImScreenFixture {};

TEST_F(StartSideServices, ThePublicServiceListNamesTheUser) {
  const std::string me = conn::getConn()->userName.get();
  // An empty name would also equal the name of a record without one, and the comparison below
  // would prove nothing.
  ASSERT_FALSE(me.empty());
  auto ps = PublicServiceDAO::getDatabase();
  // The service is saved before its message, so the list has an entry 812 to attach the message
  // to.
  auto account = std::make_shared<ServiceModel>();
  account->serviceId = 812;
  account->serviceType = 0;
  account->serviceName = "食堂";
  ASSERT_TRUE(ps->savePublicService({account}));
  ServiceMessage own;
  own.serviceId = 812;
  own.msgTime = 1700000000;
  own.msgBody = "明天的菜单？";
  own.msgFlag = 0;  // sent by the user
  own.readFlag = 1;
  ASSERT_TRUE(ps->saveServiceMessage(own));
  bool named = false;
  for (const auto& conv : ps->getAllPSMsgList()) {
    const auto last = conv->last_record.get();
    // The conversation id is text although the service id is a number. The last record may be null
    // and is checked first; if 812 is not listed at all, `named` stays false and the test fails.
    if (conv->conv_id.get() == "812") named = last && last->emp_name() == me;
  }
  EXPECT_TRUE(named) << "the user is " << me;
}

TEST_F(StartSideServices, ASystemGroupsRenameNoticeIsAnnouncedAsANewMessage) {
  std::vector<std::string> announced;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Registered before the rename, so the announcement cannot be missed. The vector's address
  // serves as the observer's identity and is used again to remove it.
  center.addObserver(&announced, "CONVERSATION_NOTIFICATION", [&](const platform::Notification& n) {
    auto object = session::imNotificationOf(n.object);
    // Notifications of this name carry other commands as well, so only those with cmdId 19 are
    // collected.
    if (object && object->cmdId == 19) announced.push_back(n.userInfo["msg_notice"].value("convId", ""));
  });
  UserDataDAO::getDatabase()->updateSystemGroupName({{"conv_id", testsupport::kDemoDevGroup},
                                                     {"conv_name", "新的组名"},
                                                     {"create_time", "1700000100"},
                                                     {"modify_id", 1002}});
  // The announcement may arrive after the update has returned, so the loop is pumped until it does
  // or the wait runs out.
  EXPECT_TRUE(pumpUntil([&] { return !announced.empty(); })) << "waited for the announcement";
  // The observer writes to a local vector and must be gone before that is destroyed. The check
  // above is non-fatal, so this line runs even after a timeout.
  center.removeObserver(&announced);
  // Exactly one entry: announcing the rename twice fails too.
  EXPECT_EQ(announced, std::vector<std::string>{testsupport::kDemoDevGroup});
}

}  // namespace
