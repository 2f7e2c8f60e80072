// The chats tab against the demo organisation: the list in its order, the
// unread badges and total, a pushed message moving its row up, delete, top
// marks and drafts, and the connection title through each state.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "Conv/list/contact_view_controller.h"
#include "Conv/list/last_record_view.h"
#include "Conv/list/new_msg_number_util.h"
#include "Conv/list/query_result_cell.h"
#include "Conv/talk_session_view_controller.h"
#include "Conv/list/broadcast_list_view_controller.h"
#include "Conv/list/query_result_view_controller.h"
#include "imserver/commands.h"
#include "imserver/frame.h"
#include "imserver/group_service.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "session/conn.h"
#include "session/manager/portal_screens.h"
#include "session/conn_result.h"
#include "session/session_notifications.h"
#include "session/manager/net_manger.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/conversation.h"
#include "support/demo_groups.h"
#include "support/screen_fixture.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

class ChatsTab : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    // The one shared chat screen lives for the whole program.
    talkSessionViewController::getTalkSession();
    ImScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "com_tormi_orvix_im_unread",
        [this](const platform::Notification& n) { published = n.userInfo.value("im_unread", -100); });
    tab = std::make_shared<contactViewController>();
    showRoot(tab);
    // The list is read off the main thread.
    tab->waitForRefresh();
    settle();
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    tab.reset();
    ImScreenFixture::TearDown();
  }
  size_t indexOf(const std::string& id) const {
    const auto& items = tab->itemArray();
    auto it = std::find_if(items.begin(), items.end(), [&](auto& c) { return c->conv_id.get() == id; });
    return it == items.end() ? SIZE_MAX : static_cast<size_t>(it - items.begin());
  }
  QueryResultCell* row(size_t i) {
    // The demo's list is longer than the screen: bring the row into view.
    tab->personTable()->scrollToRowAtIndexPath(IndexPath{0, static_cast<int>(i)}, TableViewScrollPosition::Middle, false);
    tab->personTable()->layoutIfNeeded();
    return dynamic_cast<QueryResultCell*>(
        tab->personTable()->cellForRowAtIndexPath(IndexPath{0, static_cast<int>(i)}).get());
  }
  std::string badgeOf(size_t i) {
    auto* cell = row(i);
    if (!cell) return "<no row>";
    View* badge = cell->logoView().viewWithTag(NewMsgNumberUtil::kBadgeTag);
    auto* label = dynamic_cast<Label*>(badge->viewWithTag(NewMsgNumberUtil::kLabelTag));
    return badge->hidden ? "" : label->text;
  }
  void expectInDisplayOrder() {
    const auto& items = tab->itemArray();
    for (size_t i = 1; i < items.size(); ++i) {
      EXPECT_LE(items[i - 1]->compareByLastMsgTime(*items[i]), 0) << "rows " << i - 1 << " and " << i;
    }
    EXPECT_EQ(items.size(), tab->itemDic().size());
    EXPECT_EQ(tab->personTable()->numberOfRowsInSection(0), static_cast<int>(items.size()));
  }

  // The search bar's text replaced and searched; the query runs off the
  // main thread and is waited for.
  void searchFor(const std::string& text) {
    SearchBar& bar = *tab->theSearchBar();
    bar.textField().setText("");
    bar.type(text);
    bar.pressSearch();
    tab->waitForSearch();
    settle();
  }
  // The row of conversation 1003 among the record results, and its section-1 path.
  std::optional<IndexPath> recordRowOf1003() {
    const auto& records = tab->searchResults();
    auto it = std::find_if(records.begin(), records.end(), [](auto& c) { return c->conv_id.get() == "1003"; });
    if (it == records.end()) return std::nullopt;
    return IndexPath{1, static_cast<int>(it - records.begin())};
  }

  std::shared_ptr<contactViewController> tab;
  int published = -100;
};

TEST_F(ChatsTab, ListsTheDemoConversationsInOrderWithTheirBadgesAndTotal) {
  ASSERT_GE(tab->itemArray().size(), 4u);
  expectInDisplayOrder();
  const int total = OrvixDAO::getDatabase()->getAllNumNotReadedMessge();
  EXPECT_GT(total, 0);
  EXPECT_EQ(tab->unreadTotal(), total);
  EXPECT_TRUE(tab->isFooterShown());
  // The badge of the tab's own item, not of whichever tab comes first.
  EXPECT_EQ(tab->navigationController()->tabBarItem().badgeValue, std::to_string(total));
  for (size_t i = 0; i < tab->itemArray().size(); ++i) {
    EXPECT_EQ(badgeOf(i), NewMsgNumberUtil::badgeText(tab->itemArray()[i]->unread.get())) << i;
  }
  EXPECT_NE(screenText().find("张丽"), std::string::npos) << screenText();

  tab->makeReaded();
  EXPECT_EQ(tab->unreadTotal(), 0);
  EXPECT_EQ(published, 0);
  EXPECT_FALSE(tab->isFooterShown());
  EXPECT_EQ(badgeOf(0), "");
}

