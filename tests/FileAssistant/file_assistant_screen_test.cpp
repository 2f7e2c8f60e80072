// The file assistant driven as a person would, against the test IM server
// with the demo organisation: its rows, downloading and opening a file, and
// paging.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "Conv/chat_file_transfers.h"
#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_assistant_view_controller.h"
#include "FileAssistant/file_records_list.h"
#include "FileAssistant/look_file_view_controller.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "imserver/server_pair.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "session/session_manager_hooks.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

namespace {

using namespace platform::ui;

// On mobile data, as the session reports it.
struct AssistantOnMobileData : session::SessionManagerHooks {
  bool needAutoConnect() override { return false; }
  // With this answer the screen asks about mobile data before it downloads.
  int netType() const override { return 1; }
};

// Runs the screen with the real chat transfers against the test server. SetUp does not show the
// screen: a test first stores its records and files, then calls open(), because the rows and their
// download states are read when the screen loads.
class FileAssistantScreenTest : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    fileassistant::setTransferServiceFactory(&ChatFileTransfers::forFileScreen);
  }
  void TearDown() override {
    // The screen is let go first, while the transfer factory and the base fixture are still in
    // place.
    screen_.reset();
    fileassistant::setTransferServiceFactory(nullptr);
    ImScreenFixture::TearDown();
  }
  void open() {
    // Calling this a second time drops the fixture's hold on the earlier screen, which the test of
    // a download outliving its screen relies on.
    screen_ = std::make_shared<FileAssistantViewController>();
    showRoot(screen_);
    settle();
  }
  TableView& table() {
    for (auto& v : screen_->view()->subviews()) {
      if (auto* t = dynamic_cast<TableView*>(v.get())) return *t;
    }
    throw std::runtime_error("no table");
  }
  // Gives null when the row has no cell or the cell no such button, so callers check before
  // tapping. The tests look the button up again after a change instead of keeping the pointer.
  Button* actionButton(int row) {
    auto cell = table().cellForRowAtIndexPath(IndexPath{0, row});
    return cell ? dynamic_cast<Button*>(cell->contentView().viewWithTag(FileAssistantViewController::kActionButtonTag))
                : nullptr;
  }
  // The index in itemArray is also the table row in section 0. The first match wins, so tests give
  // their files distinct names; -1 means the file is not listed.
  int rowOf(const std::string& name) {
    const auto& items = screen_->itemArray();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]->file_name.get() == name) return static_cast<int>(i);
    }
    return -1;
  }

  // The single chat with a demo colleague, stored; his id.
  uint32_t addPeerConversation() {
    // Must not be the signed-in user: user 1002 gets 1003, any other user gets 1002.
    const uint32_t peer = userId() == 1002 ? 1003 : 1002;
    OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"conv_type", "0"}, {"conv_title", "peer"}, {"recv_flag", "0"},
          {"create_emp_id", std::to_string(userId())}, {"create_time", "1700000000"}}}));
    return peer;
  }

  std::shared_ptr<FileAssistantViewController> screen_;
};

