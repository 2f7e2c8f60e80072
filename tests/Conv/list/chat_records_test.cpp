// The chat records screen against the demo organisation topped up to 41
// (or 61) stored conversations: it opens on the newest page, pages with its
// four buttons, deletes a conversation after the confirmation and keeps a
// fitting page (also on an earlier page), empties only the broadcasts of the
// deleted kind and only the messages of a system group, searches titles,
// opens chats and the broadcasts from their rows and nothing else, and
// redraws an unread chat's row on coming back from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Conv/list/action_button.h"
#include "Conv/list/broadcast_list_view_controller.h"
#include "Conv/list/chat_record_view_controller.h"
#include "Conv/list/last_record_view.h"
#include "Conv/chat_opener.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "support/screen_fixture.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Gives each test the demo organisation and its database. A test usually fills the store with
// fillTo() first and then calls open(), since the screen shows the page it loaded on opening.
class ChatRecords : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    conv::chatOpener();
    ImScreenFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before the database is used.
    if (HasFatalFailure()) return;
    db = OrvixDAO::getDatabase();
    ASSERT_TRUE(db);
  }
  // Adds old groups ("旧群NN", oldest first) until the store holds `total`.
  void fillTo(int total) {
    // The total includes what the demo organisation brings, so only the difference is added.
    // Numbering starts at 00 on each call, so a second call in one test needs the earlier groups
    // deleted first, or the ids would clash.
    const int have = db->getAllConvCount();
    ASSERT_LE(have, total);
    for (int i = 0; i < total - have; ++i) {
      // Two digits keep the names the same length up to 99: 7 becomes "07". The search test counts
      // on this when it looks for titles starting with a 0.
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      db->addConversation(nlohmann::json::array({{{"conv_id", "old-" + n},
                                                  {"conv_type", 1},
                                                  {"conv_title", "旧群" + n},
                                                  {"create_emp_id", 1001},
                                                  {"create_time", std::to_string(1000 + i)},
                                                  {"last_msg_id", 0}}}));
    }
    // Fails if an added group did not become a conversation of its own, for instance because its
    // id was already stored.
    ASSERT_EQ(db->getAllConvCount(), total);
  }
  std::shared_ptr<chatRecordViewController> open() {
    auto screen = std::make_shared<chatRecordViewController>();
    showRoot(screen);
    return screen;
  }
  // Gives one digit per button, 1 for enabled, in the order first page, back, forward, last page.
  // On the newest page that is "1100". The loop relies on the four tags being consecutive numbers.
  static std::string buttons(chatRecordViewController& s) {
    std::string out;
    for (int tag = chatRecordViewController::kFastPreTag; tag <= chatRecordViewController::kFastNextTag; ++tag) {
      out += s.pagingButton(tag)->enabled() ? '1' : '0';
    }
    return out;
  }
  // Takes the same way as a user: swipe, press delete, then answer the question. An ASSERT that
  // fails in here leaves only this helper, so the tests check the outcome themselves.
  void deleteRow(chatRecordViewController& s, int row) {
    TableView& t = *s.chatRecordTable();
    ASSERT_TRUE(t.swipeToDeleteRowAtIndexPath(IndexPath{0, row}));
    EXPECT_EQ(t.deleteConfirmationTitle(), util::ui::localized("delete"));
    // This only raises the question; nothing is deleted until a button of the panel is tapped.
    t.confirmDelete();
    auto alert = ModalPanel::frontPanel();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), util::ui::localized("confirm"));
    // The question is worded, not its key.
    if (auto* a = dynamic_cast<AlertView*>(alert.get())) {
      EXPECT_NE(a->message, "usual_chat_records_delete");
      EXPECT_EQ(a->message, util::ui::localized("usual_chat_records_delete"));
    }
    // Button 0 confirms and button 1 cancels.
    alert->tapButtonAtIndex(0);
    settle();
  }
  std::shared_ptr<OrvixDAO> db;
};

