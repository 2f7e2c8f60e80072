// The chat's file message picker driven as a person would: pages of ten,
// choosing (also among search results), the bottom bar, expired rows, the
// search's two-character rule, and the hand-over to the chat with the
// indicator until "UploadFilesFinished".
#include <filesystem>
#include <fstream>
#include <set>

#include "Conv/chat_file_transfers.h"
#include "Conv/render/talk_session_util.h"
#include "FileAssistant/choose_file_list_cell.h"
#include "FileAssistant/file_records_list.h"
#include "FileAssistant/file_list_view_controller.h"
#include "FileAssistant/look_file_view_controller.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "imserver/server_pair.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"
#include "session/session_manager_hooks.h"
#include "store/conv/orvix_dao.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/gb18030.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// Records each hand-over as its own list of names, so a test can check how many times the picker
// called back, which files it gave and in what order.
struct Receiver : FileListViewControllerDelegate {
  std::vector<std::vector<std::string>> handed;  // file names per hand-over
  void fileListViewControllerClickOnBackBtnWithSelectFiles(
      FileListViewController&, const std::vector<std::shared_ptr<ConvRecord>>& files) override {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f->file_name.get());
    handed.push_back(names);
  }
};

// On mobile data, as the session reports it.
struct MobileData : session::SessionManagerHooks {
  bool needAutoConnect() override { return false; }
  // With this value the picker asks before it sends or downloads. Tests install the hooks after
  // opening the picker and before the tap that should raise the question.
  int netType() const override { return 1; }
};

// Common ground for the picker tests: fills the message store, opens the picker on a navigation
// stack and finds controls by row and tag. A test stores its files first and then calls open(),
// because the first page is read from what the store holds at that time.
class FileListScreenTest : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    // Connects the picker's transfers to the chat's own transfer code. TearDown puts back nullptr,
    // so the factory does not carry over into other tests.
    fileassistant::setTransferServiceFactory(&ChatFileTransfers::forFileScreen);
    // The files of the demo data must be in before a test goes on: storeFiles tops up from the
    // current count, and files arriving after that would push the total past the one asked for.
    ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  }
  void TearDown() override {
    // Drops the test's reference to the picker before the base fixture takes down what the screen
    // was running on.
    picker_.reset();
    fileassistant::setTransferServiceFactory(nullptr);
    ImScreenFixture::TearDown();
  }
  // Picks somebody other than the signed-in user, so the stored files count as received from a
  // peer.
  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }
  // Files of one conversation up to `total` file messages in the store, the
  // newest named n0.bin; the given ones expired.
  void storeFiles(int total, std::set<int> expired = {}) {
    auto db = OrvixDAO::getDatabase();
    db->addConversation(nlohmann::json::array({{{"conv_id", std::to_string(peerId())}, {"conv_type", "0"},
                                                {"conv_title", "peer"}, {"recv_flag", "0"},
                                                {"create_emp_id", std::to_string(userId())},
                                                {"create_time", "1700000000"}}}));
    // The total includes files already in the store. With 2 there and a total of 12, ten are
    // added, n0 to n9. When the store already holds the total or more, n is zero or negative and
    // the loop adds nothing.
    const int n = total - db->getFileConvRecordsCount();
    for (int i = 0; i < n; ++i) {
      // Time falls as i grows, so n0.bin is the newest and n3.bin lands in row 3. Sizes rise by
      // 1000: n0 has 1000 bytes, n1 has 2000. A send_flag of 5 marks an expired file, and the body
      // holds the file's key.
      db->addConvRecord(nlohmann::json::array(
          {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "4"},
            {"msg_body", "key" + std::to_string(i)}, {"msg_time", std::to_string(1900000000 - i)},
            {"read_flag", "0"}, {"msg_flag", "1"}, {"send_flag", expired.count(i) ? "5" : "1"},
            {"file_name", "n" + std::to_string(i) + ".bin"}, {"file_size", std::to_string(1000 * (i + 1))}}}));
    }
  }
  void open() {
    picker_ = std::make_shared<FileListViewController>();
    // The picker gets the address of a fixture member, so receiver_ has to outlive it.
    picker_->locaLFilesDelegate = &receiver_;
    // An empty screen lies under the picker, so there is something to return to when the picker
    // closes or a test pops it.
    showRoot(std::make_shared<ViewController>());
    navigation().pushViewController(picker_, false);
    settle();
  }
  // A received file of the service, newer than every other file.
  int32_t storeServiceFile(const std::string& key, const std::string& name, size_t size, int newer) {
    // A total of 0 adds no files, since the count to add comes out negative; the call is there for
    // the conversation the message belongs to.
    storeFiles(0);
    auto db = OrvixDAO::getDatabase();
    // The time base lies above the 1900000000 that storeFiles counts down from, so these files
    // come before all of those. Among themselves, the larger `newer` comes first.
    db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "4"},
          {"msg_body", key}, {"msg_time", std::to_string(1950000000 + newer)}, {"read_flag", "0"},
          {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", name}, {"file_size", std::to_string(size)}}}));
    // Reads the id back as the newest file record. This finds the row just added only if `newer`
    // is larger than in earlier calls, which is why callers count it up.
    return db->getFileConvRecordsWithLimitAndOffset(1, 0).at(0)->msgId.get();
  }
  // Keeps three outcomes apart: "(no row)" when the cell or its icon view can't be found, an empty
  // string when the icon is hidden or has no image, otherwise the image's name. A missing row
  // therefore can't pass for a hidden icon.
  std::string stateIconOf(int row) {
    auto cell = table().cellForRowAtIndexPath(IndexPath{0, row});
    auto* icon = cell ? dynamic_cast<ImageView*>(cell->contentView().viewWithTag(
                            fileassistant::ChooseFileListCell::kStateIconTag))
                      : nullptr;
    if (!icon) return "(no row)";
    return icon->hidden || !icon->image ? "" : icon->image->name;
  }
  imserver::MessageFiles& files() { return servers().files().messageFiles(); }
  TableView& table() { return *picker_->table(); }
  // Takes the table as an argument because the full list and the search results are separate
  // tables with the same cells. Gives null when the row has no cell or the tagged view is not a
  // button.
  Button* rowButton(TableView& t, int row, int tag) {
    auto cell = t.cellForRowAtIndexPath(IndexPath{0, row});
    return cell ? dynamic_cast<Button*>(cell->contentView().viewWithTag(tag)) : nullptr;
  }
  void search(const std::string& text) {
    auto& s = *picker_->searchDisplay();
    ASSERT_TRUE(tap(s.searchBar().textField()));
    // Text from an earlier search would otherwise stay in front: "n" followed by "n3.b" would
    // search for "nn3.b".
    s.searchBar().textField().clearText();
    ASSERT_TRUE(type(text));
    ASSERT_TRUE(pressReturn());
  }

  // Declared before picker_, so it is destroyed after it; members go in reverse order and the
  // picker holds this one's address.
  Receiver receiver_;
  std::shared_ptr<FileListViewController> picker_;
};