// One button serves both steps: its first tap downloads, and once its title has changed the second
// tap opens the file.
TEST_F(FileAssistantScreenTest, DemoFileDownloadsThenOpensInTheViewer) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  open();
  const int row = rowOf("会议纪要.txt");
  ASSERT_GE(row, 0);
  std::string text = screenText();
  EXPECT_NE(text.find("会议纪要.txt"), std::string::npos) << text;
  EXPECT_NE(text.find(util::ui::localized("download")), std::string::npos) << text;
  ASSERT_TRUE(actionButton(row));
  ASSERT_TRUE(tap(*actionButton(row)));
  // settle() inside the condition lets the screen redraw between polls, and the button is fetched
  // anew each time because its cell may have been rebuilt.
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    Button* b = actionButton(row);
    return b && b->titleForState(kStateNormal) == util::ui::localized("file_browse");
  }));
  ASSERT_TRUE(tap(*actionButton(row)));
  settle();
  EXPECT_TRUE(dynamic_cast<LookFileViewController*>(topScreen()));
  EXPECT_EQ(screen_->previewFileIndex(), row);
  EXPECT_EQ(navigation().backButtonTitle(), util::ui::localized("back"));
  // These words come from inside the file, not from its name, so finding them shows that the
  // content arrived and is displayed.
  EXPECT_NE(screenText().find("项目例会纪要"), std::string::npos) << screenText();
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(FileAssistantScreenTest, LongPressMenuDownloadsOrDeletesTheRow) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  open();
  const int row = rowOf("会议纪要.txt");
  ASSERT_GE(row, 0);
  // The id is kept now because the row will be gone when the store is checked at the end.
  const int32_t id = screen_->itemArray()[static_cast<size_t>(row)]->msgId.get();
  auto cell = table().cellForRowAtIndexPath(IndexPath{0, row});
  ASSERT_TRUE(cell && longPress(*cell));
  settle();
  auto titles = [] {
    std::vector<std::string> out;
    for (const auto& item : MenuController::shared().visibleMenuItems()) out.push_back(item.title);
    return out;
  };
  // The order matters below: index 0 deletes and index 1 downloads.
  EXPECT_EQ(titles(), (std::vector<std::string>{util::ui::localized("delete"), util::ui::localized("download")}));
  // The pressed row stays marked while its menu shows, and the menu goes
  // with the screen (it points at the screen's table).
  EXPECT_TRUE(cell->isSelected());
  // An empty screen is enough to make the file assistant disappear and take its menu along.
  navigation().pushViewController(std::make_shared<ViewController>(), false);
  settle();
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_FALSE(cell->isSelected());
  navigation().popViewControllerAnimated(false);
  settle();
  cell = table().cellForRowAtIndexPath(IndexPath{0, row});
  ASSERT_TRUE(cell && longPress(*cell));
  settle();
  ASSERT_TRUE(MenuController::shared().tapItemAtIndex(1));
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    // The emptiness check comes first so that a list being reloaded is not indexed. Flag 1 means
    // the file is on disk.
    return !screen_->itemArray().empty() && screen_->itemArray()[static_cast<size_t>(row)]->download_flag.get() == 1;
  }));
  // On disk now: the menu offers no download, and delete takes the row and
  // the stored record.
  cell = table().cellForRowAtIndexPath(IndexPath{0, row});
  ASSERT_TRUE(cell && longPress(*cell));
  settle();
  EXPECT_EQ(titles(), (std::vector<std::string>{util::ui::localized("delete")}));
  ASSERT_TRUE(MenuController::shared().tapItemAtIndex(0));
  settle();
  EXPECT_EQ(rowOf("会议纪要.txt"), -1);
  // Deleting must reach the database as well as the list, or the row would return when the screen
  // is next opened.
  EXPECT_FALSE(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id)));
}

TEST_F(FileAssistantScreenTest, ALongPressTakesTheFirstResponderAndShowsTheMenuAMomentLater) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  open();
  const int row = rowOf("会议纪要.txt");
  ASSERT_GE(row, 0);
  const int32_t id = screen_->itemArray()[static_cast<size_t>(row)]->msgId.get();
  auto cell = table().cellForRowAtIndexPath(IndexPath{0, row});
  ASSERT_TRUE(cell);
  // The centre of the cell's frame, in the table's coordinates, is the point the screen gets to
  // work out which row was pressed.
  const Point inRow{cell->frame().midX(), cell->frame().midY()};
  // The handler is called directly to stop between the press and the menu; after longPress() and
  // settle() in the other tests the menu already shows.
  screen_->prepareToShowCopyMenu(table(), inRow);
  settle();
  // The press is noted and the screen has the first responder, but the
  // menu waits.
  EXPECT_EQ(screen_->editMsgId(), std::to_string(id));
  EXPECT_EQ(screen_->editRow(), row);
  EXPECT_TRUE(screen_->view()->isFirstResponder());
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  // settle() alone did not bring the menu, so it depends on time passing; 50 ms is enough for it.
  advance(std::chrono::milliseconds(50));
  ASSERT_TRUE(MenuController::shared().isMenuVisible());
  EXPECT_TRUE(cell->isSelected());
  // Its hiding forgets the press.
  MenuController::shared().setMenuVisible(false, false);
  settle();
  EXPECT_TRUE(screen_->editMsgId().empty());
  EXPECT_FALSE(cell->isSelected());
  // A menu still to come does not show over the next screen.
  screen_->prepareToShowCopyMenu(table(), inRow);
  settle();
  // No time has been advanced since the second press, so its menu is still pending when the next
  // screen covers this one.
  navigation().pushViewController(std::make_shared<ViewController>(), false);
  settle();
  // Twice the 50 ms that brought the menu above, so its absence is not due to too short a wait.
  advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  navigation().popViewControllerAnimated(false);
  settle();
}

