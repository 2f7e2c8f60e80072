// The local-file screen over the user's receive folder: which files are
// rows and in what order, the largest file that may be sent, the bottom
// bar, the select button and area, the hand-over and the preview's title.
#include <filesystem>
#include <fstream>

#include "FileAssistant/file_rows.h"
#include "FileAssistant/local_files_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "session/session_manager_hooks.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "store/records/session_records.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

// Drives the local-file screen by taps and reads back its rows, choice, panels and navigation.
// Each test writes its files first and then opens the screen over an empty root, so a row's number
// follows from the ages given to the files. Files that are sent arrive at this delegate, which
// records their names. The size limit in UserDefaults and the session manager are global state
// that some tests change to steer the screen.
struct LocalFilesReceiver : LocaLFilesViewControllerDelegate {
  // One entry for each hand-over, so its size also shows that sending happened once or not at all.
  std::vector<std::vector<std::string>> handed;
  void locaLFilesViewControllerClickOnBackBtnWithSelectFiles(LocaLFilesViewController&,
                                                            const std::vector<LocalFileRow>& files) override {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.fileName);
    handed.push_back(names);
  }
};

// On mobile data, as the session reports it.
struct LocalFilesMobileData : session::SessionManagerHooks {
  bool needAutoConnect() override { return false; }
  int netType() const override { return 1; }
};

class LocalFilesScreenTest : public testsupport::ImScreenFixture {
 protected:
  void TearDown() override {
    screen_.reset();
    // The limit lives in UserDefaults and outlasts the screen, so the 20 and 0 set by a test must
    // not reach the next one.
    UserDefaults::setMaxSendFileSize(30);
    ImScreenFixture::TearDown();
  }
  // A file of the receive folder, written `age` seconds ago.
  void put(const std::string& name, size_t size, int age) {
    const fs::path path = fs::path(StringUtil::newRcvFilePath()) / name;
    {
      std::ofstream out(path, std::ios::binary);
      out << std::string(size, 'x');
    }
    // Set only after the inner block has closed the stream, since a later flush would stamp the
    // file with the present time. A smaller age means a newer file and a higher row.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  // The files must be in the folder before this call. The plain root under the screen gives it
  // something to return to, which the topScreen() checks rely on when the screen closes.
  void open() {
    screen_ = std::make_shared<LocaLFilesViewController>();
    screen_->setLocaLFilesDelegate(&receiver_);
    showRoot(std::make_shared<ViewController>());
    navigation().pushViewController(screen_, false);
    settle();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& r : screen_->dirArray()) out.push_back(r.fileName);
    return out;
  }
  // Taps the row's own select button, so a second call on the same row takes the choice back. The
  // tag is compared first: a button carrying another row's number makes this return false without
  // a tap.
  bool select(int row) {
    auto cell = std::dynamic_pointer_cast<fileassistant::LocalFileListCell>(
        screen_->readTable()->cellForRowAtIndexPath(IndexPath{0, row}));
    return cell && cell->isSelectBtn->tag == row && tap(*cell->isSelectBtn);
  }

  // Declared before screen_ and so destroyed after it, because the screen is given a plain pointer
  // to it.
  LocalFilesReceiver receiver_;
  std::shared_ptr<LocaLFilesViewController> screen_;
};

// plain.txt is the newest file but has no underscore, so it gets no row; the others follow by age:
// 10, 100, 300 seconds.
TEST_F(LocalFilesScreenTest, NamesWithAnUnderscoreNewestFirst) {
  put("plain.txt", 10, 0);
  put("old_k1.txt", 10, 300);
  put("new_k2.txt", 10, 10);
  put("mid_k3", 10, 100);
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"new_k2.txt", "mid_k3", "old_k1.txt"}));
  EXPECT_EQ(screen_->dirArray()[0].fileFullPath, (fs::path(StringUtil::newRcvFilePath()) / "new_k2.txt").string());
}