// The list is read from the store off the main thread while "please wait"
// shows; the rows come, and the indicator goes, when the read is handed back.
TEST_F(ChatsTab, TheFirstListReadRunsOffTheMainThreadBehindTheLoadingView) {
  auto fresh = std::make_shared<contactViewController>();
  fresh->view();  // loads the screen; the main loop is not served yet
  auto& loading = KRVLoadingView::currentIndicator();
  EXPECT_TRUE(loading.isShowing());
  ASSERT_TRUE(loading.centerMsg());
  EXPECT_EQ(loading.centerMsg()->text, util::ui::localized("please_wait"));
  EXPECT_TRUE(fresh->itemArray().empty());
  fresh->waitForRefresh();
  settle();
  EXPECT_FALSE(loading.isShowing());
  EXPECT_EQ(fresh->itemArray().size(), tab->itemArray().size());
  EXPECT_EQ(fresh->unreadTotal(), tab->unreadTotal());
}

// A change the list took while the store was being read is not undone when
// the read, taken before it, is handed back.
TEST_F(ChatsTab, AChangeMadeWhileTheListIsReadOutlivesTheRead) {
  ASSERT_GT(tab->unreadTotal(), 0);
  auto fresh = std::make_shared<contactViewController>();
  fresh->view();
  fresh->waitForStoreRead();  // read, not yet handed back
  fresh->makeReaded();
  fresh->waitForRefresh();
  settle();
  ASSERT_FALSE(fresh->itemArray().empty());
  EXPECT_EQ(fresh->unreadTotal(), 0);
  for (const auto& c : fresh->itemArray()) EXPECT_EQ(c->unread.get(), 0) << c->conv_id.get();
}

// However many reads in a row are overtaken by changes, the list handed back
// holds the last change.
TEST_F(ChatsTab, AChangeAfterEveryReadIsInterruptedStillOutlivesTheLastRead) {
  ASSERT_GT(tab->unreadTotal(), 0);
  auto fresh = std::make_shared<contactViewController>();
  fresh->view();
  for (int read = 1; read <= contactViewController::kStaleReadAttempts; ++read) {
    fresh->waitForStoreRead();  // read, not yet handed back
    if (read < contactViewController::kStaleReadAttempts) {
      // A change the rows do not show yet (the list is still empty).
      fresh->toggleTopAtIndex(0);
    } else {
      fresh->makeReaded();
    }
    platform::RunLoop::main().runUntilIdle();
  }
  fresh->waitForRefresh();
  settle();
  ASSERT_FALSE(fresh->itemArray().empty());
  EXPECT_EQ(fresh->unreadTotal(), 0);
  for (const auto& c : fresh->itemArray()) EXPECT_EQ(c->unread.get(), 0) << c->conv_id.get();
}

TEST_F(ChatsTab, APushedMessageMovesItsRowToTheTopAndRaisesBadgeAndTotal) {
  const auto& items = tab->itemArray();
  // The single chat lowest in the list.
  size_t last = items.size();
  for (size_t i = items.size(); i-- > 0;) {
    if (items[i]->conv_type.get() == 0 && !items[i]->isSetTop) {
      last = i;
      break;
    }
  }
  ASSERT_LT(last, items.size());
  ASSERT_GT(last, 0u);
  const std::string id = items[last]->conv_id.get();
  const int unread = items[last]->unread.get();
  const int total = tab->unreadTotal();

  ASSERT_NE(pushMessageFrom(static_cast<uint32_t>(std::stoul(id)), "今晚加班吗"), 0u);
  settle();
  EXPECT_EQ(indexOf(id), 0u);
  EXPECT_EQ(tab->itemArray()[0]->unread.get(), unread + 1);
  EXPECT_EQ(badgeOf(0), std::to_string(unread + 1));
  EXPECT_EQ(tab->unreadTotal(), total + 1);
  EXPECT_EQ(published, total + 1);
  EXPECT_EQ(row(0)->detailView().drawnText(), "今晚加班吗");
  expectInDisplayOrder();

  // Someone with no conversation yet gets a new row on top.
  ASSERT_EQ(indexOf("1012"), SIZE_MAX);
  ASSERT_NE(pushMessageFrom(1012, "新同事报到"), 0u);
  settle();
  EXPECT_EQ(indexOf("1012"), 0u);
  EXPECT_EQ(badgeOf(0), "1");
  expectInDisplayOrder();
}

TEST_F(ChatsTab, TopMarksDraftsAndDelete) {
  auto db = OrvixDAO::getDatabase();
  const size_t lastIndex = tab->itemArray().size() - 1;
  const std::string lastId = tab->itemArray()[lastIndex]->conv_id.get();
  tab->toggleTopAtIndex(lastIndex);
  settle();
  EXPECT_EQ(indexOf(lastId), 0u);
  EXPECT_TRUE(tab->itemArray()[0]->isSetTop);
  expectInDisplayOrder();

  // A draft shows instead of the last message (in a chat: channel rows
  // count their unread messages apart from the total).
  std::string second;
  for (size_t i = 1; i < tab->itemArray().size() && second.empty(); ++i) {
    if (tab->itemArray()[i]->conv_type.get() <= 1) second = tab->itemArray()[i]->conv_id.get();
  }
  ASSERT_FALSE(second.empty());
  db->updateLastInputMsgByConvIdLastInputMsg(second, std::string("还没写完"));
  settle();
  const size_t at = indexOf(second);
  ASSERT_NE(at, SIZE_MAX);
  EXPECT_EQ(row(at)->detailView().drawnText(), util::ui::localized("draft") + "还没写完");

  // Delete: the row goes, its unread count leaves the total, its records stay.
  const auto gone = tab->itemArray()[at];
  const int unread = gone->unread.get();
  const int total = tab->unreadTotal();
  const int records = db->getConvRecordCountBy(second);
  tab->deleteConversationAtIndex(at);
  settle();
  EXPECT_EQ(indexOf(second), SIZE_MAX);
  EXPECT_EQ(tab->itemDic().count(second), 0u);
  EXPECT_EQ(tab->unreadTotal(), total - unread);
  EXPECT_EQ(db->getConvRecordCountBy(second), records);
  auto recent = db->getRecentConversation(0);
  EXPECT_TRUE(std::none_of(recent.begin(), recent.end(), [&](auto& c) { return c->conv_id.get() == second; }));
  // A draft saved for the deleted conversation does not bring it back.
  db->updateLastInputMsgByConvIdLastInputMsg(second, std::string("再试一次"));
  settle();
  EXPECT_EQ(indexOf(second), SIZE_MAX);
  expectInDisplayOrder();
}