TEST_F(FileAssistantScreenTest, EditModeDeletesTheChosenFilesAfterOneQuestion) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  for (int i = 0; i < 3; ++i) {
    // Times rise with i, from 1900000000 for n0 to 1900000002 for n2, so the list shows them in
    // reverse of the order in which they are stored.
    db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
          {"msg_body", "k" + std::to_string(i)}, {"msg_time", std::to_string(1900000000 + i)}, {"read_flag", "0"},
          {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", "n" + std::to_string(i) + ".bin"},
          {"file_size", "10"}}}));
  }
  // Counted after the three inserts, so removing them must give before - 3, which leaves the demo
  // files.
  const int before = db->getFileConvRecordsCount();
  open();
  // The bar's right item (its button sits partly past the screen's edge).
  ASSERT_FALSE(screen_->navigationItem().rightBarButtonItems.empty());
  screen_->navigationItem().rightBarButtonItems.back()->press();
  settle();
  EXPECT_TRUE(screen_->isEditing());
  EXPECT_FALSE(screen_->bottomBar()->hidden);
  // Shown again in edit mode, the button still reads what leaves the mode.
  navigation().pushViewController(std::make_shared<ViewController>(), false);
  settle();
  navigation().popViewControllerAnimated(false);
  settle();
  EXPECT_TRUE(screen_->isEditing());
  EXPECT_EQ(screen_->editButton()->titleForState(kStateNormal), util::ui::localized("cancel"));
  // The newest first: n2, n1, n0 are the first three rows.
  for (int row : {0, 1, 2}) ASSERT_TRUE(tapRow(table(), IndexPath{0, row}));
  ASSERT_EQ(screen_->chooseResults().size(), 3u);
  ASSERT_TRUE(tap(*screen_->bottomBar()->viewWithTag(FileAssistantViewController::kBarDeleteTag)));
  settle();
  // The question names the first chosen file and the count.
  std::string message = util::ui::localized("confirm_delete_meaasge");
  // The localized text carries two placeholders, %@ for a name and %d for a number; they are
  // filled in here as the screen is expected to fill them.
  message.replace(message.find("%@"), 2, "n2.bin");
  message.replace(message.find("%d"), 2, "3");
  const std::string text = screenText();
  EXPECT_NE(text.find(util::ui::localized("confirm_delete")), std::string::npos) << text;
  EXPECT_NE(text.find(message), std::string::npos) << text;
  // Button 0 cancels and button 1 confirms, here and in the mobile-data questions.
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(1));
  settle();
  EXPECT_FALSE(screen_->isEditing());
  EXPECT_TRUE(screen_->bottomBar()->hidden);
  // Checks the store and then the list, since a row could vanish from one and remain in the other.
  EXPECT_EQ(db->getFileConvRecordsCount(), before - 3);
  for (const char* name : {"n2.bin", "n1.bin", "n0.bin"}) EXPECT_EQ(rowOf(name), -1) << name;
  EXPECT_FALSE(screen_->itemArray().empty());  // the demo files stay
}

