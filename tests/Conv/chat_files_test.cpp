// File messages in the chat screen against the test IM server and its file
// service: a file of the disk sent in each transfer mode, a received file
// downloaded, stopped and resumed by taps on its row, and earlier files
// sent again from the picker of the add panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "Conv/chat_file_transfers.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/choose_file_list_cell.h"
#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_list_view_controller.h"
#include "FileAssistant/look_file_view_controller.h"
#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "imserver/message_files.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "session/session_manager_hooks.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "store/records/conv_record.h"
#include "support/chat_fixture.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/digest.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

std::string randomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

class ChatFiles : public testsupport::ChatScreenFixture {
 protected:
  void SetUp() override {
    ChatScreenFixture::SetUp();
    UserDefaults::setMaxSendFileSize(30);
  }
  void TearDown() override {
    files().releaseHeldDownload();
    ChatScreenFixture::TearDown();
  }
  imserver::MessageFiles& files() { return servers().files().messageFiles(); }
  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }
  void open() {
    UIAdapterUtil::openConversationAndEmp(*navigation().viewControllers().front(), static_cast<int>(peerId()), "peer");
    settle();
    ASSERT_EQ(topScreen(), chat.get());
  }
  // The file messages the server received, oldest first.
  std::vector<nlohmann::json> sentFiles() const { return sentOfType(4); }
  std::shared_ptr<ConvRecord> stored(int32_t id) {
    return OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id));
  }
  int rowOf(int32_t msgId) {
    const auto& records = chat->convRecordArray();
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i]->msgId.get() == msgId) return static_cast<int>(i) + 1;  // row 0 is the loading row
    }
    return -1;
  }
  bool tapFile(int32_t msgId) {
    const int row = rowOf(msgId);
    if (row < 0) return false;
    chat->chatTableView()->scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::Middle, false);
    settle();
    return tapRow(*chat->chatTableView(), IndexPath{0, row});
  }
  // A file record of the peer's chat: received from the peer, or the user's
  // own in the send state given.
  int32_t storeFile(bool own, const std::string& body, const std::string& name, size_t size, int sendFlag) {
    auto db = OrvixDAO::getDatabase();
    db->addConversation(nlohmann::json::array({{{"conv_id", std::to_string(peerId())}, {"conv_type", "0"},
                                                {"conv_title", "peer"}, {"recv_flag", "0"},
                                                {"create_emp_id", std::to_string(userId())},
                                                {"create_time", "1700000000"}}}));
    auto answer = db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(own ? userId() : peerId())},
          {"msg_type", "4"}, {"msg_body", body},
          {"msg_time", std::to_string(conn::getConn()->getCurrentTime() - 10)}, {"read_flag", "0"},
          {"msg_flag", own ? "0" : "1"}, {"send_flag", std::to_string(sendFlag)}, {"file_name", name},
          {"file_size", std::to_string(size)}}}));
    return answer ? (*answer)["msg_id"].get<int32_t>() : -1;
  }
  int32_t storeReceived(const std::string& key, const std::string& name, size_t size) {
    return storeFile(false, key, name, size, 1);
  }
  int32_t storeOwn(const std::string& body, const std::string& name, size_t size, int sendFlag) {
    return storeFile(true, body, name, size, sendFlag);
  }
  // The stop control of a file row, brought into view.
  View* fileControlOf(int32_t msgId) {
    const int row = rowOf(msgId);
    if (row <= 0) return nullptr;
    chat->chatTableView()->scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::Middle, false);
    settle();
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, row});
    return cell ? cell->contentView().viewWithTag(318) : nullptr;
  }
};

