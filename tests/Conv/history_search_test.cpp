// The history search and the history screen against the test IM server:
// the results are exactly the search store's rows for each kind of query,
// only the latest search shows, and a hit opens the history on the hit,
// from where paging in both directions walks the stored order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Conv/history/chat_history_search_view.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/atomic_file.h"
#include "Conv/talk_session_util2.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "platform/ui/text_field.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/query_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "support/demo_groups.h"
#include "support/history_fixture.h"
#include "support/test_support.h"
#include "platform/user_defaults.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace {

using namespace platform::ui;

constexpr const char* kSearchGroup = testsupport::kDemoDevGroup;

class HistorySearch : public testsupport::HistoryScreenFixture {
 protected:
  HistorySearch() : HistoryScreenFixture(7000000, false) {}

  // Stores a record of the group from a member, a minute after the last.
  int32_t store(const std::string& body, int32_t sender = 1002, int msgType = 0,
                const std::string& convId = kSearchGroup) {
    nlohmann::json row = recordRow(body, convId, sender, msgType);
    row["msg_flag"] = "1";  // received, whoever the sender
    row["file_name"] = msgType == 4 ? "plan.pdf" : "";
    row["file_size"] = "0";
    return storeRow(row);
  }

  std::shared_ptr<ChatHistorySearchView> open() {
    auto screen = std::make_shared<ChatHistorySearchView>();
    screen->convId = kSearchGroup;
    screen->convName = "研发讨论组";
    screen->talkType = 1;
    navigation().pushViewController(screen, false);
    settle();
    return screen;
  }

  void search(ChatHistorySearchView& screen, const std::string& text) {
    screen.searchBar().setText("");
    screen.searchBar().type(text);
    screen.searchBar().pressSearch();
    settle();
    ASSERT_TRUE(pumpUntil([&] { return !screen.isSearching(); }));
    settle();
  }

  // Every stored record of the group, in the store's order.
  std::vector<int32_t> storedOrder() {
    auto db = OrvixDAO::getDatabase();
    std::vector<int32_t> ids;
    for (const auto& r :
         db->getConvRecordByAndLimitAndOffset(kSearchGroup, db->getConvRecordCountBy(kSearchGroup), 0)) {
      ids.push_back(r->msgId.get());
    }
    return ids;
  }
  // What a row shows of a hit, presence aside (it changes as presence
  // reports come in).
  static std::vector<std::string> shownOf(const nlohmann::json& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
      out.push_back(r.value("last_msg_id", nlohmann::json()).dump() + "|" + r.value("msg_body", "") + "|" +
                    r.value("emp_name", "") + "|" + r.value("msg_time", "") + "|" +
                    r.value("msg_type", nlohmann::json()).dump());
    }
    return out;
  }
};