TEST_F(ChatRecords, OpensOnTheNewestPageAndPagesBack) {
  fillTo(41);
  auto s = open();
  EXPECT_EQ(s->title(), util::ui::localized("conv_records"));
  // Pages hold 20 rows and are filled from the newest end. With 41 chats, page 3 has rows 1 to 20,
  // page 2 rows 21 to 40, and page 1 only the 41st, which is "old-00".
  EXPECT_EQ(s->pageLabel()->text, "3/3");
  EXPECT_EQ(s->itemArray().size(), 20u);
  EXPECT_EQ(buttons(*s), "1100");
  ASSERT_TRUE(tap(*s->pagingButton(chatRecordViewController::kPreTag)));
  EXPECT_EQ(s->pageLabel()->text, "2/3");
  EXPECT_EQ(buttons(*s), "1111");
  ASSERT_TRUE(tap(*s->pagingButton(chatRecordViewController::kFastPreTag)));
  EXPECT_EQ(s->pageLabel()->text, "1/3");
  ASSERT_EQ(s->itemArray().size(), 1u);
  EXPECT_EQ(s->itemArray()[0]->conv_id.get(), "old-00");
  EXPECT_EQ(buttons(*s), "0011");
  // Jumps from page 1 straight to page 3, where the single step would stop at page 2.
  ASSERT_TRUE(tap(*s->pagingButton(chatRecordViewController::kFastNextTag)));
  EXPECT_EQ(s->pageLabel()->text, "3/3");
}

TEST_F(ChatRecords, ThePageButtonsShowThePictureOfTheirPageAndState) {
  fillTo(41);
  auto s = open();  // the newest page: back on, forward off
  const std::vector<std::pair<int, std::string>> shown = {
      {chatRecordViewController::kFastPreTag, "history_first.png"},
      {chatRecordViewController::kPreTag, "history_pre.png"},
      {chatRecordViewController::kNextTag, "history_next_disable.png"},
      {chatRecordViewController::kFastNextTag, "history_last_disable.png"}};
  for (const auto& [tag, picture] : shown) {
    auto* b = dynamic_cast<ActionButton*>(s->pagingButton(tag));
    ASSERT_NE(b, nullptr) << tag;
    ASSERT_TRUE(b->currentImage()) << tag;
    EXPECT_EQ(b->currentImage()->name, picture);
    // The name alone could also belong to a placeholder, so the flag shows that the picture itself
    // was found.
    EXPECT_FALSE(b->currentImage()->isPlaceholder) << tag;
  }
  // Switched on and off again; another tag only changes the state.
  ActionButton next;
  // The tag is set first, because setEnabled() chooses the picture by it.
  next.tag = ActionButton::kNextPageTag;
  next.setEnabled(false);
  EXPECT_EQ(next.currentImage()->name, "history_next_disable.png");
  next.setEnabled(true);
  EXPECT_EQ(next.currentImage()->name, "history_next.png");
  ActionButton other;
  // 7 is not the tag of a page button, so the state changes but no picture is set.
  other.tag = 7;
  other.setEnabled(false);
  EXPECT_FALSE(other.enabled());
  EXPECT_EQ(other.currentImage(), nullptr);
}

TEST_F(ChatRecords, DeletingKeepsAFittingPage) {
  fillTo(41);
  auto s = open();
  // The newest chat (the broadcasts and notices rows stay when deleted).
  int row = 0;
  // Skips the rows with a type above 1, which are neither single chats (0) nor groups (1). The
  // first row left is the newest chat that a delete really removes.
  while (row < static_cast<int>(s->itemArray().size()) && s->itemArray()[static_cast<size_t>(row)]->conv_type.get() > 1) {
    ++row;
  }
  ASSERT_LT(row, static_cast<int>(s->itemArray().size()));
  const std::string newest = s->itemArray()[static_cast<size_t>(row)]->conv_id.get();
  deleteRow(*s, row);
  // 41 less one leaves exactly two full pages, so the screen goes from "3/3" to "2/2" and still
  // shows 20 rows.
  EXPECT_EQ(db->getAllConvCount(), 40);
  EXPECT_EQ(s->pageLabel()->text, "2/2");
  EXPECT_EQ(s->itemArray().size(), 20u);
  for (const auto& c : s->itemArray()) EXPECT_NE(c->conv_id.get(), newest);

  // Cancel deletes nothing.
  ASSERT_TRUE(s->chatRecordTable()->swipeToDeleteRowAtIndexPath(IndexPath{0, 0}));
  s->chatRecordTable()->confirmDelete();
  ASSERT_TRUE(ModalPanel::frontPanel());
  ModalPanel::frontPanel()->tapButtonAtIndex(1);
  settle();
  EXPECT_EQ(db->getAllConvCount(), 40);
}