TEST_F(ChatFiles, AFileOfTheDiskIsUploadedAndAnnouncedWithItsKeyInEachMode) {
  const std::string bytes = randomBytes(5 * 1024 * 1024, 7);
  const fs::path source = home.path() / "plan.bin";
  {
    std::ofstream out(source, std::ios::binary);
    out << bytes;
  }
  open();
  for (int mode : {30, 20}) {
    SCOPED_TRACE(mode);
    UserDefaults::setMaxSendFileSize(mode);
    const size_t before = sentFiles().size();
    ASSERT_TRUE(chat->sendLocalFile(source.string()));
    auto record = chat->convRecordArray().back();
    EXPECT_EQ(record->file_name.get(), "plan.bin");
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return sentFiles().size() == before + 1;
    }));
    const auto announced = sentFiles().back();
    EXPECT_EQ(announced["fileName"], "plan.bin");
    EXPECT_EQ(announced["fileSize"], bytes.size());
    const std::string key = announced["fileKey"];
    ASSERT_TRUE(files().fileBytes(key));
    EXPECT_EQ(util::md5Hex(*files().fileBytes(key)), util::md5Hex(bytes));
    // The record and its local copy are named by the key now.
    auto after = stored(record->msgId.get());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->msg_body.get(), key);
    EXPECT_TRUE(fs::exists(fs::path(StringUtil::newRcvFilePath()) / ("plan_" + key + ".bin")));
    // The resumable upload's row is done once the message is acknowledged.
    if (mode != 20) {
      // The acknowledgement is handled off the main loop: wait for both marks.
      const std::string uploadId = std::to_string(record->msgId.get());
      EXPECT_TRUE(pumpUntil([&] {
        return stored(record->msgId.get())->send_flag.get() == 1 &&
               FileAssistantDOA::getDatabase()->getUploadFileWithUploadid(uploadId).upload_state == 1;
      }));
    }
  }
}

// A row built again while its download waits (the list reloads) shows the
// bar where the download stands, not an empty row until the next bytes.
TEST_F(ChatFiles, AFileRowBuiltAgainMidDownloadShowsItsBar) {
  const std::string bytes = randomBytes(1024 * 1024, 9);
  const std::string key = files().putFile(bytes, "mid.bin");
  const int32_t id = storeReceived(key, "mid.bin", bytes.size());
  open();
  const auto cut = static_cast<int64_t>(bytes.size() / 2);
  files().holdNextDownloadAfter(cut, key);
  ASSERT_TRUE(tapFile(id));
  auto bar = [&]() -> ProgressView* {
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, rowOf(id)});
    return cell ? dynamic_cast<ProgressView*>(cell->contentView().viewWithTag(317)) : nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return bar() && bar()->alpha > 0.5 && bar()->progress() > 0.45;
  }));
  chat->reloadTableData();
  settle();
  ASSERT_TRUE(bar());
  EXPECT_GT(bar()->alpha, 0.5);
  EXPECT_GT(bar()->progress(), 0.45);
  files().releaseHeldDownload();
}

TEST_F(ChatFiles, AReceivedFileDownloadsStopsAndResumesByTapsOnItsRow) {
  const std::string bytes = randomBytes(2 * 1024 * 1024, 8);
  const std::string key = files().putFile(bytes, "big.bin");
  const int32_t id = storeReceived(key, "big.bin", bytes.size());
  open();
  ASSERT_GE(rowOf(id), 0);
  const auto cut = static_cast<int64_t>(bytes.size() * 2 / 5);
  files().holdNextDownloadAfter(cut, key);
  ASSERT_TRUE(tapFile(id));
  auto shown = [&] { return chat->convRecordArray()[static_cast<size_t>(rowOf(id) - 1)]; };
  EXPECT_EQ(shown()->download_flag.get(), 3);
  // The row's bar follows the bytes.
  const fs::path partial = fs::path(StringUtil::newRcvFileTemPath()) / (std::to_string(id) + "_4.zip");
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    std::error_code ec;
    return fs::exists(partial, ec) && static_cast<int64_t>(fs::file_size(partial, ec)) == cut;
  }));
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, rowOf(id)});
    auto* bar = cell ? dynamic_cast<ProgressView*>(cell->contentView().viewWithTag(317)) : nullptr;
    return bar && bar->alpha > 0.5 && bar->progress() > 0.35;
  }));
  // Caught at 40%: a tap stops it; the store says so too.
  ASSERT_TRUE(tapFile(id));
  EXPECT_EQ(shown()->download_flag.get(), 5);
  EXPECT_EQ(FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id)).download_state, 5);
  files().releaseHeldDownload();
  ASSERT_TRUE(tapFile(id));
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return shown()->download_flag.get() == 1;
  }));
  std::ifstream in(fs::path(StringUtil::newRcvFilePath()) / ("big_" + key + ".bin"), std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(util::md5Hex(got), util::md5Hex(bytes));
  // The second request went on from the partial file.
  bool ranged = false;
  for (const auto& r : files().requests()) ranged = ranged || (!r.range.empty() && r.range != "bytes=0-");
  EXPECT_TRUE(ranged);
}