TEST_F(HistorySearch, TheRowsAreTheStoresOwnSearchForEveryKindOfQuery) {
  store("评审会议改到周五");
  store("Review the build before release");
  store("完成率 50% 了");
  store("file_name with an underscore");
  store("a path c:\\tmp\\x");
  store("no match here", 1006);
  store("plan", 1006, 4);  // a file: found by its sender's name only
  struct Case {
    const char* what;
    std::string typed;
    bool tip;  // too short: the tip, no query
  };
  const std::vector<Case> cases = {
      {"one Chinese character", "评", true},
      {"one letter with spaces around it", "  R ", true},
      {"Chinese", "评审", false},
      {"ASCII in another letter case", "REVIEW", false},
      {"a percent sign", "0%", false},
      {"an underscore", "e_n", false},
      {"a backslash", "\\tmp", false},
      {"a member's name", "陈杰", false},
      {"a member's code", "chenjie", false},
      {"no hits", "没有这句话", false},
  };
  auto screen = open();
  auto query = QueryDAO::getDatabase();
  for (const auto& c : cases) {
    search(*screen, c.typed);
    TableView& results = screen->searchDisplay().searchResultsTableView();
    if (c.tip) {
      auto* tip = dynamic_cast<AlertView*>(ModalPanel::frontPanel().get());
      ASSERT_NE(tip, nullptr) << c.what;
      tip->tapButtonAtIndex(0);
      settle();
      continue;
    }
    ASSERT_EQ(ModalPanel::frontPanel(), nullptr) << c.what;
    const nlohmann::json expected =
        query->searchConvRecordsInConvWithSearchStrWithConvType(kSearchGroup, screen->searchStr(), 1);
    EXPECT_EQ(shownOf(screen->searchResults()), shownOf(expected)) << c.what;
    if (std::string(c.what) != "no hits") {
      EXPECT_FALSE(expected.empty()) << c.what;
    }
    ASSERT_EQ(results.numberOfRowsInSection(0), static_cast<int>(expected.size())) << c.what;
    if (expected.empty()) {
      EXPECT_EQ(screen->searchDisplay().searchResultsTitle(), StringUtil::getLocalizableString("no_search_result"))
          << c.what;
    } else {
      EXPECT_NE(screen->searchResults()[0].value("msg_body", ""), "") << c.what;
    }
  }
  // Two searches in a row: only the second one's rows show.
  screen->searchBar().setText("");
  screen->searchBar().type("评审");
  screen->searchChatHistory();
  screen->searchBar().setText("");
  screen->searchBar().type("release");
  screen->searchChatHistory();
  ASSERT_TRUE(pumpUntil([&] { return !screen->isSearching(); }));
  settle();
  EXPECT_EQ(shownOf(screen->searchResults()),
            shownOf(query->searchConvRecordsInConvWithSearchStrWithConvType(kSearchGroup, "release", 1)));
}

TEST_F(HistorySearch, AGroupTitleIsCutToItsWidthWithTheMemberCount) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"六个汉字名字", "六个汉字...(12)"},  // width 12
      {"abcdefgh", "abcdefgh(12)"},        // width 8: whole
      {"abcdefghi", "abcdefgh...(12)"},    // width 9
      {"研发a", "研发a(12)"},
      {"研a发b讨c", "研a发b讨...(12)"},
      {"", "(12)"},
      // A character of two units is never cut in half.
      {"abcdefg\U0001F600xyz", "abcdefg...(12)"},
      {"abcdef\U0001F600xyz", "abcdef\U0001F600...(12)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChatHistorySearchView::groupTitle(c.name, 12), c.shown) << c.name;
  auto screen = open();
  auto* label = screen->navigationItem().titleView && !screen->navigationItem().titleView->subviews().empty()
                    ? dynamic_cast<Label*>(screen->navigationItem().titleView->subviews().front().get())
                    : nullptr;
  ASSERT_NE(label, nullptr);
  const int members = OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(kSearchGroup);
  EXPECT_EQ(label->text, "研发讨论...(" + std::to_string(members) + ")");
}