TEST_F(ChatRecords, TwentyConversationsAreOnePageWithEveryButtonOff) {
  // The boundary: exactly 20 chats fill one page and must not open an empty second one.
  fillTo(20);
  auto s = open();
  EXPECT_EQ(s->pageLabel()->text, "1/1");
  EXPECT_EQ(buttons(*s), "0000");
}

TEST_F(ChatRecords, SearchFindsTitlesAndSaysWhenNothingMatches) {
  fillTo(25);
  auto s = open();
  SearchBar& bar = s->searchDisplay()->searchBar();
  bar.type("旧群0");
  bar.pressSearch();
  // The results are not ready when pressSearch() returns, so the test waits for the search and
  // then lets the screen take them over.
  s->waitForSearch();
  settle();
  // The text matches "旧群00" to "旧群09", ten titles. Of the 25 chats at least ten must be added
  // groups for this to hold.
  EXPECT_EQ(s->searchResults().size(), 10u);
  EXPECT_EQ(s->searchDisplay()->searchResultsTableView().numberOfRowsInSection(0), 10);

  bar.textField().setText("");
  // The change is reported to the screen by hand here. Emptying the text clears the results at
  // once, so there is no wait before the check.
  s->searchBarTextDidChange(bar, "");
  EXPECT_TRUE(s->searchResults().empty());
  bar.type("没有这个群");
  bar.pressSearch();
  s->waitForSearch();
  settle();
  EXPECT_TRUE(s->searchResults().empty());
  EXPECT_EQ(s->searchDisplay()->searchResultsTitle(), util::ui::localized("no_search_result"));
  s->searchDisplay()->setActive(false);
  settle();
}

TEST_F(ChatRecords, TheSearchCellMarksEveryOccurrenceInAnyCaseAndKeepsOneNameLine) {
  // The cell is used without a table, so it gets its frame by hand.
  chatRecordSearchCell cell("chat_record_cell");
  cell.setFrame(Rect(0, 0, 320, 64));
  Conversation conv;
  conv.conv_id = "g-case";
  conv.conv_type = 1;
  conv.conv_title = "Plan plan PLAN";
  cell.configCellAndSearchStr(conv, "plan");
  LastRecordView* line = cell.convNameLalbel();
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->hidden);
  // The marked line replaces the plain name; if both were shown, they would lie over each other.
  EXPECT_TRUE(cell.nameLabel().hidden);
  EXPECT_EQ(line->specialStr, "plan");
  EXPECT_EQ(line->specialColor, (Color{63 / 255.0, 180.8 / 255.0, 8 / 255.0, 1}));
  // Every occurrence, whatever its case.
  std::string marks;
  // The array has one entry per character, "1" for marked and "0" for not. The title's 14
  // characters give three runs of four ones, with a zero for each blank.
  for (const auto& m : line->getColorArray("Plan plan PLAN")) marks += m;
  EXPECT_EQ(marks, "11110111101111");
  // A second search reuses the line and marks only its own text.
  cell.configCellAndSearchStr(conv, "PLAN P");
  // The same pointer shows that the line is reused; a new one per search would pile up in a
  // recycled cell.
  EXPECT_EQ(cell.convNameLalbel(), line);
  EXPECT_EQ(line->specialStr, "PLAN P");
  // A row of the list itself shows its plain name again, with no swipe menu.
  cell.configCell(conv);
  EXPECT_TRUE(line->hidden);
  EXPECT_FALSE(cell.nameLabel().hidden);
  // No swipe menu: the row carries no drag of its own.
  EXPECT_TRUE(std::none_of(cell.gestureRecognizers().begin(), cell.gestureRecognizers().end(),
                           [](const auto& g) { return dynamic_cast<PanGestureRecognizer*>(g.get()) != nullptr; }));
}

