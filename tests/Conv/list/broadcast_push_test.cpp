// Broadcasts pushed by the server reach the chats tab: a broadcast and an
// IM notice each move their row with the title as the last message, a
// notice pushed twice is stored once, and the row opens the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "Conv/list/broadcast_list_view_controller.h"
#include "Conv/list/chats_tab_fixture.h"
#include "Conv/list/contact_view_controller.h"
#include "imserver/demo_organisation.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class BroadcastPush : public testsupport::ChatsTabFixture {
 protected:
  std::shared_ptr<Conversation> rowOfType(int type) {
    for (const auto& c : tab->itemArray()) {
      if (c->conv_type.get() == type) return c;
    }
    return nullptr;
  }
};

TEST_F(BroadcastPush, PushedBroadcastsAreStoredOnceAndShownInTheirRows) {
  auto db = OrvixDAO::getDatabase();
  const size_t before = db->getBroadcastList(0).size();
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  const auto body = imserver::encodeBroadcastNotice(1013, userId(), 880001, now, 0, "年会安排", "年会在一楼大厅。");
  ASSERT_TRUE(im().pushPacket(71, body));
  ASSERT_TRUE(pumpUntil([&] { return db->isBroadcastSaved("880001"); }));
  ASSERT_TRUE(im().pushPacket(71, body));
  ASSERT_TRUE(im().pushPacket(71, imserver::encodeBroadcastNotice(1013, userId(), 880002, now + 1, 2, "系统维护",
                                                                   "今晚维护。")));
  ASSERT_TRUE(pumpUntil([&] { return db->isBroadcastSaved("880002"); }));
  settle();
  EXPECT_EQ(db->getBroadcastList(0).size(), before + 1);
  const auto list = db->getBroadcastList(0);
  ASSERT_FALSE(list.empty());
  auto it = std::find_if(list.begin(), list.end(), [](const auto& r) { return r.value("msg_id", "") == "880001"; });
  ASSERT_NE(it, list.end());
  EXPECT_EQ(it->value("asz_titile", ""), "年会安排");
  EXPECT_EQ(it->value("asz_message", ""), "年会在一楼大厅。");

  std::shared_ptr<Conversation> notices;
  ASSERT_TRUE(pumpUntil([&] {
    notices = rowOfType(6);
    return notices && notices->last_record.get() && notices->last_record.get()->msg_body.get() == "系统维护";
  })) << screenText();
  const std::string text = screenText();
  EXPECT_NE(text.find(util::ui::localized("im_notice")), std::string::npos) << text;
  EXPECT_NE(text.find("系统维护"), std::string::npos) << text;

  const auto& items = tab->itemArray();
  const auto at = std::find(items.begin(), items.end(), notices) - items.begin();
  ASSERT_TRUE(tapRow(*tab->personTable(), IndexPath{0, static_cast<int>(at)}));
  auto* screen = dynamic_cast<broadcastListViewController*>(topScreen());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->broadcastType(), 2);
  navigation().popViewControllerAnimated(false);
  settle();
}

// The server cuts a broadcast's title and message by bytes: one that ends
// inside a character is stored and shown without the cut character.
TEST_F(BroadcastPush, TitleAndMessageCutInsideACharacterAreStoredWithoutIt) {
  auto db = OrvixDAO::getDatabase();
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  auto body = imserver::encodeBroadcastNotice(1013, userId(), 880011, now, 0, "x", "通知正文");
  const std::string cut = "\xe5\xb9\xbf\xe6\x92";  // 广 and the first two bytes of 播
  constexpr size_t kTitleOffset = 30;
  std::copy(cut.begin(), cut.end(), body.begin() + kTitleOffset);
  body[kTitleOffset + cut.size()] = 0;
  // The message's last character loses its last byte as well.
  constexpr size_t kMessageTextOffset = 332 + 10;
  body[kMessageTextOffset + std::string("通知正文").size() - 1] = 0;
  ASSERT_TRUE(im().pushPacket(71, body));
  ASSERT_TRUE(pumpUntil([&] { return db->isBroadcastSaved("880011"); }));
  settle();
  const auto list = db->getBroadcastList(0);
  auto it = std::find_if(list.begin(), list.end(), [](const auto& r) { return r.value("msg_id", "") == "880011"; });
  ASSERT_NE(it, list.end());
  EXPECT_EQ(it->value("asz_titile", ""), "广");
  EXPECT_EQ(it->value("asz_message", ""), "通知正");
}

}  // namespace