TEST_F(HistorySearch, TheListBehindTheSearchTakesNoTouchUntilResultsShowAndTheChosenBackgroundShows) {
  store("评审会议改到周五");
  // The conversation's own background picture.
  const std::filesystem::path folder = StringUtil::newChatBackgroudPath();
  std::filesystem::create_directories(folder);
  const std::filesystem::path own = folder / (std::string(kSearchGroup) + ".jpg");
  {
    auto image = Image::filled(Color::rgb255(255, 0, 0), Size{4, 4});
    ASSERT_TRUE(image);
    std::ofstream out(own, std::ios::binary);
    const std::string bytes = image->jpegData(0.9).value_or("");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  {
    auto screen = open();
    ASSERT_TRUE(screen->searchDisplay().isActive());
    // With no results list the cover lies over the list.
    TableView& list = *screen->chatHistoryTable();
    const Point middle = list.convertPointToView(Point{list.bounds().width() / 2, list.bounds().height() / 2}, nullptr);
    View* hit = window().hitTest(middle);
    ASSERT_NE(hit, nullptr);
    EXPECT_FALSE(hit == &list || hit->isDescendantOfView(&list));
    ASSERT_NE(screen->hideView(), nullptr);
    EXPECT_NE(screen->hideView()->superview(), nullptr);
    search(*screen, "评审");
    EXPECT_EQ(screen->hideView()->superview(), nullptr);
    // No background chosen yet: the picture stays empty.
    EXPECT_EQ(screen->backgroundView()->image, nullptr);
    screen->searchDisplay().setActive(false);
    navigation().popViewControllerAnimated(false);
    settle();
  }
  UserDefaults::getUserDefaults().setBool("is_chat_backgroud_change", true);
  auto screen = open();
  EXPECT_NE(screen->backgroundView()->image, nullptr);
  UserDefaults::getUserDefaults().removeObjectForKey("is_chat_backgroud_change");
  std::filesystem::remove(own);
}

TEST_F(HistorySearch, AHitOpensTheHistoryOnTheHitAndPagingBothWaysWalksTheStoredOrder) {
  int32_t hit = 0;
  for (int i = 1; i <= 90; ++i) {
    const int32_t id = store(i == 40 ? "the needle record" : "record " + std::to_string(i));
    if (i == 40) hit = id;
  }
  auto screen = open();
  search(*screen, "needle");
  ASSERT_EQ(screen->searchResults().size(), 1u);
  ASSERT_TRUE(tapRow(screen->searchDisplay().searchResultsTableView(), {0, 0}));
  settle();
  ASSERT_EQ(topScreen(), history.get());
  // The group's title as the search screen shows it: cut, with the count.
  auto* title = history->navigationItem().titleView && !history->navigationItem().titleView->subviews().empty()
                    ? dynamic_cast<Label*>(history->navigationItem().titleView->subviews().front().get())
                    : nullptr;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, ChatHistorySearchView::groupTitle(
                             "研发讨论组", OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(kSearchGroup)));
  EXPECT_EQ(title->backgroundColor, Color::rgb255(40, 83, 142));
  ASSERT_GE(history->hitIndex(), 0);
  EXPECT_EQ(history->hitIndex(), 10);
  EXPECT_EQ(history->convRecordArray()[static_cast<size_t>(history->hitIndex())]->msgId.get(), hit);
  // The first 20 of the window show, the hit 11th among them.
  EXPECT_EQ(history->convRecordArray().size(), 20u);
  // Nothing of the search is left over the history: its rows take taps.
  EXPECT_TRUE(tapRow(*history->chatTableView(), {0, history->hitIndex() + 1}));
  settle();
  // The hit's row is at the top of the list.
  TableView& table = *history->chatTableView();
  const auto visible = table.indexPathsForVisibleRows();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.front().row, history->hitIndex() + 1);

  const std::vector<int32_t> all = storedOrder();
  // Up: pages of 10 older records until the oldest is in.
  for (int pulls = 0; pulls < 50 && history->offset() != 0; ++pulls) {
    table.setContentOffset(Point{0, -60});
    advance(std::chrono::milliseconds(600));
    settle();
  }
  EXPECT_EQ(history->offset(), 0);
  // Down: twenty more at each pull past the bottom, until nothing waits.
  for (int pulls = 0; pulls < 50; ++pulls) {
    const size_t before = history->convRecordArray().size();
    table.setContentOffset(Point{0, table.contentSize().height + 10});
    settle();
    if (history->convRecordArray().size() == before) break;
    EXPECT_LE(history->convRecordArray().size() - before, 20u);
  }
  EXPECT_TRUE(history->unloadQueryResultArray().empty());
  EXPECT_EQ(idsOf(history->convRecordArray()), all);
  // A record shows its time only when it is more than three minutes after
  // the last record above it that shows one: here every third.
  int shown = 0;
  for (const auto& r : history->convRecordArray()) shown += r->isTimeDisplay.get() ? 1 : 0;
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, static_cast<int>(all.size()));
}