TEST_F(ChatFiles, PickedFilesGoWithTheirKeyOrUploadedAgainOrExpired) {
  const std::string held = files().putFile("held bytes", "held.txt");
  const std::string gone = "gone" + std::to_string(userId());
  const std::string lost = "lost" + std::to_string(userId());
  storeReceived(held, "held.txt", 10);
  const int32_t goneId = storeReceived(gone, "gone.txt", 12);
  storeReceived(lost, "lost.txt", 12);
  // Only "gone" has a copy on the device.
  {
    std::ofstream out(fs::path(StringUtil::newRcvFilePath()) / ("gone_" + gone + ".txt"), std::ios::binary);
    out << "local copy!!";
  }
  open();
  // The add panel's file button opens the picker.
  ASSERT_TRUE(tap(*chat->picButton()));
  settle();
  Button* fileButton = nullptr;
  for (const auto& sub : chat->picButton()->superview()->subviews()) {
    auto* scroll = dynamic_cast<ScrollView*>(sub.get());
    if (!scroll || scroll->hidden) continue;
    for (const auto& cell : scroll->subviews()) {
      if (auto* b = dynamic_cast<Button*>(cell.get()); b && b->tag == 2) fileButton = b;
    }
  }
  ASSERT_TRUE(fileButton);
  ASSERT_TRUE(tap(*fileButton));
  settle();
  auto* picker = dynamic_cast<FileListViewController*>(topScreen());
  ASSERT_TRUE(picker);
  for (const char* name : {"held.txt", "gone.txt", "lost.txt"}) {
    const auto& items = picker->itemArray();
    int row = -1;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]->file_name.get() == name) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0) << name;
    picker->clickOnSelectButton(row);
  }
  ASSERT_EQ(picker->chooseResults().size(), 3u);
  const size_t before = sentFiles().size();
  // The notice that a file is gone shows for a moment over the chat.
  bool toldGone = false;
  auto lookForNotice = [&] {
    for (const auto& sub : chat->view()->subviews()) {
      auto* notice = dynamic_cast<FileAlertView*>(sub.get());
      if (notice && notice->label().text == util::ui::localized("file_has_expired_tips")) toldGone = true;
    }
  };
  ASSERT_TRUE(tap(*picker->sendButton()));
  ASSERT_TRUE(pumpUntil([&] {
    // The notice may come and go while the picker's animations are moved
    // on, so it is looked for at every step of them.
    platform::RunLoop::main().runUntilIdle();
    lookForNotice();
    for (int i = 0; i < 100 && platform::ui::pendingAnimationCount() > 0; ++i) {
      advance(std::chrono::milliseconds(50));
      lookForNotice();
    }
    const bool lostSettled = std::any_of(chat->convRecordArray().begin(), chat->convRecordArray().end(),
                                         [](const std::shared_ptr<ConvRecord>& r) {
                                           return r->file_name.get() == "lost.txt" && r->send_flag.get() == 5;
                                         });
    return topScreen() == chat.get() && sentFiles().size() >= before + 2 && lostSettled;
  }));
  std::map<std::string, std::string> keyOf;
  for (size_t i = before; i < sentFiles().size(); ++i) keyOf[sentFiles()[i]["fileName"]] = sentFiles()[i]["fileKey"];
  EXPECT_EQ(keyOf["held.txt"], held);
  ASSERT_TRUE(keyOf.count("gone.txt"));
  EXPECT_EQ(files().fileBytes(keyOf["gone.txt"]).value_or(""), "local copy!!");
  // The local copy is named by the new key; the received message it was
  // picked from follows it, so it still finds its file.
  EXPECT_EQ(stored(goneId)->msg_body.get(), keyOf["gone.txt"]);
  EXPECT_TRUE(fs::exists(fs::path(StringUtil::newRcvFilePath()) / ("gone_" + keyOf["gone.txt"] + ".txt")));
  EXPECT_FALSE(keyOf.count("lost.txt"));
  const auto& records = chat->convRecordArray();
  auto lostRecord = std::find_if(records.rbegin(), records.rend(), [](const std::shared_ptr<ConvRecord>& r) {
    return r->file_name.get() == "lost.txt" && r->msg_flag.get() == 0;
  });
  ASSERT_NE(lostRecord, records.rend());
  EXPECT_EQ((*lostRecord)->send_flag.get(), 5);
  EXPECT_EQ(stored((*lostRecord)->msgId.get())->send_flag.get(), 5);
  // As for a forwarded file, the user is told that the file is gone.
  EXPECT_TRUE(toldGone) << "no word of the expired file";
}