// Chosen: one to download, one expired, one already on disk. The mobile-data
// question weighs only the first, and only "confirm" downloads it.
TEST_F(FileAssistantScreenTest, OnMobileDataTheBulkDownloadWeighsOnlyWhatItWillDownload) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  // Keeps the test out of the legacy mode, which a later test selects with 20.
  UserDefaults::setMaxSendFileSize(30);
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  const std::string todoKey =
      servers().files().messageFiles().putFile(std::string(1000, 't'), "todo.bin");
  struct File {
    std::string name, body, sendFlag;
    int size;
  } files[] = {{"todo.bin", todoKey, "1", 1000}, {"gone.bin", "kgone", "5", 2000}, {"here.bin", "khere", "1", 4000}};
  for (int i = 0; i < 3; ++i) {
    const File& f = files[i];
    db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
          {"msg_body", f.body}, {"msg_time", std::to_string(1900000000 + i)}, {"read_flag", "0"},
          {"msg_flag", "1"}, {"send_flag", f.sendFlag}, {"file_name", f.name},
          {"file_size", std::to_string(f.size)}}}));
  }
  // Written before open(), because the rows take their state from the disk when they load. The
  // name on disk is built from both the file name and the key, so a plain "here.bin" would not be
  // found.
  std::ofstream(std::filesystem::path(StringUtil::newRcvFilePath()) / fileassistant::storedFileName("here.bin", "khere"))
      << std::string(4000, 'h');
  open();
  // A missing row gives -1, which matches none of the states expected here: 0 for not downloaded,
  // 1 for on disk and 6 for expired.
  auto flagOf = [&](const std::string& name) {
    const int row = rowOf(name);
    return row < 0 ? -1 : screen_->itemArray()[static_cast<size_t>(row)]->download_flag.get();
  };
  ASSERT_EQ(flagOf("todo.bin"), 0);
  ASSERT_EQ(flagOf("gone.bin"), 6);
  ASSERT_EQ(flagOf("here.bin"), 1);
  screen_->navigationItem().rightBarButtonItems.back()->press();
  settle();
  for (const char* name : {"todo.bin", "gone.bin", "here.bin"}) {
    ASSERT_TRUE(tapRow(table(), IndexPath{0, rowOf(name)})) << name;
  }
  ASSERT_EQ(screen_->chooseResults().size(), 3u);
  // Mobile data starts here, after the files are chosen and before the bar's download button is
  // tapped.
  session::setSessionManager(std::make_shared<AssistantOnMobileData>());
  std::string question = util::ui::localized("download_traffic_tips");
  question.replace(question.find("%@"), 2, StringUtil::getDisplayFileSize(1000));
  // Cancel comes first because it must leave edit mode and the choice as they were; the second
  // round taps the same bar button without choosing again.
  for (int answer : {0, 1}) {  // cancel, then confirm
    SCOPED_TRACE(answer);
    ASSERT_TRUE(tap(*screen_->bottomBar()->viewWithTag(FileAssistantViewController::kBarDownloadTag)));
    settle();
    const std::string text = screenText();
    EXPECT_NE(text.find(question), std::string::npos) << text;
    EXPECT_NE(text.find(util::ui::localized("download_gprs_tips")), std::string::npos) << text;
    ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(answer));
    settle();
    if (answer == 0) {
      // After cancel nothing has started: the flag is still 0 and not 3, the state of a running
      // download.
      EXPECT_TRUE(screen_->isEditing());
      EXPECT_EQ(flagOf("todo.bin"), 0);
    }
  }
  EXPECT_FALSE(screen_->isEditing());
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return flagOf("todo.bin") == 1;
  }));
  // The confirmed download leaves the other two alone: the expired file stays expired and the one
  // on disk is not fetched again.
  EXPECT_EQ(flagOf("gone.bin"), 6);
  EXPECT_EQ(flagOf("here.bin"), 1);
}

// Two chosen files of 1.5 GB each: the mobile-data question names their
// whole size, not a size cut at 2 GB.
TEST_F(FileAssistantScreenTest, TheBulkDownloadQuestionNamesSizesOfGigabytes) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  // 1.5 * 1024^3 bytes. One such file still fits a signed 32-bit integer, whose limit is
  // 2147483647, but two make 3221225472 and do not, so the sum must be kept in 64 bits.
  const int64_t size = 1610612736;  // 1.5 GB
  for (int i = 0; i < 2; ++i) {
    // Nothing is stored on the server under these keys; the test looks at the question and then
    // cancels it.
    db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
          {"msg_body", "kbig" + std::to_string(i)}, {"msg_time", std::to_string(1900000000 + i)},
          {"read_flag", "0"}, {"msg_flag", "1"}, {"send_flag", "1"},
          {"file_name", "big" + std::to_string(i) + ".iso"}, {"file_size", std::to_string(size)}}}));
  }
  open();
  screen_->navigationItem().rightBarButtonItems.back()->press();
  settle();
  for (const char* name : {"big0.iso", "big1.iso"}) ASSERT_TRUE(tapRow(table(), IndexPath{0, rowOf(name)})) << name;
  session::setSessionManager(std::make_shared<AssistantOnMobileData>());
  std::string question = util::ui::localized("download_traffic_tips");
  // 3221225472 / 1024^3 is exactly 3, shown with two decimals.
  question.replace(question.find("%@"), 2, "3.00G");
  ASSERT_TRUE(tap(*screen_->bottomBar()->viewWithTag(FileAssistantViewController::kBarDownloadTag)));
  settle();
  const std::string text = screenText();
  EXPECT_NE(text.find(question), std::string::npos) << text;
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(0));
  settle();
}