TEST_F(FileListScreenTest, PagesOfTenOnPullUpAndTheFooterSaysWhenAllAreIn) {
  struct Case {
    int total;
    // Expected row counts after opening and after each pull. A total of 25 ends on a short page of
    // five; 20 ends on a full one, where the page's length alone does not tell that nothing
    // follows.
    std::vector<size_t> pages;
  } cases[] = {{25, {10, 20, 25}}, {20, {10, 20}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    storeFiles(c.total);
    ASSERT_EQ(OrvixDAO::getDatabase()->getFileConvRecordsCount(), c.total);
    open();
    EXPECT_EQ(picker_->itemArray().size(), c.pages[0]);
    for (size_t i = 1; i < c.pages.size(); ++i) {
      // Far more than the height of ten rows, so the drag runs past the end of the list and asks
      // for the next page.
      ASSERT_TRUE(drag(table(), 0, -2000));
      // The footer's spinner turns while the next page is on its way.
      auto waiting = table().tableFooterView();
      auto* spinner = waiting ? dynamic_cast<ActivityIndicatorView*>(waiting->viewWithTag(fileassistant::kFooterSpinnerTag))
                              : nullptr;
      ASSERT_TRUE(spinner);
      EXPECT_TRUE(spinner->isAnimating() && !spinner->hidden);
      // The spinner has to be looked at before this: moving the clock on lets the waiting page
      // arrive.
      advance(std::chrono::milliseconds(600));
      settle();
      EXPECT_EQ(picker_->itemArray().size(), c.pages[i]);
    }
    auto footer = table().tableFooterView();
    ASSERT_TRUE(footer && !footer->subviews().empty());
    auto* label = dynamic_cast<Label*>(footer->subviews()[0].get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, util::ui::localized("file_no_more_records"));
    navigation().popToRootViewControllerAnimated(false);
    settle();
    picker_.reset();
    // The next case starts from the demo files again.
    auto db = OrvixDAO::getDatabase();
    // A limit of 100 covers the largest case in one read. Only bodies starting with "key" go,
    // which are the ones storeFiles wrote. Without this, 25 files would remain, the case of 20
    // would compute -5 files to add, and its count check would fail.
    for (const auto& r : db->getFileConvRecordsWithLimitAndOffset(100, 0)) {
      if (r->msg_body.get().rfind("key", 0) == 0) db->deleteOneMsg(std::to_string(r->msgId.get()));
    }
  }
}

TEST_F(FileListScreenTest, ChoosingSumsTheSizesAndUnchoosingEverythingDisablesSend) {
  storeFiles(12);
  open();
  ASSERT_TRUE(tap(*rowButton(table(), 1, FileListViewController::kSelectButtonTag)));
  ASSERT_TRUE(tapRow(table(), IndexPath{0, 0}));  // a tap on the row chooses too
  // The choice keeps the order of the taps, not of the rows: row 1 was tapped first, so n1.bin
  // leads.
  ASSERT_EQ(picker_->chooseResults().size(), 2u);
  EXPECT_EQ(picker_->chooseResults()[0]->file_name.get(), "n1.bin");
  EXPECT_EQ(picker_->chooseResults()[1]->file_name.get(), "n0.bin");
  EXPECT_EQ(picker_->allFileSize(), 1000 + 2000);
  EXPECT_TRUE(picker_->sendButton()->enabled());
  EXPECT_EQ(picker_->sendButton()->titleForState(kStateNormal), util::ui::localized("send") + "(2)");
  EXPECT_EQ(picker_->summaryLabel()->text,
            util::ui::localized("chats_talksession_message_file_selected") + StringUtil::getDisplayFileSize(3000));
  // Each way of choosing also takes the choice back: the button for row 1, the row itself for row
  // 0.
  ASSERT_TRUE(tap(*rowButton(table(), 1, FileListViewController::kSelectButtonTag)));
  ASSERT_TRUE(tapRow(table(), IndexPath{0, 0}));
  EXPECT_TRUE(picker_->chooseResults().empty());
  EXPECT_FALSE(picker_->sendButton()->enabled());
  EXPECT_EQ(picker_->sendButton()->titleForState(kStateNormal), util::ui::localized("send"));
  EXPECT_EQ(picker_->summaryLabel()->text, "");
}

TEST_F(FileListScreenTest, AnExpiredFileHasNoSelectButtonAndItsRowChoosesNothing) {
  storeFiles(12, {0});
  open();
  ASSERT_EQ(picker_->itemArray()[0]->file_name.get(), "n0.bin");
  Button* select = rowButton(table(), 0, FileListViewController::kSelectButtonTag);
  ASSERT_TRUE(select);
  // The button still exists in the cell and is only hidden, so the test needs both checks: found,
  // and hidden.
  EXPECT_TRUE(select->hidden);
  ASSERT_TRUE(tapRow(table(), IndexPath{0, 0}));
  EXPECT_TRUE(picker_->chooseResults().empty());
  EXPECT_NE(screenText().find(util::ui::localized("file_has_expired")), std::string::npos);
}

TEST_F(FileListScreenTest, AChoiceAmongSearchResultsShowsInTheFullList) {
  storeFiles(12);
  open();
  search("n");
  settle();
  // One character: the tip, no search.
  EXPECT_NE(screenText().find(util::ui::localized("search_tip")), std::string::npos) << screenText();
  // The tip is a modal panel and has to be closed before the search field can be used again.
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(0));
  EXPECT_TRUE(picker_->searchResults().empty());
  search("n3.b");
  // Results do not come with the key press, so the loop is pumped until the single match is in.
  // "n3.b" matches n3.bin alone.
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return picker_->searchResults().size() == 1;
  }));
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  TableView& results = picker_->searchDisplay()->searchResultsTableView();
  ASSERT_TRUE(tap(*rowButton(results, 0, FileListViewController::kSelectButtonTag)));
  ASSERT_EQ(picker_->chooseResults().size(), 1u);
  EXPECT_EQ(picker_->chooseResults()[0]->file_name.get(), "n3.bin");
  // The bar of the choice stays over the results: its send button is
  // reachable there and no result row lies under it.
  const Rect bar = picker_->bottomBar()->convertRectToView(picker_->bottomBar()->bounds(), nullptr);
  const Rect list = results.convertRectToView(results.bounds(), nullptr);
  EXPECT_LE(list.maxY(), bar.minY());
  ASSERT_TRUE(tap(*picker_->sendButton()));
  settle();
  ASSERT_EQ(receiver_.handed.size(), 1u);
  EXPECT_EQ(receiver_.handed[0], std::vector<std::string>{"n3.bin"});
  // Nothing posts the finished notification in this test, so the indicator raised by the send is
  // taken down by hand before the search is closed.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  picker_->searchDisplay()->setActive(false);
  settle();
  EXPECT_FALSE(picker_->isSearchState());
  bool shown = false;
  // The choice was made on a search result; the full list's own record must carry it too. `shown`
  // stays false if n3.bin is missing from the list, so that fails the test as well.
  for (const auto& r : picker_->itemArray()) {
    if (r->file_name.get() == "n3.bin") shown = r->isChosen.get();
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(picker_->sendButton()->titleForState(kStateNormal), util::ui::localized("send") + "(1)");
}