TEST_F(ChatRecords, TheBroadcastsRowOpensTheBroadcastList) {
  db->saveBroadcast(nlohmann::json::array(
      {{{"sender_id", "1013"}, {"recver_id", "1001"}, {"msg_id", "9001"}, {"sendtime", "1767225000"},
        {"msglen", "10"}, {"asz_titile", "元旦放假通知"}, {"asz_message", "1月1日至3日放假。"}, {"broadcast_type", 0}}}));
  settle();
  auto s = open();
  int row = -1;
  for (size_t i = 0; i < s->itemArray().size(); ++i) {
    // The row of type 5 stands for the broadcasts of kind 0. The row stays -1 if there is none,
    // which the ASSERT below catches.
    if (s->itemArray()[i]->conv_type.get() == 5) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0) << "the demo organisation brings broadcasts";
  ASSERT_TRUE(tapRow(*s->chatRecordTable(), IndexPath{0, row}));
  auto* list = dynamic_cast<broadcastListViewController*>(topScreen());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->broadcastType(), 0);
  EXPECT_FALSE(list->itemArray().empty());
  // Leaves the list again, so the records screen is on top when the test ends.
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(ChatRecords, DeletingOnAnEarlierPageKeepsItsRowsInView) {
  // Pages shown before the delete, by how many steps back from the newest.
  struct Case {
    int stored;
    int stepsBack;
    const char* labelAfter;
  };
  // With 41 chats, two steps back show only the 41st; deleting it leaves that page empty, so the
  // screen falls to "1/2". With 61, two steps back from "4/4" show "2/4"; 60 remain, which make
  // three pages, and the same rows are now "1/3".
  for (const Case c : {Case{41, 2, "1/2"}, Case{61, 2, "1/3"}}) {
    SCOPED_TRACE(c.stored);
    fillTo(c.stored);
    auto s = open();
    for (int i = 0; i < c.stepsBack; ++i) ASSERT_TRUE(tap(*s->pagingButton(chatRecordViewController::kPreTag)));
    // The oldest chat on that page: the old groups are all ordinary groups.
    const auto page = s->itemArray();
    ASSERT_FALSE(page.empty());
    const int row = static_cast<int>(page.size()) - 1;
    const std::string gone = page.back()->conv_id.get();
    // True only if the id starts with "old-". A broadcasts row or a system group would stay after
    // the delete and spoil the counts.
    ASSERT_EQ(gone.rfind("old-", 0), 0u);
    deleteRow(*s, row);
    EXPECT_EQ(db->getAllConvCount(), c.stored - 1);
    EXPECT_EQ(s->pageLabel()->text, c.labelAfter);
    // The page is full again: in the case of 61, the oldest chat moves up into the place of the
    // deleted one.
    ASSERT_EQ(s->itemArray().size(), 20u);
    for (const auto& conv : s->itemArray()) EXPECT_NE(conv->conv_id.get(), gone);
    if (c.stored == 61) {
      // The rest of the page shown before: rows 41 to 60 from the newest.
      EXPECT_EQ(s->itemArray().front()->conv_id.get(), page.front()->conv_id.get());
    }
    EXPECT_EQ(buttons(*s), "0011");
    // The next case starts from the demo organisation again.
    for (int i = 0; i < c.stored; ++i) db->deleteConvAndConvRecordsBy((i < 10 ? "old-0" : "old-") + std::to_string(i));
  }
}