// A change that lacks its value leaves the row as it is: no draft wiped,
// no top mark taken off.
TEST_F(ChatsTab, AChangeWithoutItsValueLeavesTheRowAlone) {
  tab->toggleTopAtIndex(0);
  settle();
  ASSERT_TRUE(tab->itemArray()[0]->isSetTop);
  const std::string id = tab->itemArray()[0]->conv_id.get();
  OrvixDAO::getDatabase()->updateLastInputMsgByConvIdLastInputMsg(id, std::string("半句话"));
  settle();
  ASSERT_EQ(tab->itemDic().at(id)->lastInput_msg.get(), "半句话");
  session::postImNotification("NEW_CONVERSATION_NOTIFICATION", 8, {{"conv_id", id}});
  session::postImNotification("NEW_CONVERSATION_NOTIFICATION", 17, {{"conv_id", id}});
  settle();
  EXPECT_EQ(tab->itemDic().at(id)->lastInput_msg.get(), "半句话");
  EXPECT_TRUE(tab->itemDic().at(id)->isSetTop);
  EXPECT_EQ(indexOf(id), 0u);
}

// List rows are editable but keep the table's own swipe-to-delete off (the
// row's menu deletes); search results are not editable.
TEST_F(ChatsTab, ListRowsAreEditableWithoutTheTablesOwnDelete) {
  TableView& list = *tab->personTable();
  EXPECT_TRUE(tab->tableViewCanEditRowAtIndexPath(list, IndexPath{0, 0}));
  EXPECT_EQ(tab->tableViewEditingStyleForRowAtIndexPath(list, IndexPath{0, 0}), TableViewCellEditingStyle::None);
  EXPECT_FALSE(list.swipeToDeleteRowAtIndexPath(IndexPath{0, 0}));
  EXPECT_FALSE(tab->tableViewCanEditRowAtIndexPath(tab->searchDisplay()->searchResultsTableView(), IndexPath{0, 0}));
}

TEST_F(ChatsTab, OpeningARowConfiguresTheChatScreen) {
  const size_t at = indexOf("1002");
  ASSERT_NE(at, SIZE_MAX);
  ASSERT_NE(row(at), nullptr);
  ASSERT_TRUE(tapRow(*tab->personTable(), IndexPath{0, static_cast<int>(at)}));
  settle();
  auto talk = talkSessionViewController::getTalkSession();
  EXPECT_EQ(topScreen(), talk.get());
  EXPECT_EQ(talk->convId(), "1002");
  EXPECT_EQ(talk->talkType(), 0);
  EXPECT_EQ(talk->titleStr(), "张丽");
  ASSERT_EQ(talk->convEmps().size(), 1u);
  navigation().popViewControllerAnimated(false);
  settle();

  const size_t group = indexOf(testsupport::kDemoDevGroup);
  ASSERT_NE(group, SIZE_MAX);
  ASSERT_NE(row(group), nullptr);
  ASSERT_TRUE(tapRow(*tab->personTable(), IndexPath{0, static_cast<int>(group)}));
  settle();
  EXPECT_EQ(talk->convId(), testsupport::kDemoDevGroup);
  EXPECT_EQ(talk->talkType(), 1);
  EXPECT_EQ(talk->titleStr(), "研发讨论组");
  EXPECT_GE(talk->convEmps().size(), 2u);
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(ChatsTab, TheTitleFollowsTheConnectionState) {
  auto c = conn::getConn();
  struct Case {
    int state;
    bool kicked;
    const char* title;
    bool bar;
  };
  const Case cases[] = {
      {1, false, "contact_connecting", false}, {3, false, "contact_loading", false},
      {0, false, "contact_noConnecting", false}, {0, true, "contact_noConnecting", true},
      {4, false, "main_chats", false},
  };
  for (const Case& k : cases) {
    c->isKick = k.kicked;
    c->setConnStatus(k.state);
    settle();
    EXPECT_EQ(tab->title(), util::ui::localized(k.title)) << k.state;
    EXPECT_EQ(tab->isReLinkBarShown(), k.bar) << k.state;
    // The navigation bar's spinner turns while the session is on its way.
    ASSERT_NE(tab->topactivity(), nullptr);
    EXPECT_EQ(tab->topactivity()->isAnimating(), k.state == 1 || k.state == 3) << k.state;
  }
  c->isKick = false;
  c->setDownloadOrgTips("正在下载组织架构");
  c->setConnStatus(2);
  settle();
  EXPECT_EQ(tab->title(), "正在下载组织架构");
  c->setConnStatus(4);
  settle();
  EXPECT_EQ(tab->title(), util::ui::localized("main_chats"));
  // The session is up again: no reconnect is due.
  NetManger::getManger()->stopAutoConnTimer();
}

// The reconnect button while an attempt already runs starts no second one
// and reports no failure; it takes the automatic reconnect's place.
TEST_F(ChatsTab, TheReconnectButtonLeavesAnAttemptUnderWayAlone) {
  auto c = conn::getConn();
  int noConnect = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      &noConnect, "NO_CONNECT_NOTIFICATION", [&noConnect](const platform::Notification&) { ++noConnect; });
  c->setConnStatus(0);
  settle();
  NetManger::getManger()->startAutoConnTimer();
  c->setConnStatus(1);
  tab->reLinkButtonAction();
  settle();
  EXPECT_EQ(noConnect, 0);
  EXPECT_FALSE(NetManger::getManger()->hasAutoConnTimer());
  EXPECT_EQ(c->connStatus(), 1);
  platform::NotificationCenter::defaultCenter().removeObserver(&noConnect);
  c->setConnStatus(4);
  settle();
  NetManger::getManger()->stopAutoConnTimer();
}