TEST_F(ChatFiles, AnUploadStoppedWhileItsTokenIsAskedForWaitsForTheResume) {
  const std::string bytes = randomBytes(300000, 9);
  const fs::path source = home.path() / "slides.bin";
  {
    std::ofstream out(source, std::ios::binary);
    out << bytes;
  }
  open();
  const size_t before = sentFiles().size();
  files().setAnswerDelayMillis(1500);
  ASSERT_TRUE(chat->sendLocalFile(source.string()));
  const int32_t id = chat->convRecordArray().back()->msgId.get();
  EXPECT_EQ(chat->convRecordArray().back()->send_flag.get(), 2);
  // The stop control beside the bubble.
  chat->onClickFileToStop(id);
  EXPECT_EQ(stored(id)->send_flag.get(), 4);
  // The slow token answer comes in after the stop: nothing goes up.
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return !FileAssistantDOA::getDatabase()->getUploadFileWithUploadid(std::to_string(id)).upload_id.empty();
  }));
  settle();
  EXPECT_EQ(stored(id)->send_flag.get(), 4);
  // The token is kept, the upload did not start (2 would be "uploading").
  EXPECT_NE(FileAssistantDOA::getDatabase()->getUploadFileWithUploadid(std::to_string(id)).upload_state, 2);
  EXPECT_EQ(sentFiles().size(), before);
  files().setAnswerDelayMillis(0);
  chat->onClickFileToStop(id);
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return sentFiles().size() == before + 1;
  }));
  const std::string key = sentFiles().back()["fileKey"];
  EXPECT_EQ(util::md5Hex(files().fileBytes(key).value_or("")), util::md5Hex(bytes));
}


TEST_F(ChatFiles, AFailedOwnFileIsSentAgainFromItsFailureControl) {
  // An own file whose upload failed, its local copy still on the device.
  const std::string body = "1700000321";
  {
    std::ofstream out(fs::path(StringUtil::newRcvFilePath()) / ("minutes_" + body + ".txt"), std::ios::binary);
    out << "the minutes of friday";
  }
  const int32_t id = storeOwn(body, "minutes.txt", 21, 3);
  ASSERT_GT(id, 0);
  open();
  View* mark = fileControlOf(id);
  ASSERT_TRUE(mark && !mark->hidden) << "the failed file shows no mark to tap";
  const size_t before = sentFiles().size();
  ASSERT_TRUE(tap(*mark));
  settle();
  ASSERT_NE(ModalPanel::frontPanel(), nullptr) << "no resend question";
  ModalPanel::frontPanel()->tapButtonAtIndex(1);  // confirm
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return sentFiles().size() == before + 1;
  })) << "the file was not sent again";
  const std::string key = sentFiles().back()["fileKey"];
  EXPECT_EQ(sentFiles().back()["fileName"], "minutes.txt");
  EXPECT_EQ(files().fileBytes(key).value_or(""), "the minutes of friday");
  EXPECT_EQ(stored(id)->msg_body.get(), key);
}