TEST_F(ChatRecords, DeletingTheBroadcastsRowEmptiesOnlyItsOwnKind) {
  // Both kinds are stored before either is deleted, so that emptying the first has something of
  // the other kind to spare.
  for (int kind : {0, 2}) {
    SCOPED_TRACE(kind);
    db->saveBroadcast(nlohmann::json::array(
        {{{"sender_id", "1013"}, {"recver_id", "1001"}, {"msg_id", std::to_string(9100 + kind)},
          {"sendtime", "1767225000"}, {"msglen", "4"}, {"asz_titile", "通知"}, {"asz_message", "正文"},
          {"broadcast_type", kind}}}));
  }
  settle();
  for (int kind : {0, 2}) {
    SCOPED_TRACE(kind);
    auto s = open();
    // Broadcasts of kind 0 are shown by the row of type 5, and kind 2, the IM notices, by the row
    // of type 6.
    const int type = kind == 0 ? 5 : 6;
    int row = -1;
    for (size_t i = 0; i < s->itemArray().size(); ++i) {
      if (s->itemArray()[i]->conv_type.get() == type) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    const int count = db->getAllConvCount();
    deleteRow(*s, row);
    EXPECT_TRUE(db->getBroadcastList(kind).empty());
    EXPECT_EQ(db->getAllNoReadBroadcastNum(kind), 0);
    // Checked in the first round only; the second round empties kind 2 itself.
    if (kind == 0) {
      EXPECT_FALSE(db->getBroadcastList(2).empty()) << "the IM notices stay";
    }
    EXPECT_EQ(db->getAllConvCount(), count) << "the row itself stays";
  }
}

TEST_F(ChatRecords, DeletingASystemGroupEmptiesItsMessagesAndKeepsTheRow) {
  // The late create time puts the group among the newest chats, on the page the screen opens with.
  db->addConversation(nlohmann::json::array({{{"conv_id", "sys-1"}, {"conv_type", 1}, {"conv_title", "全员群"},
                                              {"create_emp_id", 1001}, {"create_time", "1900000000"},
                                              {"last_msg_id", 0}, {"group_type", 1}}}));
  // The group type is what sets this group apart: an ordinary group would vanish from the list
  // when deleted.
  db->updateGroupTypeOfConvAndGroupType("sys-1", 1);
  ASSERT_TRUE(db->addConvRecord(nlohmann::json::array(
      {{{"conv_id", "sys-1"}, {"emp_id", "1002"}, {"msg_type", "0"}, {"msg_body", "大家好"},
        {"msg_time", "1900000001"}, {"read_flag", "0"}, {"msg_flag", "1"}, {"send_flag", "1"}}})));
  // One message must be there first, or the zero after the delete would prove nothing.
  ASSERT_EQ(db->getConvRecordCountBy("sys-1"), 1);
  auto s = open();
  int row = -1;
  for (size_t i = 0; i < s->itemArray().size(); ++i) {
    if (s->itemArray()[i]->conv_id.get() == "sys-1") row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  const int count = db->getAllConvCount();
  deleteRow(*s, row);
  EXPECT_EQ(db->getConvRecordCountBy("sys-1"), 0);
  // The count is unchanged because the conversation outlives its messages.
  EXPECT_EQ(db->getAllConvCount(), count);
}

TEST_F(ChatRecords, OnlyChatsBroadcastsAndNoticesOpen) {
  auto s = open();
  const size_t depth = navigation().viewControllers().size();
  // These are types other than single chat (0), group (1), broadcasts (5) and notices (6).
  for (int type : {2, 3, 4, 8, 9}) {
    SCOPED_TRACE(type);
    auto conv = std::make_shared<Conversation>();
    conv->conv_id = "t-" + std::to_string(type);
    conv->conv_type = type;
    conv->conv_title = "无法打开";
    // Called directly and not through a tap, so no rows of these types have to be stored. An
    // unchanged depth of the navigation stack means that no screen was pushed.
    s->openConversation(conv);
    settle();
    EXPECT_EQ(navigation().viewControllers().size(), depth);
  }
}

// A group opens with its own last message id, whatever the chat screen
// held before: -1 tells a group that only this device has, 0 one the
// server knows.
TEST_F(ChatRecords, AGroupOpensWithItsOwnLastMessageId) {
  auto s = open();
  // The value -1 comes once after 7 and once after 0, so a number left over from the chat opened
  // before would show up in either place.
  for (int32_t last : {7, -1, 0, -1}) {
    SCOPED_TRACE(last);
    auto conv = std::make_shared<Conversation>();
    conv->conv_id = "g-" + std::to_string(last);
    conv->conv_type = 1;
    conv->conv_title = "群";
    conv->last_msg_id = last;
    s->openConversation(conv);
    settle();
    // asChat() gives null if the top screen is no chat, so this also proves that the group opened.
    auto* talk = conv::asChat(topScreen());
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->last_msg_id(), last);
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ChatRecords, SearchingHoldsTheIndicatorStillAndOffersCancel) {
  auto s = open();
  SearchBar& bar = s->searchDisplay()->searchBar();
  // Typing is enough to start the search mode; the search itself is not run here.
  bar.type("群");
  EXPECT_TRUE(KRVLoadingView::currentIndicator().ignoreKeyboardEvent);
  EXPECT_TRUE(bar.showsCancelButton());
  ASSERT_TRUE(bar.cancelButton());
  EXPECT_EQ(bar.cancelButton()->currentTitle(), util::ui::localized("cancel"));
  s->searchDisplay()->setActive(false);
  settle();
  // The indicator is shared beyond this screen, so the flag must be taken back when the search
  // ends.
  EXPECT_FALSE(KRVLoadingView::currentIndicator().ignoreKeyboardEvent);
  EXPECT_FALSE(bar.showsCancelButton()) << "the cancel button goes with the search";
}

TEST_F(ChatRecords, ComingBackFromAnUnreadChatRedrawsItsRow) {
  auto s = open();
  int row = -1;
  for (size_t i = 0; i < s->itemArray().size(); ++i) {
    const auto& c = s->itemArray()[i];
    // Takes the first unread single chat, as the test on row < 0 keeps later ones from replacing
    // it.
    if (row < 0 && c->conv_type.get() == 0 && c->unread.get() > 0) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0) << "the demo organisation brings unread single chats";
  // The row may lie below the visible part of the list, so it is brought into view before the tap.
  s->chatRecordTable()->scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::Top, false);
  settle();
  const std::string id = s->itemArray()[static_cast<size_t>(row)]->conv_id.get();
  ASSERT_TRUE(tapRow(*s->chatRecordTable(), IndexPath{0, row}));
  ASSERT_TRUE(conv::asChat(topScreen()));
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_EQ(topScreen(), s.get());
  ASSERT_LT(row, static_cast<int>(s->itemArray().size()));
  // The same chat must still be at this index, or the zero below could belong to another one.
  EXPECT_EQ(s->itemArray()[static_cast<size_t>(row)]->conv_id.get(), id);
  EXPECT_EQ(s->itemArray()[static_cast<size_t>(row)]->unread.get(), 0);
}

TEST_F(ChatRecords, AChatOpenedFromTheResultsLiesOverTheSearchUntilItCloses) {
  auto s = open();
  SearchBar& bar = s->searchDisplay()->searchBar();
  bar.type("研发");
  bar.pressSearch();
  s->waitForSearch();
  settle();
  TableView& results = s->searchDisplay()->searchResultsTableView();
  ASSERT_EQ(results.numberOfRowsInSection(0), 1);
  const std::string id = s->searchResults()[0]->conv_id.get();
  // The chat must start unread, or the zeros checked after coming back would show nothing.
  ASSERT_GT(s->searchResults()[0]->unread.get(), 0) << "the demo group has unread messages";
  ASSERT_TRUE(tapRow(results, IndexPath{0, 0}));
  auto* chat = conv::asChat(topScreen());
  ASSERT_TRUE(chat);
  EXPECT_FALSE(results.isVisibleInTree()) << "the results would hide the chat";
  EXPECT_TRUE(chat->page()->view()->isVisibleInTree());
  navigation().popViewControllerAnimated(false);
  settle();
  // Back on the records, the search shows again with its text and results.
  EXPECT_TRUE(results.isVisibleInTree());
  EXPECT_EQ(bar.text(), "研发");
  // The results are searched again on coming back, so they are read only after that search has
  // ended.
  s->waitForSearch();
  settle();
  ASSERT_EQ(results.numberOfRowsInSection(0), 1);
  // The result and the page both show that the chat has been read.
  EXPECT_EQ(s->searchResults()[0]->unread.get(), 0);
  for (const auto& c : s->itemArray()) {
    // The chat need not be on the page shown; where it is, its row must agree with the result.
    if (c->conv_id.get() == id) {
      EXPECT_EQ(c->unread.get(), 0);
    }
  }
  s->searchDisplay()->setActive(false);
  settle();
}

TEST_F(ChatRecords, TheListIsTallOnlyInTheFourInchScreensMode) {
  struct Case {
    Size screen;
    double listHeight;
  };
  // The tall screen has 568 - 480 = 88 points more than the short one, and the list gains just
  // that: 324 + 88 = 412. The last two sizes show that neither a greater height nor the same
  // numbers swapped are enough.
  const Case cases[] = {
      {Size{320, 568}, 412},  // 640 x 1136 pixels
      {Size{320, 480}, 324},
      {Size{375, 667}, 324},  // taller, but not that mode
      {Size{568, 320}, 324},  // the same pixels turned do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    // Must come before the controller builds its view, which is laid out for the size in force at
    // that moment. The size lasts until the end of this round.
    ScopedScreenSize screen(c.screen);
    auto s = std::make_shared<chatRecordViewController>();
    // Asking for the view builds it together with the table, so the screen need not be shown.
    s->view();
    ASSERT_TRUE(s->chatRecordTable());
    EXPECT_EQ(s->chatRecordTable()->frame().height(), c.listHeight);
    // The top edge is the same in each mode; only the height changes.
    EXPECT_EQ(s->chatRecordTable()->frame().minY(), 44);
  }
}

}  // namespace