TEST_F(HistorySearch, AHitNearTheStartHasNoOlderPageAndAGoneHitOpensOnTheNextRecord) {
  struct Case {
    const char* what;
    int position;  // of the hit among 30 stored records, from 1
    bool deleteHit;
    size_t lead;   // records shown before the hit
  };
  const std::vector<Case> cases = {
      {"3 older records", 4, false, 3},
      {"exactly 10 older records", 11, false, 10},
      {"a hit deleted since the search", 20, true, 10},
      {"the newest record", 30, false, 10},
  };
  // A group of this device alone, so that the positions are only these.
  const std::string convId = "g-local-history";
  OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
      {{{"conv_id", convId}, {"conv_type", "1"}, {"conv_title", "本地组"}, {"recv_flag", "0"},
        {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}, {"last_msg_id", "-1"}}}));
  std::vector<int32_t> ids;
  for (int i = 1; i <= 30; ++i) ids.push_back(store("case record " + std::to_string(i), 1002, 0, convId));
  for (const auto& c : cases) {
    const int32_t hit = ids[static_cast<size_t>(c.position - 1)];
    if (c.deleteHit) OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(hit));
    openAt(hit, convId, 1, "本地组");
    if (HasFatalFailure()) return;
    const auto& shown = history->convRecordArray();
    const int32_t first = c.deleteHit ? ids[static_cast<size_t>(c.position)] : hit;
    ASSERT_GE(shown.size(), c.lead + 1) << c.what;
    EXPECT_EQ(shown[c.lead]->msgId.get(), first) << c.what;
    EXPECT_EQ(history->hitIndex(), c.deleteHit ? -1 : static_cast<int>(c.lead)) << c.what;
    // The first 20 of what was read show, older records included; the
    // rest wait for the scroll past the bottom.
    const size_t read = c.lead + static_cast<size_t>(30 - c.position + 1) - (c.deleteHit ? 1 : 0);
    EXPECT_EQ(shown.size(), std::min<size_t>(20, read)) << c.what;
    EXPECT_EQ(shown.size() + history->unloadQueryResultArray().size(), read) << c.what;
    // 10 or fewer older records: the whole older part is in, no pull reads.
    const int older = c.position - 1;
    EXPECT_EQ(history->offset() != 0, older > 10) << c.what;
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

}  // namespace

namespace {

// A received clip on the device that was never played shows its dot in the
// record list, as in the chat; a heard one does not.
TEST_F(HistorySearch, AClipNotYetHeardShowsItsDot) {
  std::vector<int32_t> ids;
  for (const char* heard : {"1", "0"}) {
    nlohmann::json row = recordRow(std::string("clip-") + heard, kSearchGroup, 1002, 2);
    row["msg_flag"] = "1";
    row["file_name"] = std::string("clip-") + heard + ".amr";
    row["file_size"] = "2";
    row["is_set_redstate"] = heard;
    ids.push_back(storeRow(row));
    auto stored = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(ids.back()));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(platform::writeFileAtomically(conv::talkSessionUtil::getAudioPath(*stored), "#!AMR\n"));
  }
  auto screen = open();
  for (size_t k = 0; k < ids.size(); ++k) {
    SCOPED_TRACE(k);
    int index = -1;
    for (size_t i = 0; i < screen->convRecordArray().size(); ++i) {
      if (screen->convRecordArray()[i]->msgId.get() == ids[k]) index = static_cast<int>(i);
    }
    ASSERT_GE(index, 0);
    TableView& t = *screen->chatHistoryTable();
    t.scrollToRowAtIndexPath(IndexPath{0, index + 1}, TableViewScrollPosition::Middle, false);
    settle();
    auto cell = t.cellForRowAtIndexPath(IndexPath{0, index + 1});
    ASSERT_TRUE(cell);
    View* dot = cell->contentView().viewWithTag(conv::tags::kNewDot);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->hidden, k == 1) << (k == 0 ? "no dot on a clip not yet heard" : "a dot on a heard clip");
  }
}

TEST_F(HistorySearch, AMissingLongMessageShowsDownloadingOnlyWhileItsFetchRuns) {
  UserDefaults::setMaxSendFileSize(30);  // the resumable mode
  auto& files = servers().files().messageFiles();
  const std::string text(20000, 'm');
  const std::string key = files.putFile(text, "long.txt");
  const int32_t id = store(key, 1002, 7);
  files.pauseNextDownloadAfter(1000, key);
  auto screen = open();
  auto shown = [&]() -> std::shared_ptr<ConvRecord> {
    for (const auto& r : screen->convRecordArray()) {
      if (r->msgId.get() == id) return r;
    }
    return nullptr;
  };
  ASSERT_TRUE(shown());
  // The row fetches the text itself: the record shows downloading because
  // a download of it runs.
  ASSERT_TRUE(pumpUntil([&] { return shown()->isDownLoading.get(); }));
  EXPECT_TRUE(screen->fetchesMissingFile(id));
  EXPECT_TRUE(conv::talkSessionUtil2::getTalkSessionUtil().isRecordInDownloadList(*shown()));
  files.releaseHeldDownload();
  ASSERT_TRUE(pumpUntil([&] { return shown()->isLongMsgExist.get(); }));
  EXPECT_FALSE(shown()->isDownLoading.get());
  EXPECT_EQ(testsupport::readFile(conv::talkSessionUtil::getLongMsgPath(*shown())), text);
}