// A file of gigabytes is asked about by its size, not its bytes; a download
// a killed run left "downloading" offers to go on, as nothing runs for it.
TEST_F(FileAssistantScreenTest, AGigabyteFileIsAskedAboutByItsSizeAndAnOrphanedDownloadOffersToGoOn) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  UserDefaults::setMaxSendFileSize(30);
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  // 1.5 GB again, this time for a single file asked about through its own row button.
  const int64_t big = 1610612736;
  int32_t orphan = 0;
  for (int i = 0; i < 2; ++i) {
    // Round 0 stores the big file and round 1 the half-finished one, whose id is kept for its
    // download row.
    auto stored = db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
          {"msg_body", i == 0 ? "kbigone" : "korphan"}, {"msg_time", std::to_string(1900000100 + i)},
          {"read_flag", "0"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", i == 0 ? "big.iso" : "half.bin"},
          {"file_size", i == 0 ? std::to_string(big) : "1000"}}}));
    ASSERT_TRUE(stored);
    if (i == 1) {
      // The id may come back as a JSON string or as a number. dump() on a string would keep the
      // quotes and make stoi throw, so a string is read with get() and only other values are
      // dumped.
      const auto& v = (*stored)["msg_id"];
      orphan = std::stoi(v.is_string() ? v.get<std::string>() : v.dump());
    }
  }
  // State 3 is what a running download stores. No transfer was started for this id, so the row
  // looks just like one left by a run that was killed. It must be stored before open(), which
  // reads it.
  FileAssistantDOA::getDatabase()->addOneFileDownloadRecord(
      {{"download_id", std::to_string(orphan)}, {"download_state", 3}});
  open();
  ASSERT_GE(rowOf("half.bin"), 0);
  Button* goOn = actionButton(rowOf("half.bin"));
  ASSERT_TRUE(goOn);
  // State 3 with a live transfer would let this button stop it; with none running, the button must
  // offer the download again.
  EXPECT_EQ(goOn->currentTitle(), util::ui::localized("download"));
  session::setSessionManager(std::make_shared<AssistantOnMobileData>());
  Button* bigButton = actionButton(rowOf("big.iso"));
  ASSERT_TRUE(bigButton);
  ASSERT_TRUE(tap(*bigButton));
  settle();
  // The cast is needed because the text is read from the alert's own message, not from the whole
  // screen, where the row shows the file name too.
  auto question = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(question);
  EXPECT_NE(question->message.find("big.iso(" + StringUtil::getDisplayFileSize(big) + ")"), std::string::npos)
      << question->message;
  // The raw figure 1610612736 must not appear anywhere in the question.
  EXPECT_EQ(question->message.find(std::to_string(big)), std::string::npos) << question->message;
  ASSERT_TRUE(ModalPanel::frontPanel()->tapButtonAtIndex(0));
  settle();
}

TEST_F(FileAssistantScreenTest, AFileGoneFromTheServiceExpiresEveryRowOfItWithOneNotice) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  auto& files = servers().files().messageFiles();
  // The file is put on the server and then expired, while the records below still carry send_flag
  // "1". The screen can therefore learn that it is gone only by asking for it.
  const std::string key = files.putFile(std::string(5000, 'g'));
  files.expire(key);
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  // The same file received twice.
  for (int i = 0; i < 2; ++i) {
    // Both records share one key in msg_body and differ in name, so they are the same file to the
    // server but two rows that rowOf() can tell apart.
    db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
          {"msg_body", key}, {"msg_time", std::to_string(1900000000 + i)}, {"read_flag", "0"},
          {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", "gone" + std::to_string(i) + ".bin"},
          {"file_size", "5000"}}}));
  }
  open();
  const int first = rowOf("gone0.bin"), second = rowOf("gone1.bin");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // Only the first row is tapped; the second has to follow because it holds the same key.
  ASSERT_TRUE(actionButton(first) && tap(*actionButton(first)));
  auto expired = [&](int row) { return screen_->itemArray()[static_cast<size_t>(row)]->download_flag.get() == 6; };
  // Counted at once: the notice goes by itself 0.7 seconds later.
  ASSERT_TRUE(pumpUntil([&] { return expired(first) && expired(second); }));
  int notices = 0;
  // Each successful cast adds one, so a notice put up for each row would give 2.
  for (const auto& v : screen_->view()->subviews()) notices += dynamic_cast<FileAlertView*>(v.get()) != nullptr;
  EXPECT_EQ(notices, 1);
  settle();
  for (int row : {first, second}) {
    SCOPED_TRACE(row);
    // The two marks go together: download_flag 6 is the row's state, and send_flag 5 is the mark
    // that is also stored with the record.
    EXPECT_EQ(screen_->itemArray()[static_cast<size_t>(row)]->send_flag.get(), 5);
    ASSERT_TRUE(actionButton(row));
    EXPECT_TRUE(actionButton(row)->hidden);
  }
  EXPECT_NE(screenText().find(util::ui::localized("file_has_expired")), std::string::npos) << screenText();
  // Stored too: a new list shows them expired.
  for (const auto& r : db->getFileConvRecordsWithLimitAndOffset(db->getFileConvRecordsCount(), 0)) {
    if (r->msg_body.get() == key) {
      EXPECT_EQ(r->send_flag.get(), 5) << r->file_name.get();
    }
  }
}