TEST_F(LocalFilesScreenTest, TheLargestFileThatMayBeSentCanBeChosenOneByteMoreCannot) {
  // The limit counts in units of 1024 * 1024 bytes: 20 * 1048576 = 20971520, exactly the size of
  // exact_k1.bin.
  UserDefaults::setMaxSendFileSize(20);
  put("exact_k1.bin", 20971520, 10);
  put("over_k2.bin", 21000000, 20);
  open();
  ASSERT_EQ(names(), (std::vector<std::string>{"exact_k1.bin", "over_k2.bin"}));
  ASSERT_TRUE(select(1));
  settle();
  EXPECT_NE(screenText().find(util::ui::localized("file_send_max_size")), std::string::npos) << screenText();
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(0));
  // The refused row must not stay in the choice after the panel is closed.
  EXPECT_TRUE(screen_->delectedArr().empty());
  ASSERT_TRUE(select(0));
  ASSERT_EQ(screen_->delectedArr().size(), 1u);
  EXPECT_EQ(screen_->allFileSize(), 20971520);
  // With no limit any size goes.
  UserDefaults::setMaxSendFileSize(0);
  // The screen is still the one opened under the limit of 20, so the new limit has to take effect
  // at the tap, without reopening.
  ASSERT_TRUE(select(1));
  EXPECT_EQ(screen_->delectedArr().size(), 2u);
}

TEST_F(LocalFilesScreenTest, TheBarCountsTheChoiceAndEmptyFilesCannotBeSent) {
  put("a_k1.txt", 100, 10);
  put("b_k2.txt", 200, 20);
  put("c_k3.txt", 300, 30);
  put("e_k4.txt", 0, 40);
  open();
  // Before any choice: disabled, under its fixed title.
  Button& send = *screen_->sendButton();
  EXPECT_FALSE(send.enabled());
  EXPECT_EQ(send.titleForState(kStateNormal), "发送");
  // Row 3 is e_k4.txt, the oldest file, with 0 bytes.
  ASSERT_TRUE(select(3));
  EXPECT_FALSE(screen_->sendButton()->enabled());  // only an empty file
  ASSERT_TRUE(select(3));
  for (int row : {0, 1, 2}) ASSERT_TRUE(select(row));
  EXPECT_TRUE(screen_->sendButton()->enabled());
  EXPECT_EQ(screen_->sendButton()->titleForState(kStateNormal), util::ui::localized("send") + "(3)");
  // The size shown is the sum of the chosen files: 100 + 200 + 300 = 600.
  EXPECT_EQ(screen_->sendLab()->text,
            util::ui::localized("chats_talksession_message_file_selected") + StringUtil::getDisplayFileSize(600));
  // Row 1 is dropped and chosen again, which makes it the last one tapped; the hand-over below
  // still lists the files in row order.
  ASSERT_TRUE(select(1));
  ASSERT_TRUE(select(1));
  ASSERT_TRUE(tap(*screen_->sendButton()));
  settle();
  ASSERT_EQ(receiver_.handed.size(), 1u);
  EXPECT_EQ(receiver_.handed[0], (std::vector<std::string>{"a_k1.txt", "b_k2.txt", "c_k3.txt"}));
  // Away from mobile data the screen stays open after the hand-over and closes only when the
  // upload-finished notification is posted.
  EXPECT_EQ(topScreen(), screen_.get());
  platform::NotificationCenter::defaultCenter().post(LocaLFilesViewController::kUploadFilesFinished);
  settle();
  EXPECT_NE(topScreen(), screen_.get());
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
}