// The record list shows a transfer's views as the history does: an own
// picture's label while it goes up, a picture's bar while it comes down
// next to its thumbnail, a file's bar while it goes up or comes down.
TEST_F(HistorySearch, TheRecordListShowsTheTransferViewsOfItsRecords) {
  struct Case {
    const char* name;
    int type;
    bool own;
    int sendFlag;
    const char* onDevice;  // "big", "small", "file" or ""
    bool downloading;
    int tag;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"own picture going up", 1, true, 2, "big", false, conv::tags::kPicLabel, true},
      {"own picture sent", 1, true, 1, "big", false, conv::tags::kPicLabel, false},
      {"picture coming down", 1, false, 1, "small", true, conv::tags::kPicProgress, true},
      {"picture with its thumbnail only", 1, false, 1, "small", false, conv::tags::kPicProgress, false},
      {"own file going up", 4, true, 2, "file", false, conv::tags::kFileProgress, true},
      {"own file sent", 4, true, 1, "file", false, conv::tags::kFileProgress, false},
      {"file coming down", 4, false, 1, "", true, conv::tags::kFileProgress, true},
      {"file not fetched", 4, false, 1, "", false, conv::tags::kFileProgress, false},
  };
  std::vector<int32_t> ids;
  for (const auto& c : cases) {
    const std::string key = std::string("transfer-view-") + std::to_string(ids.size());
    nlohmann::json row = recordRow(key, kSearchGroup, c.own ? static_cast<int32_t>(userId()) : 1002, c.type);
    row["msg_flag"] = c.own ? "0" : "1";
    row["send_flag"] = std::to_string(c.sendFlag);
    row["file_name"] = c.type == 1 ? key + ".png" : "plan.pdf";
    row["file_size"] = "10";
    ids.push_back(storeRow(row));
    auto stored = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(ids.back()));
    ASSERT_TRUE(stored);
    const std::string on = c.onDevice;
    const std::string path = on == "big"     ? conv::talkSessionUtil::getBigPicPath(*stored)
                             : on == "small" ? conv::talkSessionUtil::getSmallPicPath(*stored)
                             : on == "file"  ? conv::talkSessionUtil::getFilePath(*stored)
                                             : std::string();
    if (path.empty()) continue;
    const std::string bytes =
        c.type == 1 ? *Image::filled(Color::rgb255(20, 80, 160), Size{40, 30}, 1)->pngData() : std::string("file");
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
  }
  auto screen = open();
  TableView& t = *screen->chatHistoryTable();
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    int index = -1;
    for (size_t i = 0; i < screen->convRecordArray().size(); ++i) {
      if (screen->convRecordArray()[i]->msgId.get() == ids[k]) index = static_cast<int>(i);
    }
    ASSERT_GE(index, 0);
    // A download another screen runs shows in this list's record.
    screen->convRecordArray()[static_cast<size_t>(index)]->isDownLoading = c.downloading;
    t.reloadData();
    t.scrollToRowAtIndexPath(IndexPath{0, index + 1}, TableViewScrollPosition::Middle, false);
    settle();
    auto cell = t.cellForRowAtIndexPath(IndexPath{0, index + 1});
    ASSERT_TRUE(cell);
    View* view = cell->contentView().viewWithTag(c.tag);
    ASSERT_TRUE(view);
    const bool visible = c.tag == conv::tags::kPicLabel ? !view->hidden : view->alpha > 0;
    EXPECT_EQ(visible, c.shown);
    screen->convRecordArray()[static_cast<size_t>(index)]->isDownLoading = false;
  }
}

}  // namespace