// Row 0 of the results is another file than row 0 of the full list: the
// viewer shows the one tapped.
TEST_F(FileListScreenTest, OpeningAFileAmongSearchResultsShowsTheTappedResult) {
  storeFiles(12);
  // Puts the file in the received folder under the name built from n3.bin and its key, before the
  // picker opens. The record then counts as downloaded, and its button opens the viewer instead of
  // starting a transfer. The temporary stream closes at the end of the statement, so the bytes are
  // on disk by then.
  std::ofstream(std::filesystem::path(StringUtil::newRcvFilePath()) /
                fileassistant::storedFileName("n3.bin", "key3"))
      << "quarterly figures";
  open();
  ASSERT_EQ(picker_->itemArray().at(0)->file_name.get(), "n0.bin");
  search("n3.b");
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return picker_->searchResults().size() == 1;
  }));
  ASSERT_EQ(picker_->searchResults()[0]->download_flag.get(), 1);
  TableView& results = picker_->searchDisplay()->searchResultsTableView();
  ASSERT_TRUE(tap(*rowButton(results, 0, fileassistant::ChooseFileListCell::kTransferTag)));
  settle();
  auto* viewer = dynamic_cast<LookFileViewController*>(topScreen());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->title(), "n3.bin");
  // The index refers to the list the tap came from: n3.bin is 0 among the results but would be 3
  // in the full list.
  EXPECT_EQ(picker_->previewFileIndex(), 0);
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(FileListScreenTest, SendHandsTheChoiceInOrderAndUploadFilesFinishedCloses) {
  storeFiles(12);
  open();
  ASSERT_TRUE(tapRow(table(), IndexPath{0, 2}));
  ASSERT_TRUE(tapRow(table(), IndexPath{0, 0}));
  ASSERT_TRUE(tap(*picker_->sendButton()));
  settle();
  ASSERT_EQ(receiver_.handed.size(), 1u);
  EXPECT_EQ(receiver_.handed[0], (std::vector<std::string>{"n2.bin", "n0.bin"}));
  // Still open under the indicator until the chat reports all sent.
  EXPECT_EQ(topScreen(), picker_.get());
  EXPECT_TRUE(KRVLoadingView::currentIndicator().isShowing());
  platform::NotificationCenter::defaultCenter().post(FileListViewController::kUploadFilesFinished);
  settle();
  EXPECT_NE(topScreen(), picker_.get());
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
}