TEST_F(ChatFiles, AFileDownloadedInTheFilePickerShowsDownloadedInTheChatOnReturn) {
  fileassistant::setTransferServiceFactory(&ChatFileTransfers::forFileScreen);
  struct Unset {
    ~Unset() { fileassistant::setTransferServiceFactory(nullptr); }
  } unset;
  const std::string key = files().putFile("agenda for monday", "agenda.txt");
  const int32_t id = storeReceived(key, "agenda.txt", 17);
  open();
  auto inChat = [&] {
    const int row = rowOf(id);
    return row > 0 ? chat->convRecordArray()[static_cast<size_t>(row - 1)] : nullptr;
  };
  ASSERT_TRUE(inChat());
  EXPECT_NE(inChat()->download_flag.get(), 1);
  chat->openFileList();
  settle();
  auto* picker = dynamic_cast<FileListViewController*>(topScreen());
  ASSERT_TRUE(picker);
  int row = -1;
  for (size_t i = 0; i < picker->itemArray().size(); ++i) {
    if (picker->itemArray()[i]->msgId.get() == id) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  auto cell = picker->table()->cellForRowAtIndexPath(IndexPath{0, row});
  ASSERT_TRUE(cell);
  auto* icon = dynamic_cast<Button*>(cell->contentView().viewWithTag(fileassistant::ChooseFileListCell::kTransferTag));
  ASSERT_TRUE(icon && tap(*icon));
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return picker->itemArray()[static_cast<size_t>(row)]->download_flag.get() == 1;
  }));
  ASSERT_FALSE(picker->navigationItem().leftBarButtonItems.empty());
  picker->navigationItem().leftBarButtonItems.back()->press();  // the back button
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  ASSERT_TRUE(inChat());
  EXPECT_EQ(inChat()->download_flag.get(), 1);
}

TEST_F(ChatFiles, ChosenFilesAreCheckedWithTheForwardTokenAndAnnouncedWithIt) {
  // A stored body with an underscore: its token is the body without it.
  const std::string key = files().putFile("held bytes", "split.txt");
  ASSERT_GT(key.size(), 2u);
  const std::string body = key.substr(0, 2) + "_" + key.substr(2);
  const int32_t source = storeReceived(body, "split.txt", 10);
  open();
  auto picked = stored(source);
  ASSERT_TRUE(picked);
  const std::vector<std::shared_ptr<ConvRecord>> chosen{picked};
  const size_t before = sentFiles().size();
  int finished = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, FileListViewController::kUploadFilesFinished, [&](const platform::Notification&) { ++finished; });
  chat->sendChosenFiles(chosen);
  // Stored first, waiting for the check.
  ASSERT_EQ(chat->manyFilesArray().size(), 1u);
  EXPECT_EQ(chat->manyFilesArray()[0]->send_flag.get(), 6);
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return sentFiles().size() == before + 1 && finished == 1;
  })) << "the chosen file was not announced";
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(sentFiles().back()["fileKey"], key);
  EXPECT_EQ(stored(chat->manyFilesArray()[0]->msgId.get())->msg_body.get(), key);
}