// After the offline messages the list is rebuilt from the store, whether or
// not the rows' counts (which include channel rows) agree with the total the
// store keeps on the session manager: after the last pass it shows.
TEST_F(ChatsTab, TheOfflineRebuildShowsTheStoredListAndKeepsTheTotalOnTheManager) {
  auto manager = NetManger::getManger();
  const std::string id = tab->itemArray()[0]->conv_id.get();
  OrvixDAO::getDatabase()->updateLastInputMsgByConvIdLastInputMsg(id, std::string("离线时写的"));
  settle();
  // A stored draft the list has not heard of.
  tab->itemDic().at(id)->lastInput_msg = "";
  manager->noReadCount = -1;
  platform::NotificationCenter::defaultCenter().post("RCV_OFFLINE_MSG_NOTIFICATION");
  tab->waitForRefresh();
  settle();
  ASSERT_NE(tab->itemDic().count(id), 0u);
  EXPECT_EQ(tab->itemDic().at(id)->lastInput_msg.get(), "离线时写的");
  EXPECT_EQ(manager->noReadCount.load(), tab->unreadTotal());
  expectInDisplayOrder();
}

TEST_F(ChatsTab, ARefusedLoginTellsTheUserWhy) {
  const std::string wrongPassword = ConnResult(3, "").getResultMsg();
  const std::string disabled = ConnResult(12, "").getResultMsg();
  struct Case {
    int code;
    const char* expectedAlert;  // nullptr: no alert
    bool bar;
  };
  const Case cases[] = {{3, wrongPassword.c_str(), false}, {12, disabled.c_str(), true}, {5, nullptr, false}};
  for (const Case& k : cases) {
    conn::getConn()->setConnStatus(0);
    settle();
    tab->personTable()->setTableHeaderView(nullptr);
    session::postImNotification("LOGIN", 2, {{"RESULT", ConnResult(k.code, "").toJson()}});
    settle();
    EXPECT_EQ(tab->title(), util::ui::localized("contact_noConnecting")) << k.code;
    EXPECT_EQ(tab->isReLinkBarShown(), k.bar) << k.code;
    auto alerts = ModalPanel::visiblePanels();
    if (k.expectedAlert) {
      ASSERT_EQ(alerts.size(), 1u) << k.code;
      EXPECT_EQ(alerts[0]->title, util::ui::appName());
      EXPECT_EQ(alerts[0]->message, k.expectedAlert);
    } else {
      EXPECT_TRUE(alerts.empty()) << k.code;
    }
    ModalPanel::dismissAllWithoutCalls();
  }
  // A second wrong-password answer replaces the first alert; answering it
  // remembers that the user was turned away.
  platform::UserDefaults::standard().removeObjectForKey("isExit");
  for (int i = 0; i < 2; ++i) {
    session::postImNotification("LOGIN", 2, {{"RESULT", ConnResult(3, "").toJson()}});
    settle();
  }
  ASSERT_EQ(ModalPanel::visiblePanels().size(), 1u);
  ASSERT_TRUE(ModalPanel::frontPanel()->tapButtonAtIndex(0));
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("isExit"));
  platform::UserDefaults::standard().removeObjectForKey("isExit");
  // A login after all hides the "please wait" indicator the refusal left.
  KRVLoadingView::currentIndicator().show();
  conn::getConn()->setConnStatus(4);
  session::postImNotification("LOGIN", 1);
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  EXPECT_EQ(tab->title(), util::ui::localized("main_chats"));
  EXPECT_FALSE(tab->isReLinkBarShown());
  NetManger::getManger()->stopAutoConnTimer();
}

TEST_F(ChatsTab, TheAddButtonOpensTheNewChatPickerAndAHandedOverChatShowsHere) {
  // A stand-in for the member picker, which lives above this library.
  struct Screens : session::PortalScreens {
    std::shared_ptr<ViewController> chooseMemberScreen() override {
      picker = std::make_shared<ViewController>();
      return picker;
    }
    std::shared_ptr<ViewController> picker;
  };
  auto screens = std::make_shared<Screens>();
  session::setPortalScreens(screens);
  ASSERT_FALSE(tab->navigationItem().rightBarButtonItems.empty());
  ASSERT_TRUE(tab->navigationItem().rightBarButtonItems.back()->press());
  settle();
  ASSERT_NE(screens->picker, nullptr);
  auto* presented = dynamic_cast<NavigationController*>(tab->presentedViewController());
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(presented->topViewController(), screens->picker.get());
  tab->dismissViewControllerAnimated(false);
  settle();
  session::setPortalScreens(nullptr);

  // The picker (or a profile card) hands over a chat set up for a
  // conversation: it is shown on this tab, once.
  auto chat = talkSessionViewController::getTalkSession();
  chat->setTalkType(0);
  chat->setConvId("1003");
  chat->setTitleStr("chat");
  chat->setConvEmps({});
  for (int i = 0; i < 2; ++i) {
    platform::NotificationCenter::defaultCenter().post("BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE", chat);
    settle();
    ASSERT_EQ(tab->navigationController()->viewControllers().size(), 2u) << i;
    EXPECT_EQ(topScreen(), chat.get()) << i;
  }
  navigation().popToRootViewControllerAnimated(false);
  settle();
}