TEST_F(FileListScreenTest, OnMobileDataSendingAsksFirstAndCancelKeepsTheChoice) {
  storeFiles(12);
  open();
  // Replaced only after the picker is open, so the question comes from the network state at the
  // moment of sending.
  session::setSessionManager(std::make_shared<MobileData>());
  ASSERT_TRUE(tapRow(table(), IndexPath{0, 1}));
  ASSERT_TRUE(tap(*picker_->sendButton()));
  settle();
  EXPECT_NE(screenText().find(util::ui::localized("chats_talksession_message_file_gprs_tips")), std::string::npos)
      << screenText();
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(0));  // cancel
  settle();
  EXPECT_TRUE(receiver_.handed.empty());
  EXPECT_EQ(topScreen(), picker_.get());
  // The choice survives the cancel, so the second send needs no new tap on a row.
  EXPECT_EQ(picker_->chooseResults().size(), 1u);
  ASSERT_TRUE(tap(*picker_->sendButton()));
  settle();
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(1));  // confirm
  settle();
  ASSERT_EQ(receiver_.handed.size(), 1u);
  EXPECT_EQ(receiver_.handed[0], (std::vector<std::string>{"n1.bin"}));
  platform::NotificationCenter::defaultCenter().post(FileListViewController::kUploadFilesFinished);
  settle();
  EXPECT_NE(topScreen(), picker_.get());
}

