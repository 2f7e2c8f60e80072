// Public-service messages pushed by the server reach the chats tab: the
// demo's account with its own conversation shows its lead article, the
// account listed under the public-service entry shows its text, and texts
// that are no such message store nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Conv/list/chats_tab_fixture.h"
#include "Conv/list/contact_view_controller.h"
#include "store/records/conversation.h"
#include "store/records/conv_record.h"
#include "store/side/app_platform_doa.h"
#include "store/side/public_service_dao.h"
#include "store/side/side_records.h"

using namespace platform::ui;

namespace {

class PublicServicePush : public testsupport::ChatsTabFixture {
 protected:
  std::shared_ptr<Conversation> row(const std::string& id) {
    for (const auto& c : tab->itemArray()) {
      if (c->conv_id.get() == id) return c;
    }
    return nullptr;
  }
  bool push(const std::string& text) {
    std::vector<uint8_t> body(text.begin(), text.end());
    body.push_back(0);
    return im().pushPacket(98, body);
  }
};

TEST_F(PublicServicePush, TheDemoAccountsShowTheirMessagesInTheirRows) {
  auto ps = PublicServiceDAO::getDatabase();
  // Both rows come once their messages are stored and announced.
  auto entryRow = [&] {
    for (const auto& c : tab->itemArray()) {
      if (c->conv_type.get() == 3) return true;
    }
    return false;
  };
  ASSERT_TRUE(pumpUntil([&] { return row("5001") != nullptr && entryRow(); })) << screenText();
  settle();
  auto news = ps->getServiceByServiceId(5001);
  EXPECT_EQ(news->serviceName, "公司新闻");
  auto last = ps->getLastPSMsg(5001);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->msgType, 1);
  ASSERT_EQ(ps->getDetailMsgByMessage(*last).size(), 2u);
  EXPECT_EQ(ps->getDetailMsgByMessage(*last)[0]->msgBody, "我公司荣获年度最佳雇主称号");

  // The account with its own conversation: a row of type 2 with the lead
  // article and one unread message.
  auto own = row("5001");
  ASSERT_NE(own, nullptr) << screenText();
  EXPECT_EQ(own->conv_type.get(), 2);
  ASSERT_NE(own->last_record.get(), nullptr);
  EXPECT_EQ(own->last_record.get()->msg_body.get(), "我公司荣获年度最佳雇主称号");
  EXPECT_EQ(own->unread.get(), 1);
  EXPECT_NE(screenText().find("公司新闻"), std::string::npos) << screenText();
  // The other account is listed under the public-service entry (type 3).
  std::shared_ptr<Conversation> entry;
  for (const auto& c : tab->itemArray()) {
    if (c->conv_type.get() == 3) entry = c;
  }
  ASSERT_NE(entry, nullptr) << screenText();
  EXPECT_EQ(entry->last_record.get()->msg_body.get(), "本周六凌晨邮件系统维护两小时。");
}

TEST_F(PublicServicePush, TextsThatAreNoMessageStoreNothing) {
  auto ps = PublicServiceDAO::getDatabase();
  ASSERT_TRUE(pumpUntil([&] { return row("5001") != nullptr; })) << screenText();
  const int32_t before = ps->getServiceMsgCountByServiceId(5003);
  const std::string account = R"("service": {"service_id": 5003, "service_name": "测试号", "service_type": 1})";
  const std::vector<std::string> bad = {
      "公司新闻：不是 JSON",
      "[1, 2]",
      R"({"service": {"service_id": 5003, "service_name": "测试号"}})",
      "{" + account + R"(, "message": {"msg_time": 1767226000, "msg_type": 0, "msg_body": ""}})",
      "{" + account + R"(, "message": {"msg_time": 1767226000, "msg_type": 1, "articles": []}})",
      "{" + account + R"(, "message": {"msg_time": 1767226000, "msg_type": 7, "msg_body": "x"}})",
      "{" + account + R"(, "message": {"msg_body": "no time"}})",
      R"({"service": {"service_id": -4, "service_name": "x"}, "message": {"msg_time": 1767226000, "msg_body": "x"}})",
      R"({"service": {"service_id": 5003, "service_name": "测试号", "service_type": 9}, )"
      R"("message": {"msg_time": 1767226000, "msg_body": "x"}})",
  };
  for (const auto& text : bad) ASSERT_TRUE(push(text)) << text;
  // A good one after them: once it is stored, the bad ones were handled.
  ASSERT_TRUE(push("{" + account + R"(, "message": {"msg_time": 1767226000, "msg_type": 0, "msg_body": "你好"}})"));
  // The row comes once the message is stored and announced.
  ASSERT_TRUE(pumpUntil([&] { return row("5003") != nullptr; })) << screenText();
  settle();
  EXPECT_EQ(row("5003")->last_record.get()->msg_body.get(), "你好");
  EXPECT_EQ(ps->getServiceMsgCountByServiceId(5003), before + 1);
  EXPECT_EQ(ps->getLastPSMsg(5003)->msgBody, "你好");
}

TEST_F(PublicServicePush, TheDemoAppShowsItsNoticeAndBadAppTextsStoreNothing) {
  auto apps = APPPlatformDOA::getDatabase();
  // The demo's app with its notice: a row of type 4 with title and summary.
  ASSERT_TRUE(pumpUntil([&] { return row("leave") != nullptr; })) << screenText();
  settle();
  auto app = row("leave");
  EXPECT_EQ(app->conv_type.get(), 4);
  EXPECT_EQ(app->last_record.get()->msg_body.get(), "请假审批: 王波的请假申请等待您审批");
  EXPECT_EQ(app->unread.get(), 1);
  EXPECT_EQ(apps->getAPPModelByAppid("leave")->appname, "请假审批");

  // App ids that are no folder name, unknown apps and malformed texts are
  // refused; a good list and notice after them arrive.
  const std::vector<std::pair<uint16_t, std::string>> bad = {
      {171, "not json"},
      {171, R"({"apps": [{"appid": "../x", "appname": "坏"}]})"},
      {171, R"({"apps": [{"appid": "a/b", "appname": "坏"}]})"},
      {171, R"({"apps": [{"appid": "..", "appname": "坏"}]})"},
      {171, R"({"apps": [{"appid": "nameless"}]})"},
      {174, R"({"appid": "unknown", "title": "t", "notitime": 1767226000})"},
      {174, R"({"appid": "../leave", "title": "t", "notitime": 1767226000})"},
      {174, R"({"appid": "leave", "notitime": 1767226000})"},
      {174, "[]"},
  };
  auto send = [&](uint16_t command, const std::string& text) {
    std::vector<uint8_t> body(text.begin(), text.end());
    body.push_back(0);
    return im().pushPacket(command, body);
  };
  for (const auto& [command, text] : bad) ASSERT_TRUE(send(command, text)) << text;
  ASSERT_TRUE(send(171, R"({"apps": [{"appid": "travel", "appname": "差旅", "showflag": 1, "synctype": 1}]})"));
  ASSERT_TRUE(send(174, R"({"appid": "travel", "title": "差旅", "summary": "行程已确认", "notitime": 1767226000})"));
  ASSERT_TRUE(pumpUntil([&] { return row("travel") != nullptr; })) << screenText();
  for (const char* id : {"../x", "a/b", "..", "nameless", "unknown", "../leave"}) {
    EXPECT_TRUE(apps->getAPPModelByAppid(id)->appid.empty()) << id;
  }
  EXPECT_EQ(apps->getAllNewPushNotiCountWithAppid("leave"), 1);
}

}  // namespace