// A second list shown over the tab (as the console opens one) takes the
// chat a picker hands over; the tab it covers stays as it was.
TEST_F(ChatsTab, AHandedOverChatOpensOnTheListInFront) {
  auto second = std::make_shared<contactViewController>();
  auto secondNav = std::make_shared<NavigationController>(second);
  tab->presentViewController(secondNav, false);
  second->waitForRefresh();
  settle();
  ASSERT_EQ(topScreen(), second.get());
  auto chat = talkSessionViewController::getTalkSession();
  chat->setTalkType(0);
  chat->setConvId("1003");
  chat->setTitleStr("chat");
  chat->setConvEmps({});
  platform::NotificationCenter::defaultCenter().post("BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE", chat);
  settle();
  EXPECT_EQ(topScreen(), chat.get());
  EXPECT_EQ(secondNav->viewControllers().size(), 2u);
  EXPECT_EQ(tab->navigationController()->viewControllers().size(), 1u);
  secondNav->popToRootViewControllerAnimated(false);
  tab->dismissViewControllerAnimated(false);
  settle();
}

TEST_F(ChatsTab, AChangedAvatarRedrawsTheGroupGridsThatShowIt) {
  std::shared_ptr<Conversation> group;
  for (auto& c : tab->itemArray()) {
    if (!group && c->conv_type.get() == 1 && c->groupLogoEmpArray && !c->groupLogoEmpArray->empty()) group = c;
  }
  ASSERT_TRUE(group);
  auto member = group->groupLogoEmpArray->front();
  // The member's new portrait has just been stored.
  const std::string id = std::to_string(member->emp_id());
  auto picture = Image::filled(Color::rgb255(200, 30, 30), {40, 40})->pngData();
  ASSERT_TRUE(picture);
  ASSERT_TRUE(platform::writeFileAtomically(util::ui::screenServices()->logoFilePath(id, member->emp_logo()), *picture));
  auto before = member->logoImage();
  session::postImNotification("NEW_CONVERSATION_NOTIFICATION", 16,
                              {{"emp_id", id}, {"emp_logo", "0"}});
  settle();
  ASSERT_NE(member->logoImage(), nullptr);
  EXPECT_NE(member->logoImage(), before);
  EXPECT_EQ(member->logoImage()->size().width, 40);
}

TEST_F(ChatsTab, TheListEndsAboveTheShellsTabBarSoItsFooterCanBeReached) {
  // The portal's tab bar lies over the bottom of the screen.
  const Rect inWindow = tab->personTable()->convertRectToView(tab->personTable()->bounds(), nullptr);
  EXPECT_LE(inWindow.maxY(), Screen::height() - Screen::kTabBarHeightPoints + 1);
  ASSERT_TRUE(tab->isFooterShown());
  TableView& table = *tab->personTable();
  table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height())});
  settle();
  auto* button = dynamic_cast<Button*>(table.tableFooterView()->subviews().front().get());
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(tap(*button));
  settle();
  EXPECT_EQ(tab->unreadTotal(), 0);
  EXPECT_FALSE(tab->isFooterShown());
}

TEST_F(ChatsTab, TheReceiverModeMarkFollowsTheUsersSetting) {
  auto users = OrvixUser::getDatabase();
  const std::string me = conn::getConn()->userId.get();
  ASSERT_NE(tab->listenModeView(), nullptr);
  for (int flag : {1, 0}) {
    users->updateReceiverModeState(flag, me);
    tab->viewWillAppear(false);
    EXPECT_EQ(!tab->listenModeView()->hidden, flag == 1) << flag;
  }
}

TEST_F(ChatsTab, ANewConversationWhenAHundredAreListedTakesThePlaceOfTheLastOne) {
  auto db = OrvixDAO::getDatabase();
  const size_t shown = tab->itemArray().size();
  ASSERT_LT(shown, contactViewController::kMaxListed);
  nlohmann::json groups = nlohmann::json::array();
  for (size_t i = 0; i < contactViewController::kMaxListed - shown; ++i) {
    groups.push_back({{"conv_id", "g-fill-" + std::to_string(i)}, {"conv_type", "1"},
                      {"conv_title", "群" + std::to_string(i)}, {"recv_flag", "0"},
                      {"create_time", std::to_string(1600000000 + i)}});
  }
  db->addConversation(groups);
  tab->refreshData();
  tab->waitForRefresh();
  settle();
  ASSERT_EQ(tab->itemArray().size(), contactViewController::kMaxListed);
  const std::string lastBefore = tab->itemArray().back()->conv_id.get();

  // Older than every listed one, and still it comes in.
  db->addConversation(nlohmann::json::array(
      {{{"conv_id", "g-late"}, {"conv_type", "1"}, {"conv_title", "新群"}, {"recv_flag", "0"},
        {"create_time", "1500000000"}}}));
  session::postImNotification("NEW_CONVERSATION_NOTIFICATION", 1, {{"conv_id", "g-late"}});
  settle();
  EXPECT_EQ(tab->itemArray().size(), contactViewController::kMaxListed);
  EXPECT_NE(indexOf("g-late"), SIZE_MAX);
  EXPECT_EQ(indexOf(lastBefore), SIZE_MAX);
  EXPECT_EQ(tab->itemDic().count(lastBefore), 0u);
  expectInDisplayOrder();
}