TEST_F(ChatFiles, ChosenFilesGoOnePerTwentiethOfASecondAndANewChoiceReplacesTheRunningQueue) {
  std::vector<std::shared_ptr<ConvRecord>> sources;
  std::vector<std::string> keys;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
    keys.push_back(files().putFile(std::string("bytes of ") + name, name));
    const int32_t id = storeReceived(keys.back(), name, 12);
    ASSERT_GT(id, 0);
    sources.push_back(stored(id));
  }
  open();
  int finished = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, FileListViewController::kUploadFilesFinished, [&](const platform::Notification&) { ++finished; });
  const size_t before = sentFiles().size();
  chat->sendChosenFiles({sources[0], sources[1], sources[2]});
  // Stored at once, waiting for their check.
  ASSERT_EQ(chat->manyFilesArray().size(), 3u);
  std::vector<int32_t> first;
  for (const auto& r : chat->manyFilesArray()) {
    first.push_back(r->msgId.get());
    EXPECT_EQ(stored(r->msgId.get())->send_flag.get(), 6);
  }
  // One tick hands over the first file only; then a new choice replaces
  // the queue.
  advance(std::chrono::milliseconds(50));
  chat->sendChosenFiles({sources[3], sources[4]});
  ASSERT_EQ(chat->manyFilesArray().size(), 2u);
  // The copies the old queue never handed over show failed, for a resend.
  EXPECT_EQ(stored(first[1])->send_flag.get(), 3);
  EXPECT_EQ(stored(first[2])->send_flag.get(), 3);
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return finished >= 1 && sentFiles().size() >= before + 3;
  }));
  settle();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(chat->needUpdateTag());
  std::vector<std::string> announced;
  for (size_t i = before; i < sentFiles().size(); ++i) announced.push_back(sentFiles()[i]["fileKey"]);
  std::sort(announced.begin(), announced.end());
  std::vector<std::string> expected = {keys[0], keys[3], keys[4]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(announced, expected);
  EXPECT_EQ(stored(first[0])->msg_body.get(), keys[0]);
}

// A transfer that fails on the device tells the user in the interface's
// language; the transfer layer's own words stay in the log.
TEST_F(ChatFiles, AFileThatFailsOnTheDeviceIsToldInTheUsersLanguage) {
  const std::string body = "1700000654";
  {
    std::ofstream out(fs::path(StringUtil::newRcvFilePath()) / ("agenda_" + body + ".txt"), std::ios::binary);
    out << "the agenda";
  }
  const int32_t id = storeOwn(body, "agenda.txt", 10, 3);
  ASSERT_GT(id, 0);
  open();
  // The service claims more bytes than the file holds: the upload cannot
  // go on from there.
  files().setTokenAnswerBody(R"({"result":"success","token":"t-long","uploadsize":999999})");
  View* mark = fileControlOf(id);
  ASSERT_TRUE(mark && !mark->hidden);
  ASSERT_TRUE(tap(*mark));
  settle();
  ASSERT_NE(ModalPanel::frontPanel(), nullptr);
  ModalPanel::frontPanel()->tapButtonAtIndex(1);  // confirm
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return stored(id)->send_flag.get() == 3 && ModalPanel::frontPanel() != nullptr;
  }));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, StringUtil::getLocalizableString("send_failure"));
  alert->tapButtonAtIndex(0);
  files().setTokenAnswerBody("");
  settle();
}

TEST_F(ChatFiles, ACopyLeftWaitingByAnEarlierRunShowsFailedWithItsResendMark) {
  // A copy forwarded from the file assistant in a run that ended before its
  // check: stored waiting (6), in no queue of this run.
  const int32_t id = storeOwn("k0left", "left.txt", 4, 6);
  ASSERT_GT(id, 0);
  open();
  const int row = rowOf(id);
  ASSERT_GT(row, 0);
  EXPECT_EQ(chat->convRecordArray()[static_cast<size_t>(row - 1)]->send_flag.get(), 3);
  EXPECT_EQ(stored(id)->send_flag.get(), 3);
  View* mark = fileControlOf(id);
  ASSERT_TRUE(mark);
  EXPECT_FALSE(mark->hidden);
  ASSERT_TRUE(tap(*mark));
  settle();
  ASSERT_NE(ModalPanel::frontPanel(), nullptr) << "no resend question";
  ModalPanel::frontPanel()->tapButtonAtIndex(0);  // cancel: it stays failed
  settle();
  EXPECT_EQ(stored(id)->send_flag.get(), 3);
}