TEST_F(FileListScreenTest, AFileDownloadsFromItsIconInPlaceAndThenOpens) {
  UserDefaults::setMaxSendFileSize(30);
  const std::string text = "会议纪要：周一上午十点";
  // A text file reads the same whatever encoding the sender's system wrote.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"minutes-utf8.txt", text}, {"minutes-gb.txt", util::toGb18030(text)}};
  int newer = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service returns the key it stored the bytes under. The message carries that key as its
    // body, which is how the download finds the file.
    const std::string key = files().putFile(c.bytes, c.name);
    storeServiceFile(key, c.name, c.bytes.size(), newer++);
    open();
    ASSERT_EQ(picker_->itemArray().at(0)->file_name.get(), c.name);
    EXPECT_NE(stateIconOf(0).find("file_download"), std::string::npos) << stateIconOf(0);
    ASSERT_TRUE(tap(*rowButton(table(), 0, fileassistant::ChooseFileListCell::kTransferTag)));
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return picker_->itemArray().at(0)->download_flag.get() == 1;
    }));
    EXPECT_NE(stateIconOf(0).find("view_file"), std::string::npos) << stateIconOf(0);
    // Opening does not choose the file.
    ASSERT_TRUE(tap(*rowButton(table(), 0, fileassistant::ChooseFileListCell::kTransferTag)));
    settle();
    auto* viewer = dynamic_cast<LookFileViewController*>(topScreen());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->title(), c.name);
    EXPECT_NE(screenText().find(text), std::string::npos) << screenText();
    EXPECT_EQ(navigation().backButtonTitle(), util::ui::localized("back"));
    EXPECT_EQ(picker_->previewFileIndex(), 0);
    EXPECT_TRUE(picker_->chooseResults().empty());
    navigation().popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(topScreen(), picker_.get());
    navigation().popToRootViewControllerAnimated(false);
    settle();
    picker_.reset();
  }
}

// A download stopped and started again at once goes on from what the
// stopped one kept, in both file-service modes; the new start waits for the
// stopped request to let go of its file without keeping the main loop busy.
TEST_F(FileListScreenTest, AStoppedDownloadStartedAgainAtOnceGoesOnFromItsPartialFile) {
  std::string bytes(300000, '\0');
  // A pattern that repeats every 251 bytes. 100000 is no multiple of 251, so byte 100000 is 20
  // while byte 0 is 0: a resumed part that began again at the start of the file would show up in
  // the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
  const int64_t kept = 100000;
  int newer = 100;
  for (int mode : {20, 30}) {  // 20: the older interface
    SCOPED_TRACE(mode);
    UserDefaults::setMaxSendFileSize(mode);
    const std::string name = "report" + std::to_string(mode) + ".bin";
    const std::string key = files().putFile(bytes, name);
    const int32_t msgId = storeServiceFile(key, name, bytes.size(), newer++);
    const fs::path partial = fs::path(StringUtil::newRcvFileTemPath()) / fileassistant::partialFileName(msgId, 4);
    // Has to be set before the tap. The service sends the first 100000 bytes and then holds the
    // request open, which gives the test a download stopped at a known point.
    files().holdNextDownloadAfter(kept, key);
    open();
    ASSERT_EQ(picker_->itemArray().at(0)->msgId.get(), msgId);
    ASSERT_TRUE(tap(*rowButton(table(), 0, fileassistant::ChooseFileListCell::kTransferTag)));
    ASSERT_TRUE(pumpUntil([&] {
      std::error_code ec;
      // With an error code, file_size does not throw while the file is still missing; it returns
      // the largest value, which can't equal the kept size, so the wait goes on.
      return fs::file_size(partial, ec) == static_cast<uintmax_t>(kept);
    }));
    settle();
    ASSERT_TRUE(tap(*rowButton(table(), 0, fileassistant::ChooseFileListCell::kTransferTag)));  // stop
    ASSERT_EQ(picker_->itemArray().at(0)->download_flag.get(), 5);
    // Start again through the window and count what the main loop then has
    // to do before it is idle: waiting for the stopped request is no work.
    Button* start = rowButton(table(), 0, fileassistant::ChooseFileListCell::kTransferTag);
    ASSERT_TRUE(start);
    const Rect shown = start->convertRectToView(start->bounds(), nullptr);
    ASSERT_TRUE(window().tap(Point{shown.midX(), shown.midY()}));
    // Runs while the service still holds the first request. A new start that polled for the file
    // would keep queueing work and go past the limit; one that waits to be told leaves the loop
    // idle.
    EXPECT_LT(platform::RunLoop::main().runUntilIdle(), 100u);
    // Lets the stopped request end, and with it the hold on the partial file, so the waiting start
    // can proceed.
    files().releaseHeldDownload();
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return picker_->itemArray().at(0)->download_flag.get() == 1;
    }));
    // Bytes 0 to 99999 are already on disk, so the last request asks for "bytes=100000-", the
    // first missing byte up to the end.
    EXPECT_EQ(files().requests().back().range, "bytes=" + std::to_string(kept) + "-");
    const fs::path done = fs::path(StringUtil::newRcvFilePath()) / conv::talkSessionUtil::getFileName(*picker_->itemArray().at(0));
    // Comparing the whole file proves that the kept part and the resumed part join without a gap
    // or an overlap.
    EXPECT_EQ(testsupport::readFile(done), bytes);
    navigation().popToRootViewControllerAnimated(false);
    settle();
    picker_.reset();
  }
}