TEST_F(ChatsTab, SearchNeedsTwoCharactersAndShowsConversationsThenRecords) {
  SearchBar& bar = *tab->theSearchBar();
  TableView& results = tab->searchDisplay()->searchResultsTableView();
  bar.type("张");
  bar.pressSearch();
  tab->waitForSearch();
  settle();
  // One character: the tip, no query.
  ASSERT_NE(ModalPanel::frontPanel(), nullptr);
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  settle();
  EXPECT_TRUE(tab->convSearchResults().empty());
  EXPECT_TRUE(tab->searchResults().empty());

  bar.type("丽");
  bar.pressSearch();
  // The query runs off the main thread under the "searching" indicator.
  EXPECT_TRUE(KRVLoadingView::currentIndicator().isShowing());
  tab->waitForSearch();
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  ASSERT_FALSE(tab->convSearchResults().empty());
  EXPECT_TRUE(std::any_of(tab->convSearchResults().begin(), tab->convSearchResults().end(),
                          [](auto& c) { return c->conv_id.get() == "1002"; }));
  EXPECT_EQ(results.numberOfSections(), 2);
  EXPECT_EQ(results.numberOfRowsInSection(0), static_cast<int>(tab->convSearchResults().size()));

  // Records: two matches in one conversation open the matching records.
  ASSERT_NE(pushMessageFrom(1003, "下午三点见客户"), 0u);
  ASSERT_NE(pushMessageFrom(1003, "下午的会改到四点"), 0u);
  searchFor("下午");
  const auto records = tab->searchResults();
  const auto hit = recordRowOf1003();
  ASSERT_TRUE(hit);
  EXPECT_EQ(records[static_cast<size_t>(hit->row)]->last_record.get()->tryCount.get(), 2);
  EXPECT_EQ(results.numberOfRowsInSection(1), static_cast<int>(records.size()));
  ASSERT_TRUE(tapRow(results, *hit));
  settle();
  auto* list = dynamic_cast<QueryResultViewController*>(topScreen());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->records().size(), 2u);
  EXPECT_FALSE(navigation().isNavigationBarHidden());
  ASSERT_NE(list->backButton(), nullptr);
  EXPECT_NE(list->headerText().find("2"), std::string::npos) << list->headerText();
  EXPECT_NE(list->headerText().find("下午"), std::string::npos) << list->headerText();
  // The count stands in the grey band of the chats tab's own headers.
  {
    auto header = std::dynamic_pointer_cast<QueryResultHeaderCell>(list->tableViewViewForHeaderInSection(*list->table(), 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->label().text, list->headerText());
  }
  // A record opens the chat at that message.
  const auto newest = list->records()[0]->last_record.get();
  ASSERT_TRUE(newest);
  ASSERT_TRUE(tapRow(*list->table(), IndexPath{0, 0}));
  settle();
  auto talk = talkSessionViewController::getTalkSession();
  ASSERT_EQ(topScreen(), talk.get());
  EXPECT_EQ(talk->fromType(), 5);
  ASSERT_TRUE(talk->fromConv && talk->fromConv->last_record.get());
  EXPECT_EQ(talk->fromConv->last_record.get()->msgId.get(), newest->msgId.get());
  // Back from the chat with one of the matches gone: the list and its
  // count are the current ones.
  OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(newest->msgId.get()));
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_EQ(topScreen(), list);
  EXPECT_EQ(list->records().size(), 1u);
  EXPECT_EQ(list->table()->numberOfRowsInSection(0), 1);
  EXPECT_NE(list->headerText().find("1"), std::string::npos) << list->headerText();
  navigation().popViewControllerAnimated(false);
  settle();

  // Clearing the text empties both sections at once.
  bar.textField().setText("");
  tab->searchBarTextDidChange(bar, "");
  EXPECT_TRUE(tab->convSearchResults().empty());
  EXPECT_TRUE(tab->searchResults().empty());
  tab->searchDisplay()->setActive(false);
  settle();
}

// Blanks around the searched text, full-width ones too, are not searched.
TEST_F(ChatsTab, ASearchWithFullWidthBlanksAroundFindsTheName) {
  searchFor("\u3000张丽\u3000");
  EXPECT_TRUE(std::any_of(tab->convSearchResults().begin(), tab->convSearchResults().end(),
                          [](auto& c) { return c->conv_id.get() == "1002"; }));
  tab->searchDisplay()->setActive(false);
  settle();
}

TEST_F(ChatsTab, ATextChangedDuringASearchDropsItsAnswerAndItsIndicator) {
  SearchBar& bar = *tab->theSearchBar();
  bar.type("张丽");
  bar.pressSearch();
  ASSERT_TRUE(KRVLoadingView::currentIndicator().isShowing());
  // Changed before the answer is in: the answer is for a text no longer
  // searched, and nothing is left searching.
  bar.type("x");
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  tab->waitForSearch();
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  EXPECT_TRUE(tab->convSearchResults().empty());
  EXPECT_TRUE(tab->searchResults().empty());
  tab->searchDisplay()->setActive(false);
  settle();
}