// Two records of one file: once one is downloaded, the other shows the file
// as there too.
TEST_F(ChatFiles, ADownloadedFileIsThereForTheOtherRecordsOfTheSameFile) {
  const std::string key = files().putFile("shared contents", "shared.txt");
  const int32_t first = storeReceived(key, "shared.txt", 15);
  const int32_t second = storeReceived(key, "shared.txt", 15);
  open();
  auto shownOf = [&](int32_t id) {
    for (const auto& r : chat->convRecordArray()) {
      if (r->msgId.get() == id) return r;
    }
    return std::shared_ptr<ConvRecord>();
  };
  ASSERT_TRUE(shownOf(first) && shownOf(second));
  EXPECT_FALSE(shownOf(second)->isFileExists.get());
  ASSERT_TRUE(tapFile(first));
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return shownOf(first)->download_flag.get() == 1;
  }));
  EXPECT_TRUE(shownOf(second)->isFileExists.get());
}

// A received file that is on the device opens in the preview, whose back
// button reads "back" rather than the chat's title; the chat keeps the
// index of the record opened.
TEST_F(ChatFiles, AFileOnTheDeviceOpensInThePreviewWithABackButton) {
  const int32_t first = storeReceived("k41", "plan.txt", 5);
  const int32_t id = storeReceived("k42", "notes.txt", 5);
  std::filesystem::create_directories(StringUtil::newRcvFilePath());
  std::ofstream(fs::path(StringUtil::newRcvFilePath()) / "plan_k41.txt") << "plans";
  std::ofstream(fs::path(StringUtil::newRcvFilePath()) / "notes_k42.txt") << "hello";
  open();
  for (int32_t opened : {id, first}) {
    ASSERT_TRUE(tapFile(opened));
    settle();
    EXPECT_NE(dynamic_cast<LookFileViewController*>(topScreen()), nullptr);
    EXPECT_EQ(navigation().backButtonTitle(), util::ui::localized("back"));
    EXPECT_EQ(chat->previewFileIndex(), rowOf(opened) - 1);
    navigation().popViewControllerAnimated(false);
    settle();
  }
}

// The network as a test of this file wants it; no connecting on its own.
class ChatFilesNetwork : public session::SessionManagerHooks {
 public:
  explicit ChatFilesNetwork(int type) : type_(type) {}
  bool isNetworkOk() const override { return true; }
  int netType() const override { return type_; }
  bool needAutoConnect() override { return false; }

 private:
  int type_;
};

int chatFilesDownloadState(int32_t id) {
  return FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id)).download_state;
}

// The failure mark of a received record whose download failed fetches it
// again at once, on Wi-Fi and on mobile data alike.
TEST_F(ChatFiles, AFailedDownloadIsFetchedAgainFromItsMarkAtOnce) {
  const auto quiet = session::sessionManager();
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    const std::string key = files().putFile("again", "again.txt");
    const int32_t id = storeReceived(key, "again.txt", 5);
    FileAssistantDOA::getDatabase()->addOneFileDownloadRecord(
        {{"download_id", std::to_string(id)}, {"download_state", 4}});
    open();
    session::setSessionManager(std::make_shared<ChatFilesNetwork>(type));
    chat->reUploadOrDownload(id);
    settle();
    EXPECT_EQ(ModalPanel::frontPanel(), nullptr) << "a question before the fetch";
    EXPECT_NE(chatFilesDownloadState(id), 4) << "not fetched at once";
    session::setSessionManager(quiet);
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return chatFilesDownloadState(id) == 1;
    }));
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

}  // namespace