TEST_F(FileAssistantScreenTest, ADownloadGoesOnWhenTheScreenGoesAndTheNextOneFollowsOrStopsIt) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  auto& files = servers().files().messageFiles();
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  // storedState is what the download row must end with: 1 when the file came whole, 5 when it was
  // stopped.
  struct Case {
    const char* name;
    bool stopOnTheNextScreen;
    int storedState;
  } cases[] = {{"completes", false, 1}, {"stopped", true, 5}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round has its own letter, 'a' then 'b', and a time one second later, so the two files
    // differ in content and the newer one is listed first.
    const std::string body(300000, static_cast<char>('a' + round));
    const std::string key = files.putFile(body);
    const std::string name = std::string(c.name) + ".bin";
    db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
          {"msg_body", key}, {"msg_time", std::to_string(1900000000 + round++)}, {"read_flag", "0"},
          {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", name}, {"file_size", "300000"}}}));
    // The server holds back the rest after 1000 of the 300000 bytes, so the download is certain to
    // be still running while the screens are exchanged.
    files.pauseNextDownloadAfter(1000, key);
    open();
    int row = rowOf(name);
    ASSERT_GE(row, 0);
    const int32_t id = screen_->itemArray()[static_cast<size_t>(row)]->msgId.get();
    ASSERT_TRUE(actionButton(row) && tap(*actionButton(row)));
    // No pumping comes between the tap and this check: the row must say that it is downloading at
    // once.
    ASSERT_EQ(screen_->itemArray()[static_cast<size_t>(row)]->download_flag.get(), 3);
    // The screen goes; the next file assistant reads its rows anew.
    std::weak_ptr<FileAssistantViewController> first = screen_;
    // Replaces the fixture's pointer to the first screen. That the weak pointer then expires shows
    // that the running transfer does not keep the old screen alive.
    open();
    ASSERT_TRUE(first.expired());
    row = rowOf(name);
    ASSERT_GE(row, 0);
    // Holds the new screen's record, so the checks below show that a transfer begun by the old
    // screen updates the row of the new one.
    auto shown = screen_->itemArray()[static_cast<size_t>(row)];
    EXPECT_EQ(shown->download_flag.get(), 3) << "the running download shows";
    EXPECT_TRUE(shown->isDownLoading.get());
    if (c.stopOnTheNextScreen) {
      // On a running download the same button stops it, and the flag becomes 5 straight away.
      ASSERT_TRUE(actionButton(row) && tap(*actionButton(row)));
      EXPECT_EQ(shown->download_flag.get(), 5);
    }
    // Released in both rounds. The first then receives its remaining bytes; in the second, the
    // late data must not turn a stopped download into a finished one.
    files.releaseHeldDownload();
    ASSERT_TRUE(pumpUntil([&] { return !shown->isDownLoading.get(); }));
    settle();
    // The stored state and the shown one must agree, since the next screen will build its row from
    // the stored one.
    EXPECT_EQ(FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id)).download_state,
              c.storedState);
    EXPECT_EQ(shown->download_flag.get(), c.storedState);
  }
}