TEST_F(ChatsTab, ASearchHitWithOneMatchOpensTheChatAtThatMessage) {
  ASSERT_NE(pushMessageFrom(1003, "周五带上盖章的合同"), 0u);
  // Enough newer messages that the newest page no longer holds the hit.
  for (int i = 0; i < 30; ++i) ASSERT_NE(pushMessageFrom(1003, "后来的消息 " + std::to_string(i)), 0u);
  searchFor("盖章的合同");
  const auto hit = recordRowOf1003();
  ASSERT_TRUE(hit);
  ASSERT_EQ(tab->searchResults()[static_cast<size_t>(hit->row)]->last_record.get()->tryCount.get(), 1);
  ASSERT_TRUE(tapRow(tab->searchDisplay()->searchResultsTableView(), *hit));
  settle();
  auto* chat = dynamic_cast<talkSessionViewController*>(topScreen());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->fromType(), 5);
  const auto& shown = chat->convRecordArray();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](auto& r) { return r->msg_body.get() == "周五带上盖章的合同"; }))
      << "the chat opened at its newest page";
  EXPECT_NE(screenText().find("周五带上盖章的合同"), std::string::npos) << screenText();
  // The chat lies over the search, which waits under it with its results.
  EXPECT_FALSE(tab->theSearchBar()->isVisibleInTree());
  navigation().popToRootViewControllerAnimated(false);
  settle();
  EXPECT_TRUE(tab->searchDisplay()->isActive());
  EXPECT_TRUE(tab->theSearchBar()->isVisibleInTree());
  chat->setFromType(0);
  chat->fromConv.reset();
  tab->searchDisplay()->setActive(false);
  settle();
}

TEST_F(ChatsTab, TheBroadcastsRowOpensItsListAndContentAndReadingLowersTheTotal) {
  auto db = OrvixDAO::getDatabase();
  // Only this test's broadcasts: the demo organisation brings one of its own.
  db->deleteAllBroadcast(0);
  tab->showNoReadNum();
  const int before = tab->unreadTotal();
  db->saveBroadcast(nlohmann::json::array(
      {{{"sender_id", "1013"}, {"recver_id", "1001"}, {"msg_id", "9001"}, {"sendtime", "1767225000"},
        {"msglen", "10"}, {"asz_titile", "元旦放假通知"}, {"asz_message", "1月1日至3日放假。"}, {"broadcast_type", 0}},
       {{"sender_id", "1013"}, {"recver_id", "1001"}, {"msg_id", "9002"}, {"sendtime", "1767226000"},
        {"msglen", "10"}, {"asz_titile", "年会安排"}, {"asz_message", "年会在一楼大厅。"}, {"broadcast_type", 0}}}));
  settle();
  size_t at = SIZE_MAX;
  for (size_t i = 0; i < tab->itemArray().size(); ++i) {
    if (tab->itemArray()[i]->conv_type.get() == 5) at = i;
  }
  ASSERT_NE(at, SIZE_MAX) << screenText();
  tab->showNoReadNum();
  EXPECT_EQ(tab->unreadTotal(), before + 2);

  ASSERT_TRUE(tapRow(*tab->personTable(), IndexPath{0, static_cast<int>(at)}));
  settle();
  auto* list = dynamic_cast<broadcastListViewController*>(topScreen());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->broadcastType(), 0);
  ASSERT_EQ(list->itemArray().size(), 2u);
  EXPECT_EQ(list->itemArray()[0].value("asz_titile", ""), "年会安排");  // newest first
  ASSERT_TRUE(tapRow(*list->personTable(), IndexPath{0, 0}));
  settle();
  auto* content = dynamic_cast<broadcastContentViewController*>(topScreen());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->messageString(), "年会在一楼大厅。");
  EXPECT_NE(screenText().find("年会在一楼大厅"), std::string::npos) << screenText();
  EXPECT_EQ(tab->unreadTotal(), before + 1);
  navigation().popToRootViewControllerAnimated(false);
  settle();
}

TEST_F(ChatsTab, ScreensFindTheChatsTabWhereverTheShellPutsIt) {
  // The portal's shell puts the office home first and the chats second.
  auto home = std::make_shared<ViewController>();
  auto chats = std::make_shared<contactViewController>();
  auto chatsNav = std::make_shared<NavigationController>(chats);
  auto shell = std::make_shared<TabBarController>();
  shell->setViewControllers({std::make_shared<NavigationController>(home), chatsNav});
  auto pushed = std::make_shared<ViewController>();
  chatsNav->pushViewController(pushed, false);
  EXPECT_EQ(UIAdapterUtil::getContactViewController(*pushed), chats.get());
  EXPECT_EQ(UIAdapterUtil::getContactViewController(*home), chats.get());
  // A shell without the chats tab, and a screen outside any shell.
  auto other = std::make_shared<TabBarController>();
  auto lone = std::make_shared<ViewController>();
  other->setViewControllers({std::make_shared<NavigationController>(lone)});
  EXPECT_EQ(UIAdapterUtil::getContactViewController(*lone), nullptr);
  ViewController outside;
  EXPECT_EQ(UIAdapterUtil::getContactViewController(outside), nullptr);
}