TEST_F(FileListScreenTest, OnMobileDataADownloadAsksFirstAndCancelStartsNothing) {
  UserDefaults::setMaxSendFileSize(30);
  const std::string key = files().putFile("slides of the review", "review.txt");
  storeServiceFile(key, "review.txt", 20, 0);
  open();
  session::setSessionManager(std::make_shared<MobileData>());
  // The values are also the indexes of the buttons tapped. Cancelling comes first, to show that it
  // leaves the row ready to ask again.
  for (int answer : {0, 1}) {  // cancel, then confirm
    SCOPED_TRACE(answer);
    ASSERT_TRUE(tap(*rowButton(table(), 0, fileassistant::ChooseFileListCell::kTransferTag)));
    settle();
    const std::string shown = screenText();
    EXPECT_NE(shown.find(util::ui::localized("confirm_to_download_file")), std::string::npos) << shown;
    EXPECT_NE(shown.find("review.txt"), std::string::npos) << shown;
    ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(answer));
    settle();
    if (answer == 0) {
      EXPECT_EQ(picker_->itemArray().at(0)->download_flag.get(), 0);
      EXPECT_FALSE(picker_->itemArray().at(0)->isDownLoading.get());
    }
  }
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return picker_->itemArray().at(0)->download_flag.get() == 1;
  }));
}

TEST_F(FileListScreenTest, AFileGoneFromTheServiceExpiresEveryRowOfItsKey) {
  UserDefaults::setMaxSendFileSize(30);
  const std::string key = files().putFile("old bytes", "old.bin");
  // The key stays known to the messages while the service no longer gives out its bytes, so the
  // expiry is found only when a download is tried.
  files().expire(key);
  const int32_t first = storeServiceFile(key, "old.bin", 9, 1);
  const int32_t second = storeServiceFile(key, "old.bin", 9, 2);  // forwarded again later
  open();
  ASSERT_EQ(picker_->itemArray().at(0)->msgId.get(), second);
  // Taps the older message in row 1; row 0 is never tapped and must still expire, because it
  // shares the key.
  ASSERT_TRUE(tap(*rowButton(table(), 1, fileassistant::ChooseFileListCell::kTransferTag)));
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    // The failed row itself ends with a download_flag of 6, while expiry is kept in send_flag, the
    // field checked below for both rows.
    return picker_->itemArray().at(1)->download_flag.get() == 6;
  }));
  EXPECT_NE(screenText().find(util::ui::localized("file_has_expired_tips")), std::string::npos) << screenText();
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(picker_->itemArray().at(static_cast<size_t>(row))->send_flag.get(), 5);
    EXPECT_EQ(stateIconOf(row), "");
    EXPECT_TRUE(rowButton(table(), row, FileListViewController::kSelectButtonTag)->hidden);
    EXPECT_TRUE(rowButton(table(), row, fileassistant::ChooseFileListCell::kTransferTag)->hidden);
  }
  // The store must hold the expiry too, not just the rows on screen, or the files would look
  // available again when the list is next loaded.
  for (int32_t id : {first, second}) {
    EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id))->send_flag.get(), 5);
  }
}

}  // namespace