// In the legacy mode the file assistant still starts its downloads as
// resumable ones: the file comes whole by the legacy address, and its
// "file_download" row follows it, so a new list reads its state.
TEST_F(FileAssistantScreenTest, InTheLegacyModeADownloadComesByTheLegacyAddressAndKeepsItsRow) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  // 20 selects the legacy mode; it is set before the screen opens and the download starts.
  UserDefaults::setMaxSendFileSize(20);
  auto& files = servers().files().messageFiles();
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  const std::string key = files.putFile(std::string(5000, 'L'), "legacy.bin");
  db->addConvRecord(nlohmann::json::array(
      {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
        {"msg_body", key}, {"msg_time", "1900000000"}, {"read_flag", "0"}, {"msg_flag", "1"},
        {"send_flag", "1"}, {"file_name", "legacy.bin"}, {"file_size", "5000"}}}));
  open();
  const int row = rowOf("legacy.bin");
  ASSERT_GE(row, 0);
  auto shown = screen_->itemArray()[static_cast<size_t>(row)];
  // Marks where this download's requests begin, so that whatever the server was asked earlier is
  // left out.
  const size_t seen = files.requests().size();
  ASSERT_TRUE(actionButton(row) && tap(*actionButton(row)));
  ASSERT_TRUE(pumpUntil([&] { return !shown->isDownLoading.get(); }));
  settle();
  EXPECT_EQ(shown->download_flag.get(), 1);
  EXPECT_EQ(FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(shown->msgId.get())).download_state,
            1);
  // The file's downloads, by whichever parameter names it.
  std::vector<std::string> paths;
  const auto requests = files.requests();
  for (size_t i = seen; i < requests.size(); ++i) {
    const auto& r = requests[i];
    // A file may be named by either parameter. Accepting both means that a request to another
    // download address would be collected as well and make the comparison fail.
    for (const char* name : {"key", "token"}) {
      auto it = r.params.find(name);
      if (r.method == "GET" && it != r.params.end() && it->second == key) paths.push_back(r.path);
    }
  }
  // Exactly one request: a retry, a second range or an extra call to another address would
  // lengthen the list.
  EXPECT_EQ(paths, std::vector<std::string>{"/filedown"});
  // The setting is shared by the tests, so it goes back to 30, the value others use.
  UserDefaults::setMaxSendFileSize(30);
}

TEST_F(FileAssistantScreenTest, SearchNeedsTwoCharactersAndFindsByNameOrConversation) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  open();
  auto& search = *screen_->searchDisplay();
  ASSERT_TRUE(tap(search.searchBar().textField()));
  // One character, but three bytes in UTF-8: the minimum of two has to count characters, as
  // counting bytes would let this through.
  ASSERT_TRUE(type("会"));
  ASSERT_TRUE(pressReturn());
  settle();
  EXPECT_NE(screenText().find(util::ui::localized("search_tip")), std::string::npos) << screenText();
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(0));
  EXPECT_TRUE(screen_->searchResults().empty());
  struct Case {
    std::string text;
    // The first text is part of a file name, the second is found through the conversation, and the
    // third matches nothing.
    size_t found;
  } cases[] = {{"会议", 1}, {"赵敏", 1}, {"没有这个", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(tap(search.searchBar().textField()));
    // Typing adds to what the field holds, so the text of the previous search must go first.
    search.searchBar().textField().clearText();
    ASSERT_TRUE(type(c.text));
    ASSERT_TRUE(pressReturn());
    // The indicator says so while the query runs and goes with its answer.
    KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
    // Read right after the return key and before anything is pumped, while the query is still to
    // be answered.
    EXPECT_EQ(indicator.centerMsg()->text, util::ui::localized("searching"));
    // An empty list may also mean that the answer has not come yet, so for zero results the title
    // must say that nothing was found as well.
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return screen_->searchResults().size() == c.found &&
             (c.found > 0 || search.searchResultsTitle() == util::ui::localized("no_search_result"));
    }));
    EXPECT_TRUE(pumpUntil([&] { return !indicator.isShowing(); }));
  }
  search.setActive(false);
  settle();
}

// Both files are on disk and row 0 of the list is the newer one: the
// result's own button opens the result.
TEST_F(FileAssistantScreenTest, ASearchResultsOpenButtonOpensThatResult) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  auto db = OrvixDAO::getDatabase();
  const uint32_t peer = addPeerConversation();
  // The time 1990000000 puts this record at the top of the list.
  db->addConvRecord(nlohmann::json::array(
      {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
        {"msg_body", "knewest"}, {"msg_time", "1990000000"}, {"read_flag", "0"}, {"msg_flag", "1"},
        {"send_flag", "1"}, {"file_name", "newest.txt"}, {"file_size", "6"}}}));
  const std::filesystem::path folder = StringUtil::newRcvFilePath();
  for (const auto& r : db->getFileConvRecordsWithLimitAndOffset(100, 0)) {
    // Every listed file gets content under its stored name, so both rows offer to open. Each text
    // includes the file's own name.
    std::ofstream(folder / fileassistant::storedFileName(r->file_name.get(), r->msg_body.get()))
        << "words of " << r->file_name.get();
  }
  open();
  // The precondition of the test: row 0 of the list and row 0 of the results are different files.
  // A button that used its row number on the wrong list would open newest.txt.
  ASSERT_EQ(screen_->itemArray().at(0)->file_name.get(), "newest.txt");
  auto& search = *screen_->searchDisplay();
  ASSERT_TRUE(tap(search.searchBar().textField()));
  ASSERT_TRUE(type("会议"));
  ASSERT_TRUE(pressReturn());
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return screen_->searchResults().size() == 1;
  }));
  ASSERT_EQ(screen_->searchResults()[0]->download_flag.get(), 1);
  // Taken from the results table, not from the main one; both have a row 0.
  auto cell = search.searchResultsTableView().cellForRowAtIndexPath(IndexPath{0, 0});
  auto* openButton =
      cell ? dynamic_cast<Button*>(cell->contentView().viewWithTag(FileAssistantViewController::kActionButtonTag))
           : nullptr;
  ASSERT_TRUE(openButton);
  EXPECT_EQ(openButton->titleForState(kStateNormal), util::ui::localized("file_browse"));
  ASSERT_TRUE(tap(*openButton));
  settle();
  auto* viewer = dynamic_cast<LookFileViewController*>(topScreen());
  ASSERT_TRUE(viewer);
  // The viewer's title tells which of the two files was opened.
  EXPECT_EQ(viewer->title(), "会议纪要.txt");
  navigation().popViewControllerAnimated(false);
  settle();
  search.setActive(false);
  settle();
}