TEST_F(ChatsTab, AGroupKnownFirstByItsMessageTakesItsNameWhenItsDetailsArrive) {
  namespace cmd = imserver::cmd;
  const std::string id = "team-review";
  const imserver::GroupRecord group{id, "产品评审组", 1002, 1700000000, {1002, 1003, userId()}};
  im().putGroup(group);
  // The details are slow to come: the row takes the message for a title.
  im().silence(cmd::kGroupInfo);
  ASSERT_NE(pushMessageFrom(1002, "评审材料已经上传", id), 0u);
  ASSERT_TRUE(pumpUntil([&] { return !received(cmd::kGroupInfo).empty(); }));
  ASSERT_EQ(indexOf(id), 0u);
  EXPECT_EQ(row(0)->nameLabel().text, "评审材料已经上传");

  im().silence(cmd::kGroupInfo, false);
  ASSERT_TRUE(im().pushPacket(cmd::kGroupInfoAck, imserver::groupInfoAnswerBody(id, &group), imserver::kFrameAnswer));
  auto title = [&] {
    const size_t i = indexOf(id);
    auto* cell = i == SIZE_MAX ? nullptr : row(i);
    return cell ? cell->nameLabel().text : std::string("<no row>");
  };
  ASSERT_TRUE(pumpUntil([&] { return title() == "产品评审组"; })) << title();
  EXPECT_EQ(badgeOf(indexOf(id)), "1");
  // The members follow the name.
  EXPECT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(id) == 3; }));
  EXPECT_TRUE(OrvixDAO::getDatabase()->selectConvNeedGetGroupInfo().empty());

  // A group the server does not have keeps its message's title and row.
  ASSERT_NE(pushMessageFrom(1003, "这个群还没有名字", "team-unknown"), 0u);
  ASSERT_TRUE(pumpUntil([&] { return received(cmd::kGroupInfo).size() >= 2; }));
  ASSERT_NE(pushMessageFrom(1003, "再发一条", "team-unknown"), 0u);
  ASSERT_EQ(indexOf("team-unknown"), 0u);
  EXPECT_EQ(badgeOf(0), "2");
  EXPECT_EQ(row(0)->nameLabel().text, "这个群还没有名字");
}

TEST_F(ChatsTab, TheDemoGroupsAreOrdinaryGroupsNotFlightGroups) {
  // Their invitation lines name the group as it is, with no crew-group wording.
  for (const char* id : {testsupport::kDemoDevGroup, testsupport::kDemoAllGroup}) {
    int notices = 0;
    for (const auto& r : OrvixDAO::getDatabase()->getConvRecordListByAndPage(id, 1)) {
      if (r->msg_type.get() != 8) continue;
      ++notices;
      EXPECT_EQ(r->msg_body.get().find("机组群"), std::string::npos) << id << ": " << r->msg_body.get();
    }
    EXPECT_GT(notices, 0) << id;
  }
  // A live message moves the group's row up and adds no flight-group entry row.
  ASSERT_NE(pushMessageFrom(1006, "评审改到周五", testsupport::kDemoDevGroup), 0u);
  settle();
  EXPECT_EQ(indexOf(testsupport::kDemoDevGroup), 0u);
  for (const auto& c : tab->itemArray()) EXPECT_NE(c->conv_type.get(), 9) << c->conv_id.get();
  EXPECT_EQ(screenText().find("机组群"), std::string::npos) << screenText();
  expectInDisplayOrder();
}

// Another device's read state names its conversations by id, as a text or
// as a number; an id of another kind is passed over, and neither stops the
// tab from taking the total.
TEST_F(ChatsTab, ReadStateFromAnotherDeviceTakesTheIdAsTextOrNumber) {
  ASSERT_NE(indexOf("1003"), SIZE_MAX);
  const struct {
    nlohmann::json id;
    int total;
    int expected;
  } cases[] = {{"1003", 7, 4}, {1003, 6, 2}, {nlohmann::json::array({1003}), 5, 2}, {nullptr, 3, 2}};
  for (const auto& k : cases) {
    const int count = k.id.is_number() ? 2 : 4;
    session::postImNotification(
        "CONVERSATION_NOTIFICATION", 41,
        {{"all_unread_msg_count", k.total},
         {"unread_msg_count_array", nlohmann::json::array({{{"conv_id", k.id}, {"unread_msg_count", count}}})}});
    settle();
    const size_t i = indexOf("1003");
    ASSERT_NE(i, SIZE_MAX) << k.id.dump();
    EXPECT_EQ(tab->itemArray()[i]->unread.get(), k.expected) << k.id.dump();
    EXPECT_EQ(published, k.total) << k.id.dump();
  }
  // A group's member change and an avatar change with ids and texts of
  // other kinds leave the list as it is.
  const size_t rows = tab->itemArray().size();
  session::postImNotification("NEW_CONVERSATION_NOTIFICATION", 16, {{"emp_id", 1003}, {"emp_logo", 5}});
  settle();
  EXPECT_EQ(tab->itemArray().size(), rows);
}

TEST_F(ChatsTab, DeletingEveryConversationEmptiesTheList) {
  ASSERT_FALSE(tab->itemArray().empty());
  OrvixDAO::getDatabase()->deleteAllConversation();
  settle();
  EXPECT_TRUE(tab->itemArray().empty());
  EXPECT_TRUE(tab->itemDic().empty());
  EXPECT_EQ(tab->personTable()->numberOfRowsInSection(0), 0);
  // A new message afterwards shows its conversation again.
  ASSERT_NE(pushMessageFrom(1002, "还在吗", ""), 0u);
  settle();
  EXPECT_EQ(indexOf("1002"), 0u);
  expectInDisplayOrder();
}

}  // namespace
