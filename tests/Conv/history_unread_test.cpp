// The history screen and the records that reach it while it shows: a record
// still unread after the screen marked the conversation read joins the end
// of the list and is marked read, what is not of the conversation or is
// read and received stays out, a group notice line refreshes the title; and
// the background, read again only once a chooser wrote one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Conv/history/chat_history_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/user_defaults.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "support/demo_groups.h"
#include "support/history_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

constexpr const char* kUnreadGroup = testsupport::kDemoDevGroup;
constexpr const char* kOtherGroup = testsupport::kDemoAllGroup;
constexpr const char* kBackgroundKey = "is_chat_backgroud_change";

class HistoryUnread : public testsupport::HistoryScreenFixture {
 protected:
  HistoryUnread() : HistoryScreenFixture(8600000) {}
  void TearDown() override {
    history->titleStr.clear();
    UserDefaults::getUserDefaults().removeObjectForKey(kBackgroundKey);
    HistoryScreenFixture::TearDown();
  }

  // A record of the conversation from the sender, unread when asked.
  int32_t store(const std::string& body, const std::string& convId, int32_t sender, bool unread, int msgType = 0) {
    nlohmann::json row = recordRow(body, convId, sender, msgType);
    row["read_flag"] = unread ? "1" : "0";
    return storeRow(row);
  }
  int readFlagOf(int32_t msgId) {
    auto r = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
    return r ? r->read_flag.get() : -1;
  }
  void writeBackground(const std::string& convId, Color color) {
    const fs::path folder = StringUtil::newChatBackgroudPath();
    fs::create_directories(folder);
    std::ofstream out(folder / (convId + ".jpg"), std::ios::binary);
    out << Image::filled(color, Size{4, 4})->jpegData(1.0).value_or("");
  }
  // The background's colour, roughly: its red and green parts.
  std::pair<bool, bool> backgroundRedGreen() {
    auto image = history->chatBackgroudView()->image;
    if (!image) return {false, false};
    const Color c = image->pixelAt(1, 1);
    return {c.red > 0.8 && c.green < 0.2, c.green > 0.8 && c.red < 0.2};
  }
};

// The back button counts the messages waiting in the other chats, as the
// chat's does; a single chat's peer with a number gets the phone button.
TEST_F(HistoryUnread, TheBackButtonCountsTheUnreadAndASinglePeerHasThePhoneButton) {
  auto titleOf = [](const std::vector<BarButtonItemPtr>& items, const std::string& label) {
    for (const auto& item : items) {
      if (auto* b = dynamic_cast<Button*>(item->customView.get()); b && (label.empty() || b->accessibilityLabel == label)) {
        return b->currentTitle().empty() ? std::string("button") : b->currentTitle();
      }
    }
    return std::string();
  };
  const int32_t hit = store("找到的这一条", kUnreadGroup, 1002, false);
  store("别的群的一条", kOtherGroup, 1003, true);
  store("别的群的又一条", kOtherGroup, 1003, true);
  openAt(hit, kUnreadGroup, 1, "研发讨论组");
  const std::string back = StringUtil::getLocalizableString("back");
  const int32_t waiting = OrvixDAO::getDatabase()->getAllNumNotReadedMessge();
  ASSERT_GE(waiting, 2);
  EXPECT_EQ(titleOf(history->navigationItem().leftBarButtonItems, ""), back + "(" + std::to_string(waiting) + ")");
  EXPECT_EQ(titleOf(history->navigationItem().rightBarButtonItems, StringUtil::getLocalizableString("phone")), "");

  ASSERT_TRUE(OrvixDAO::getDatabase()->updateUserMobile("13800000000", "1002"));
  const int32_t single = store("单聊的一条", "1002", 1002, false);
  navigation().popViewControllerAnimated(false);
  settle();
  openAt(single, "1002", 0, "张丽");
  EXPECT_EQ(titleOf(history->navigationItem().rightBarButtonItems, StringUtil::getLocalizableString("phone")),
            "button");
}

