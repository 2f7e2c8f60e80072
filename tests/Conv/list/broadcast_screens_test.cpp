// The broadcast list and one broadcast's screen as a person uses them: the
// rows with sender, title and unread mark, reading one (the mark goes and
// the counts drop), the title's alignment by its length, and deleting a row
// only after its confirmation, an unread one marked read first.
#include <gtest/gtest.h>

#include <string>

#include "Conv/list/broadcast_list_view_controller.h"
#include "Conv/list/contact_view_controller.h"
#include "Conv/open_web_view_controller.h"
#include "Conv/render/link_taps.h"
#include "platform/notification_center.h"
#include "Conv/chat_opener.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "support/screen_fixture.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class BroadcastScreens : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    conv::chatOpener();
    ImScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    db = OrvixDAO::getDatabase();
    db->deleteAllBroadcast(0);
    db->saveBroadcast(nlohmann::json::array(
        {{{"sender_id", "1013"}, {"recver_id", "1001"}, {"msg_id", "9101"}, {"sendtime", "1767225000"},
          {"msglen", "10"}, {"asz_titile", "元旦放假通知"}, {"asz_message", "1月1日至3日放假。"}, {"broadcast_type", 0}},
         {{"sender_id", "999999"}, {"recver_id", "1001"}, {"msg_id", "9102"}, {"sendtime", "1767226000"},
          {"msglen", "10"},
          {"asz_titile", "关于调整年度体检时间、地点以及报名方式的通知，请各部门同事在本周五之前完成报名"},
          {"asz_message", "详见 http://intranet.example.com/tj"}, {"broadcast_type", 0}}}));
    tab = std::make_shared<contactViewController>();
    showRoot(tab);
    // The list is read off the main thread.
    tab->waitForRefresh();
    settle();
    for (const auto& c : tab->itemArray()) {
      if (c->conv_type.get() == 5) broadcasts = c;
    }
    ASSERT_TRUE(broadcasts) << screenText();
    list = std::make_shared<broadcastListViewController>();
    list->setConvId(broadcasts->conv_id.get());
    list->setBroadcastType(0);
    navigation().pushViewController(list, false);
    settle();
  }
  void TearDown() override {
    navigation().popToRootViewControllerAnimated(false);
    settle();
    list.reset();
    tab.reset();
    ImScreenFixture::TearDown();
  }
  // The row of a broadcast id, -1 when it is not listed.
  int rowOf(const std::string& msgId) {
    const auto& items = list->itemArray();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].value("msg_id", "") == msgId) return static_cast<int>(i);
    }
    return -1;
  }
  TableViewCell* cellOf(const std::string& msgId) {
    const int r = rowOf(msgId);
    return r < 0 ? nullptr : list->personTable()->cellForRowAtIndexPath(IndexPath{0, r}).get();
  }
  std::string textOf(TableViewCell& cell, int tag) {
    auto* label = dynamic_cast<Label*>(cell.contentView().viewWithTag(tag));
    return label ? label->text : "<none>";
  }
  bool markShown(const std::string& msgId) {
    auto* cell = cellOf(msgId);
    View* mark = cell ? cell->contentView().viewWithTag(broadcastListViewController::kUnreadMarkTag) : nullptr;
    return mark && !mark->hidden;
  }

  std::shared_ptr<OrvixDAO> db;
  std::shared_ptr<contactViewController> tab;
  std::shared_ptr<broadcastListViewController> list;
  std::shared_ptr<Conversation> broadcasts;
};

TEST_F(BroadcastScreens, ReadingABroadcastClearsItsMarkAndLowersTheCounts) {
  EXPECT_EQ(list->title(), util::ui::localized("settings_broadcast_message"));
  ASSERT_EQ(rowOf("9102"), 0) << "newest first";
  auto* cell = cellOf("9101");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(textOf(*cell, broadcastListViewController::kTitleTag), "元旦放假通知");
  EXPECT_FALSE(textOf(*cell, broadcastListViewController::kSenderTag).empty());
  // A sender the directory does not know leaves the name empty.
  EXPECT_EQ(textOf(*cellOf("9102"), broadcastListViewController::kSenderTag), "");
  EXPECT_TRUE(markShown("9101"));
  const int total = tab->unreadTotal();
  const std::string backBefore = list->leftButton()->currentTitle();
  EXPECT_NE(backBefore.find(util::ui::localized("main_chats")), std::string::npos);

  ASSERT_TRUE(tapRow(*list->personTable(), IndexPath{0, rowOf("9101")}));
  settle();
  auto* content = dynamic_cast<broadcastContentViewController*>(topScreen());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->title(), list->title());
  EXPECT_FALSE(db->needUpdateBroadcastReadFlag("9101"));
  EXPECT_EQ(tab->unreadTotal(), total - 1);
  navigation().popViewControllerAnimated(false);
  settle();
  EXPECT_FALSE(markShown("9101"));
  EXPECT_TRUE(markShown("9102"));
  EXPECT_NE(list->leftButton()->currentTitle(), backBefore);
}