TEST_F(FileAssistantScreenTest, PagesOfTenThenTheRest) {
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getFileConvRecordsCount() > 0; }));
  auto db = OrvixDAO::getDatabase();
  const int before = db->getFileConvRecordsCount();
  const uint32_t peer = addPeerConversation();
  // Fills up to 25 records whatever number the demo brought: with 3 already there, 22 are added.
  for (int i = 0; i < 25 - before; ++i) {
    db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peer)}, {"emp_id", std::to_string(peer)}, {"msg_type", "4"},
          {"msg_body", "key" + std::to_string(i)}, {"msg_time", std::to_string(1700000000 + i)},
          {"read_flag", "0"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", "f" + std::to_string(i) + ".bin"},
          {"file_size", "10"}}}));
  }
  ASSERT_EQ(db->getFileConvRecordsCount(), 25);
  open();
  EXPECT_EQ(screen_->itemArray().size(), 10u);
  // While a search is in use the list does not page, however far it goes.
  ASSERT_TRUE(tap(screen_->searchDisplay()->searchBar().textField()));
  settle();
  // Goes far beyond ten rows and calls the scroll handler directly, which would ask for the next
  // page if no search were in use.
  table().setContentOffset(Point{0, 5000});
  screen_->scrollViewDidScroll(table());
  // The same 600 ms in which a page arrives below, so a list still at ten rows means that none was
  // asked for.
  advance(std::chrono::milliseconds(600));
  settle();
  EXPECT_EQ(screen_->itemArray().size(), 10u);
  screen_->searchDisplay()->setActive(false);
  settle();
  // Back to the top, so that the drags below start from a known place.
  table().setContentOffset(Point{0, 0});
  // Looks the footer up at every call and gives null when it or its spinner is missing, hence the
  // ASSERT before each use.
  auto spinner = [&] {
    auto footer = table().tableFooterView();
    return footer ? dynamic_cast<ActivityIndicatorView*>(footer->viewWithTag(fileassistant::kFooterSpinnerTag))
                  : nullptr;
  };
  // The list grows from 10 to 20 and then to 25: the last page has only the five records that
  // remain.
  for (size_t expected : {20u, 25u}) {
    // Far enough to pass the end of the list in one drag, which is what starts the next page.
    ASSERT_TRUE(drag(table(), 0, -2000));
    ASSERT_TRUE(spinner());
    EXPECT_TRUE(spinner()->isAnimating() && !spinner()->hidden) << "the footer turns while the page loads";
    // The page comes only after a delay, which is why the spinner can be seen turning before this
    // line and must be stopped and hidden after it.
    advance(std::chrono::milliseconds(600));
    settle();
    EXPECT_EQ(screen_->itemArray().size(), expected);
    ASSERT_TRUE(spinner());
    EXPECT_TRUE(!spinner()->isAnimating() && spinner()->hidden);
  }
  // The footer below the last row says that nothing more is to come.
  auto footer = table().tableFooterView();
  // The footer's first subview is read as the label, so there must be one before it is indexed.
  ASSERT_TRUE(footer && !footer->subviews().empty());
  auto* label = dynamic_cast<Label*>(footer->subviews()[0].get());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, util::ui::localized("file_no_more_records"));
}

}  // namespace