TEST_F(HistoryUnread, ARecordStillUnreadWhenTheScreenShowsJoinsTheEndAndIsMarkedRead) {
  const int32_t hit = store("找到的这一条", kUnreadGroup, 1002, false);
  openAt(hit, kUnreadGroup, 1, "研发讨论组");
  // The opening marked the conversation read; these come in after it.
  const int32_t late = store("刚到的一条", kUnreadGroup, 1006, true);
  const int32_t elsewhere = store("别的群的一条", kOtherGroup, 1003, true);
  const std::vector<int32_t> before = shownIds();
  history->showNoReadNum();
  std::vector<int32_t> expected = before;
  expected.push_back(late);
  EXPECT_EQ(shownIds(), expected);
  EXPECT_EQ(readFlagOf(late), 0);
  EXPECT_EQ(readFlagOf(elsewhere), 1);
  // Once read, it is not added a second time.
  history->showNoReadNum();
  EXPECT_EQ(shownIds(), expected);
}

TEST_F(HistoryUnread, DisplayMsgTakesOnlyUnreadOrOwnRecordsOfTheConversation) {
  const int32_t hit = store("找到的这一条", kUnreadGroup, 1002, false);
  openAt(hit, kUnreadGroup, 1, "研发讨论组");
  struct Case {
    const char* name;
    int32_t id;
    bool joins;
  };
  const std::vector<Case> cases = {
      {"unread, received", store("未读的", kUnreadGroup, 1002, true), true},
      {"own, read", store("自己发的", kUnreadGroup, static_cast<int32_t>(userId()), false), true},
      {"read, received", store("已读的", kUnreadGroup, 1002, false), false},
      {"of another conversation", store("别处的", kOtherGroup, 1003, true), false},
      {"not stored", 987654321, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t n = history->convRecordArray().size();
    history->displayMsg(c.id);
    ASSERT_EQ(history->convRecordArray().size(), n + (c.joins ? 1 : 0));
    if (c.joins) {
      EXPECT_EQ(history->convRecordArray().back()->msgId.get(), c.id);
    }
  }
  EXPECT_EQ(readFlagOf(cases[0].id), 0);
  EXPECT_EQ(readFlagOf(cases[3].id), 1);
  // The end of the list shows the newest record.
  const int last = static_cast<int>(history->convRecordArray().size()) - 1;
  EXPECT_TRUE(table().cellForRowAtIndexPath(history->getIndexPathByIndex(last)));
}

TEST_F(HistoryUnread, AGroupNoticeLineRefreshesTheTitleWithTheMemberCount) {
  const int32_t hit = store("找到的这一条", kUnreadGroup, 1002, false);
  openAt(hit, kUnreadGroup, 1, "研发讨论组");
  history->titleStr = "新的组名";
  const int32_t notice = store("陈杰 加入了讨论组", kUnreadGroup, 1002, true, 8);
  history->displayMsg(notice);
  const int members = OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(kUnreadGroup);
  EXPECT_EQ(history->title(), "新的组名(" + std::to_string(members) + "人)");
  EXPECT_EQ(history->convRecordArray().back()->msgId.get(), notice);
}

TEST_F(HistoryUnread, TheBackgroundIsReadAgainOnlyOnceAChooserWroteOne) {
  const int32_t hit = store("找到的这一条", kUnreadGroup, 1002, false);
  auto& defaults = UserDefaults::getUserDefaults();
  defaults.removeObjectForKey(kBackgroundKey);
  writeBackground(kUnreadGroup, Color::rgb255(255, 0, 0));
  // No chooser wrote one: the screen keeps the picture it has.
  const ImagePtr kept = history->chatBackgroudView()->image;
  openAt(hit, kUnreadGroup, 1, "研发讨论组");
  EXPECT_EQ(history->chatBackgroudView()->image, kept);
  closeHistory();
  // Once written, the flag is read, put back to NO, and the picture read.
  defaults.setBool(kBackgroundKey, true);
  openAt(hit, kUnreadGroup, 1, "研发讨论组");
  EXPECT_EQ(backgroundRedGreen(), std::make_pair(true, false));
  ASSERT_TRUE(defaults.objectForKey(kBackgroundKey));
  EXPECT_FALSE(defaults.boolForKey(kBackgroundKey));
  closeHistory();
  // The flag at NO still makes it read again.
  writeBackground(kUnreadGroup, Color::rgb255(0, 255, 0));
  openAt(hit, kUnreadGroup, 1, "研发讨论组");
  EXPECT_EQ(backgroundRedGreen(), std::make_pair(false, true));
}

}  // namespace