TEST_F(BroadcastScreens, AShortTitleStandsCentredAndALongOneReadsFromTheLeft) {
  struct Case {
    const char* msgId;
    TextAlignment alignment;
  };
  for (const Case k : {Case{"9101", TextAlignment::Center}, Case{"9102", TextAlignment::Left}}) {
    ASSERT_TRUE(tapRow(*list->personTable(), IndexPath{0, rowOf(k.msgId)})) << k.msgId;
    settle();
    auto* content = dynamic_cast<broadcastContentViewController*>(topScreen());
    ASSERT_NE(content, nullptr);
    auto cell = content->broadcastContentView()->cellForRowAtIndexPath(IndexPath{0, 0});
    ASSERT_NE(cell, nullptr);
    Label* title = nullptr;
    for (auto& v : cell->contentView().subviews()) {
      if (auto* l = dynamic_cast<Label*>(v.get()); l && l->text == content->titleString()) title = l;
    }
    ASSERT_NE(title, nullptr) << k.msgId;
    EXPECT_EQ(title->textAlignment, k.alignment) << k.msgId;
    // The row grows with the title.
    EXPECT_GE(content->cellHeight(), content->titleHeight() + 50) << k.msgId;
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(BroadcastScreens, DeletingAsksFirstAndAnUnreadRowIsReadBeforeItGoes) {
  const int unreadBefore = db->getAllNoReadBroadcastNum(0);
  ASSERT_EQ(unreadBefore, 2);
  const int at = rowOf("9101");
  ASSERT_TRUE(list->personTable()->swipeToDeleteRowAtIndexPath(IndexPath{0, at}));
  list->personTable()->confirmDelete();
  settle();
  auto alert = ModalPanel::frontPanel();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message, "确定删除标题为'元旦放假通知'的广播消息？");
  ASSERT_EQ(alert->buttonTitleAtIndex(0), "确定");
  ASSERT_EQ(alert->buttonTitleAtIndex(1), "取消");
  ASSERT_TRUE(alert->tapButtonAtIndex(1));
  settle();
  EXPECT_NE(rowOf("9101"), -1) << "取消 keeps the row";
  EXPECT_TRUE(db->isBroadcastSaved("9101"));

  ASSERT_TRUE(list->personTable()->swipeToDeleteRowAtIndexPath(IndexPath{0, rowOf("9101")}));
  list->personTable()->confirmDelete();
  settle();
  ASSERT_TRUE(ModalPanel::frontPanel()->tapButtonAtIndex(0));
  settle();
  EXPECT_EQ(rowOf("9101"), -1);
  EXPECT_EQ(list->personTable()->numberOfRowsInSection(0), 1);
  EXPECT_FALSE(db->isBroadcastSaved("9101"));
  EXPECT_EQ(db->getAllNoReadBroadcastNum(0), unreadBefore - 1);
  // The chats tab's row heard of the read one as well.
  EXPECT_EQ(broadcasts->unread.get(), unreadBefore - 1);
}

TEST_F(BroadcastScreens, ANewBroadcastShowsAtTheTopWhileTheListIsOpen) {
  db->saveBroadcast(nlohmann::json::array(
      {{{"sender_id", "1013"}, {"recver_id", "1001"}, {"msg_id", "9103"}, {"sendtime", "1767227000"},
        {"msglen", "10"}, {"asz_titile", "停电通知"}, {"asz_message", "周六停电。"}, {"broadcast_type", 0}}}));
  settle();
  EXPECT_EQ(topScreen(), list.get());
  EXPECT_EQ(rowOf("9103"), 0);
  EXPECT_EQ(list->personTable()->numberOfRowsInSection(0), 3);
  EXPECT_TRUE(markShown("9103"));
}

// The IM notices are titled as such on both screens, and a link in a
// notice opens the in-app web page only while the notice is shown.
TEST_F(BroadcastScreens, NoticesAreTitledAsSuchAndTheirLinksOpenWhileShown) {
  db->deleteAllBroadcast(2);
  db->saveBroadcast(nlohmann::json::array(
      {{{"sender_id", "1013"}, {"recver_id", "1001"}, {"msg_id", "9201"}, {"sendtime", "1767227000"},
        {"msglen", "10"}, {"asz_titile", "系统升级"}, {"asz_message", "见 http://intranet.example.com/up"},
        {"broadcast_type", 2}}}));
  auto notices = std::make_shared<broadcastListViewController>();
  notices->setConvId("im_notice_conv");
  notices->setBroadcastType(2);
  navigation().pushViewController(notices, false);
  settle();
  EXPECT_EQ(notices->title(), util::ui::localized("im_notice"));
  EXPECT_NE(notices->title(), util::ui::localized("settings_broadcast_message"));
  ASSERT_EQ(notices->itemArray().size(), 1u);
  ASSERT_TRUE(tapRow(*notices->personTable(), IndexPath{0, 0}));
  settle();
  auto* content = dynamic_cast<broadcastContentViewController*>(topScreen());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->title(), notices->title());

  const std::string url = "http://intranet.example.com/up";
  platform::NotificationCenter::defaultCenter().post(conv::kOpenWebNotification, std::any(url));
  settle();
  auto* page = dynamic_cast<openWebViewController*>(topScreen());
  ASSERT_NE(page, nullptr) << screenText();
  EXPECT_EQ(page->urlstr(), url);

  // Back on the list, a link posted by another screen opens nothing here.
  navigation().popToViewController(notices.get(), false);
  settle();
  platform::NotificationCenter::defaultCenter().post(conv::kOpenWebNotification, std::any(url));
  settle();
  EXPECT_EQ(topScreen(), notices.get());
  db->deleteAllBroadcast(2);
}

}  // namespace