TEST_F(LocalFilesScreenTest, OnMobileDataCancelKeepsTheChoiceAndConfirmClosesAtOnce) {
  put("a_k1.txt", 100, 10);
  put("b_k2.txt", 200, 20);
  open();
  // Installed after the screen is open, so the warning depends on the connection being asked for
  // at a later point, not at opening.
  session::setSessionManager(std::make_shared<LocalFilesMobileData>());
  ASSERT_TRUE(select(1));
  ASSERT_TRUE(tap(*screen_->sendButton()));
  settle();
  EXPECT_NE(screenText().find(util::ui::localized("chats_talksession_message_file_gprs_tips")), std::string::npos)
      << screenText();
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(0));  // cancel
  settle();
  EXPECT_TRUE(receiver_.handed.empty());
  EXPECT_EQ(topScreen(), screen_.get());
  EXPECT_EQ(screen_->delectedArr().size(), 1u);
  // The choice survived the cancel, so sending again needs no new selection.
  ASSERT_TRUE(tap(*screen_->sendButton()));
  settle();
  ASSERT_TRUE(ModalPanel::frontPanel() && ModalPanel::frontPanel()->tapButtonAtIndex(1));  // confirm
  settle();
  ASSERT_EQ(receiver_.handed.size(), 1u);
  EXPECT_EQ(receiver_.handed[0], (std::vector<std::string>{"b_k2.txt"}));
  // Closed with the hand-over, without waiting under the indicator.
  EXPECT_NE(topScreen(), screen_.get());
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
}

// The select button and, beside it, the wider select area both choose the
// row they belong to, also on a row that a reload gave another file.
TEST_F(LocalFilesScreenTest, TheSelectAreaBesideTheButtonChoosesItsRow) {
  put("a_k1.txt", 100, 10);
  put("b_k2.txt", 200, 20);
  open();
  // Taps a point of the window instead of a control, so the touch must find its target through the
  // views as they are laid out.
  auto tapArea = [&](int row) {
    auto cell = std::dynamic_pointer_cast<fileassistant::LocalFileListCell>(
        screen_->readTable()->cellForRowAtIndexPath(IndexPath{0, row}));
    if (!cell) return false;
    // Right of the button, inside the area.
    const Point p = cell->isSelectBtnView->convertPointToView(Point{60, 22}, nullptr);
    const bool ok = window().tap(p);
    settle();
    return ok;
  };
  ASSERT_TRUE(tapArea(1));
  ASSERT_EQ(screen_->delectedArr().size(), 1u);
  EXPECT_TRUE(screen_->dirArray()[1].isSelected);
  EXPECT_FALSE(screen_->dirArray()[0].isSelected);
  // After the reload the cells must still act on the row they now show.
  screen_->readTable()->reloadData();
  settle();
  ASSERT_TRUE(tapArea(0));
  EXPECT_TRUE(screen_->dirArray()[0].isSelected);
  // The button undoes what the area chose: both work on the same selection, leaving only row 0.
  ASSERT_TRUE(select(1));
  EXPECT_FALSE(screen_->dirArray()[1].isSelected);
  EXPECT_EQ(screen_->delectedArr().size(), 1u);
}

TEST_F(LocalFilesScreenTest, APreviewIsTitledWithoutTheStoredSuffix) {
  put("report_k1.txt", 5, 10);
  put("notes_k2", 5, 20);
  open();
  ASSERT_TRUE(tapRow(*screen_->readTable(), IndexPath{0, 0}));
  settle();
  auto* preview = dynamic_cast<PreviewController*>(topScreen());
  ASSERT_TRUE(preview);
  auto item = screen_->previewControllerPreviewItemAtIndex(*preview, 0);
  ASSERT_TRUE(item);
  // The part from the underscore to the extension is dropped: report_k1.txt becomes report.txt.
  // The path checked below keeps the stored name.
  EXPECT_EQ(item->previewItemTitle(), "report.txt");
  // The item is the list's own file record, showing the file at its path.
  auto* file = dynamic_cast<const LocalFileObject*>(item.get());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->fileName, "report.txt");
  EXPECT_EQ(file->fileFullPath, screen_->dirArray()[0].fileFullPath);
  EXPECT_EQ(item->previewItemURL(), std::filesystem::path(screen_->dirArray()[0].fileFullPath));
  // Without an extension the name stays whole. The item follows the index asked for, although the
  // preview was opened on row 0.
  EXPECT_EQ(screen_->previewControllerPreviewItemAtIndex(*preview, 1)->previewItemTitle(), "notes_k2");
  preview->done();
  settle();
  EXPECT_EQ(topScreen(), screen_.get());
  EXPECT_EQ(screen_->title(), util::ui::localized("chats_talksession_message_file_title"));
}

}  // namespace
