// The chat's transfer states against the test file service with a logged-in
// session: what the store holds after each end, for records on screen and
// records that are not.
#include <algorithm>
#include <filesystem>

#include "Conv/chat_file_transfers.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "imserver/message_files.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/digest.h"

namespace {

namespace fs = std::filesystem;

// The chat's list in use: only the records a test puts there.
struct ListScreen : ChatFileTransfers::Screen {
  // Keys handed to fileExpired, in order and with repeats kept, so that comparing with a
  // one-element vector also proves the notice came just once.
  std::vector<std::string> expired;
  std::vector<int32_t> announced;
  std::map<int32_t, std::shared_ptr<ConvRecord>> listed;
  // Null is the answer for a record outside the list, and the start methods must treat it as
  // nothing to download. Tests therefore pass ids through listed() when a download is meant to
  // run.
  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override {
    auto it = listed.find(msgId);
    return it == listed.end() ? nullptr : it->second;
  }
  void fileExpired(const std::string& key) override { expired.push_back(key); }
  // Only notes the id, so an upload test can tell whether its record was announced.
  void announce(const ConvRecord& r) override { announced.push_back(r.msgId.get()); }
};

// A screen that shows records: it follows their transfers.
struct ShowingScreen : ChatFileTransfers::Screen {
  // Shares ownership of the record objects, so a test can keep its own pointer to the same object
  // and read the flags that a transfer writes into it.
  std::map<int32_t, std::shared_ptr<ConvRecord>> shown;
  // Filled by recordChanged with the id of each record reported as changed.
  std::vector<int32_t> changed;
  // Fractions from every transfer of this screen, without their ids, so the list says which
  // download moved only while a test runs a single one.
  std::vector<double> progress;
  void show(const std::shared_ptr<ConvRecord>& r) { shown[r->msgId.get()] = r; }
  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override {
    auto it = shown.find(msgId);
    return it == shown.end() ? nullptr : it->second;
  }
  void recordChanged(const ConvRecord& r) override { changed.push_back(r.msgId.get()); }
  void transferProgress(int32_t, double fraction) override { progress.push_back(fraction); }
};

// transfers_ serves the list screen. Tests that need a screen following its records build a
// ShowingScreen and a second ChatFileTransfers. Running transfers are known across all these
// objects, so transfers_ can be asked about, or waited on for, a transfer that another one
// started.
class ChatFileTransfersTest : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    // The base goes first: the lines below already need its user id and its open message store.
    ImScreenFixture::SetUp();
    UserDefaults::setMaxSendFileSize(30);  // the resumable mode
    transfers_ = std::make_unique<ChatFileTransfers>(screen_);
    transfers_->setTimeoutSeconds(5);
    const std::string peer = std::to_string(peerId());
    // The records made by storeRecord name this conversation by the same conv_id, the peer's id,
    // so it has to exist in the store before them.
    OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
        {{{"conv_id", peer}, {"conv_type", "0"}, {"conv_title", "peer"}, {"recv_flag", "0"},
          {"create_emp_id", std::to_string(userId())}, {"create_time", "1700000000"}}}));
  }
  // Someone in the demo organisation other than the user.
  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }
  void TearDown() override {
    transfers_->setTimeoutSeconds(0);  // it holds for every later transfer
    // Released while the base fixture is still up, and before screen_, which it was constructed
    // with.
    transfers_.reset();
    ImScreenFixture::TearDown();
  }
  imserver::MessageFiles& files() { return servers().files().messageFiles(); }

  // msgFlag decides the sender: 0 makes the user the author, any other value the peer. The types
  // used here are 1 for a picture, 2 for a voice clip and 4 for a file. A message the store
  // refuses gives -1, so tests that depend on the record check it with stored().
  int32_t storeRecord(int type, const std::string& body, const std::string& name, const std::string& size,
                      int msgFlag, int sendFlag) {
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(msgFlag == 0 ? userId() : peerId())},
          {"msg_type", std::to_string(type)}, {"msg_body", body}, {"msg_time", "1700000000"},
          {"read_flag", "0"}, {"msg_flag", std::to_string(msgFlag)}, {"send_flag", std::to_string(sendFlag)},
          {"file_name", name}, {"file_size", size}}}));
    return stored ? (*stored)["msg_id"].get<int32_t>() : -1;
  }
  // Reads from the message store, not from a screen, so it shows what was saved even when no
  // screen holds the record.
  std::shared_ptr<ConvRecord> stored(int32_t id) {
    return OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id));
  }
  // The download row is found by the message id in text form. The states the tests expect are 1
  // for finished, 3 for running, 4 for failed, 5 for stopped and 6 for expired.
  int downloadRow(int32_t id) {
    return FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id)).download_state;
  }
  // Puts the stored record into the screen's list, as a chat shows it.
  int32_t listed(int32_t id) {
    // Skips a record the store does not have, so the screen's list holds no null entries. The id
    // comes back to let the call sit inside the call that starts the transfer.
    if (auto r = stored(id)) screen_.listed[id] = r;
    return id;
  }
  // Also true at once when nothing was started, so an idle answer alone proves no download. Tests
  // go on to check the row, the flags or the file.
  bool waitIdle(int32_t id) {
    return pumpUntil([&] { return !transfers_->isTransferring(id); });
  }

  // Declared before transfers_ so that it is destroyed after it; transfers_ is built on this
  // screen.
  ListScreen screen_;
  std::unique_ptr<ChatFileTransfers> transfers_;
};

// Two records share one service key, but only the first is listed and downloaded. The expiry has
// to reach the second through the key, since no screen shows it and no transfer ran for it.
TEST_F(ChatFileTransfersTest, ExpiryOfARecordNotOnScreenIsStored) {
  const std::string key = files().putFile("contents");
  const int32_t a = storeRecord(4, key, "plan.txt", "8", 1, 1);
  const int32_t b = storeRecord(4, key, "plan.txt", "8", 1, 1);
  ASSERT_TRUE(stored(a) && stored(b)) << a << " " << b;
  files().expire(key);
  transfers_->downloadResumeFile(listed(a));
  ASSERT_TRUE(waitIdle(a));
  EXPECT_EQ(downloadRow(a), 6);
  ASSERT_TRUE(stored(a) && stored(b));
  EXPECT_EQ(stored(a)->send_flag.get(), 5);
  EXPECT_EQ(stored(b)->send_flag.get(), 5);
  // One notice for the key, although two records carry it.
  EXPECT_EQ(screen_.expired, std::vector<std::string>{key});
}

// A record that is not in the screen's list (scrolled out of a reloaded
// list, deleted meanwhile) starts no download on any road.
TEST_F(ChatFileTransfersTest, ARecordNotInTheListStartsNoDownload) {
  const std::string key = files().putFile("contents");
  const int32_t id = storeRecord(4, key, "plan.txt", "8", 1, 1);
  // Requests may already have been logged, so the test compares with this count instead of with
  // zero.
  const size_t seen = files().requests().size();
  // Member pointers run each way to start a download through the same checks; a new start method
  // belongs in this list.
  for (auto start : {&ChatFileTransfers::onClickFile, &ChatFileTransfers::startDownload,
                     &ChatFileTransfers::downloadFile, &ChatFileTransfers::downloadResumeFile}) {
    ((*transfers_).*start)(id);
    EXPECT_FALSE(transfers_->isTransferring(id));
  }
  // Lets work queued by the four calls run first. Otherwise a request waiting in the loop would be
  // missed by the count below.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(files().requests().size(), seen);
  // An empty download_id is how a missing row reads: the refused starts must not leave one behind.
  EXPECT_TRUE(FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id)).download_id.empty());
  // Listed, the same tap downloads it.
  transfers_->onClickFile(listed(id));
  ASSERT_TRUE(waitIdle(id));
  EXPECT_EQ(downloadRow(id), 1);
}

// A picture the server no longer has is not left "downloading": the row and
// the record say it has expired, received or own.
TEST_F(ChatFileTransfersTest, AnExpiredPictureLeavesNoRowDownloading) {
  for (int msgFlag : {1, 0}) {
    SCOPED_TRACE(msgFlag);
    const std::string key = files().putFile("picture bytes");
    const int32_t id = storeRecord(1, key, "", "13", msgFlag, 1);
    auto record = stored(id);
    ASSERT_TRUE(record);
    ShowingScreen showing;
    showing.show(record);
    // The screen is built and filled before the transfers object that uses it, and is destroyed
    // after it. The same order holds wherever a test makes its own screen.
    ChatFileTransfers shownTransfers(showing);
    files().expire(key);
    shownTransfers.downloadResumeFile(id);
    // Waits through transfers_, although shownTransfers started the download: running transfers
    // are looked up by message id, whichever object began them.
    ASSERT_TRUE(waitIdle(id));
    EXPECT_EQ(downloadRow(id), 6);
    EXPECT_EQ(record->download_flag.get(), 6);
    // Here the shown record gets -1, whereas the expired file records in the test above are stored
    // with 5. The expiry of a picture is carried by download_flag.
    EXPECT_EQ(record->send_flag.get(), -1);
    EXPECT_FALSE(record->isDownLoading.get());
  }
}

// A picture the chat fetches is kept at its display size (1280 pixels on
// the longer side at most), as JPEG under its ".png" name.
TEST_F(ChatFileTransfersTest, AFetchedPictureIsKeptAtItsDisplaySizeAsJpeg) {
  using platform::ui::Color;
  using platform::ui::Image;
  // Twice the limit on the longer side, so the expected result is exact: 2560 becomes 1280, and
  // 1920 halves to 960, which keeps the 4:3 shape.
  auto png = Image::filled(Color::rgb255(40, 120, 200), {2560, 1920}, 1)->pngData();
  ASSERT_TRUE(png);
  const std::string key = files().putFile(*png, "pic.png");
  const int32_t id = storeRecord(1, key, "", std::to_string(png->size()), 1, 1);
  ShowingScreen showing;
  showing.show(stored(id));
  ChatFileTransfers shownTransfers(showing);
  shownTransfers.downloadResumeFile(id);
  ASSERT_TRUE(waitIdle(id));
  // The record was stored without a file name, so the picture is looked for under its service key.
  const fs::path path = fs::path(StringUtil::newRcvFilePath()) / (key + ".png");
  auto bytes = platform::readWholeFile(path);
  ASSERT_TRUE(bytes);
  // Makes the byte access below valid. A PNG starts with 0x89, so a picture kept as it was sent
  // would fail the 0xFF check.
  ASSERT_GT(bytes->size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xFF);  // JPEG
  auto kept = Image::fromFile(path);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size().width, 1280);
  EXPECT_EQ(kept->size().height, 960);
  EXPECT_EQ(downloadRow(id), 1);
}

// Two downloads run at once and end differently. The full one ends in state 1. The empty one
// counts as failed even though its stated size of 0 matches what came: row 4 and a stored
// send_flag of -1.
TEST_F(ChatFileTransfersTest, FinishedDownloadLeavesNoRowDownloading) {
  const std::string body = std::string(200000, 'x');
  const std::string key = files().putFile(body);
  const int32_t ok = storeRecord(4, key, "a.bin", "200000", 1, 1);
  const std::string empty = files().putFile("");
  const int32_t hollow = storeRecord(4, empty, "b.bin", "0", 1, 1);
  transfers_->downloadResumeFile(listed(ok));
  transfers_->downloadResumeFile(listed(hollow));
  ASSERT_TRUE(waitIdle(ok) && waitIdle(hollow));
  EXPECT_EQ(downloadRow(ok), 1);
  EXPECT_EQ(downloadRow(hollow), 4);
  EXPECT_EQ(stored(hollow)->send_flag.get(), -1);
}

// A file is no larger than its message says: a service sending more is
// refused, and neither the file nor a partial one stays. A voice clip's
// size is its seconds and bounds nothing.
TEST_F(ChatFileTransfersTest, ADownloadPastItsStatedSizeIsRefusedAndLeavesNothing) {
  // The message states 1000 bytes while the service holds 200000, so the limit is passed long
  // before the end of the file.
  const std::string key = files().putFile(std::string(200000, 'o'));
  const int32_t id = storeRecord(4, key, "over.bin", "1000", 1, 1);
  transfers_->downloadResumeFile(listed(id));
  ASSERT_TRUE(waitIdle(id));
  EXPECT_EQ(downloadRow(id), 4);
  EXPECT_FALSE(stored(id)->isFileExists.get());
  EXPECT_FALSE(fs::exists(fs::path(StringUtil::newRcvFilePath()) / "over.bin"));
  // The partial file is named after the message id, for example "12_4.zip" for message 12, so it
  // has to be looked for apart from the final name.
  EXPECT_FALSE(fs::exists(fs::path(StringUtil::newRcvFileTemPath()) / (std::to_string(id) + "_4.zip")));
  const std::string clip = files().putFile("#!AMR\n" + std::string(400, 'v'));
  const int32_t voice = storeRecord(2, clip, "clip.amr", "3", 1, 1);
  transfers_->downloadResumeFile(listed(voice));
  ASSERT_TRUE(waitIdle(voice));
  // With an error code, file_size returns the largest value for a missing file instead of
  // throwing, so the comparison fails as an ordinary expectation. The 406 bytes are the 6 of the
  // header plus 400, far above the "3" in file_size.
  std::error_code ec;
  EXPECT_EQ(fs::file_size(fs::path(StringUtil::newRcvFilePath()) / "clip.amr", ec), 406u);
}

// A voice clip's body may carry more after its key ("key_seconds"): both
// roads ask the service by the key alone and store the clip under its own
// file name.
TEST_F(ChatFileTransfersTest, AVoiceClipIsFetchedByTheKeyBeforeTheFirstUnderscore) {
  struct Case {
    const char* what;
    const char* suffix;  // what follows the key in the body
    bool legacy;
  } cases[] = {
      {"resumable, key and more", "_7_amr", false},
      {"resumable, key alone", "", false},
      {"legacy, key and more", "_7", true},
      {"legacy, key alone", "", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string key = files().putFile("#!AMR\n" + std::string(400, 'v'));
    // Counting up gives clip1.amr to clip4.amr, so a clip left by an earlier case cannot satisfy
    // the size check of a later one.
    const std::string name = "clip" + std::to_string(++n) + ".amr";
    const int32_t id = storeRecord(2, key + c.suffix, name, "3", 1, 1);
    const size_t seen = files().requests().size();
    if (c.legacy) {
      transfers_->downloadFile(listed(id));
    } else {
      transfers_->downloadResumeFile(listed(id));
    }
    ASSERT_TRUE(waitIdle(id));
    const auto requests = files().requests();
    // Proves that this case sent a request of its own, so the last entry read below exists and is
    // not left over from the case before.
    ASSERT_GT(requests.size(), seen);
    const auto& asked = requests.back().params;
    // The two roads name the parameter differently: "key" on the legacy one, "token" on the
    // resumable one. With a body of "K_7_amr" the value asked for must be plain "K".
    const auto param = asked.find(c.legacy ? "key" : "token");
    ASSERT_NE(param, asked.end());
    EXPECT_EQ(param->second, key);
    std::error_code ec;
    EXPECT_EQ(fs::file_size(fs::path(StringUtil::newRcvFilePath()) / name, ec), 406u);
  }
}

TEST_F(ChatFileTransfersTest, ADownloadGoesOnAfterItsScreenIsGoneAndAnotherScreenFollowsIt) {
  const std::string body(300000, 'z');
  const std::string key = files().putFile(body);
  const int32_t id = storeRecord(4, key, "long.bin", "300000", 1, 1);
  // The service stops after the first 1000 bytes, which keeps the download running while one
  // screen goes and another comes. It has to be set before the download starts.
  files().pauseNextDownloadAfter(1000, key);
  {
    // Freed with its transfers object: nothing of the download may reach
    // it afterwards.
    auto first = std::make_unique<ShowingScreen>();
    first->show(stored(id));
    // Declared after the screen, so it goes first when the block ends and does not outlive the
    // screen it refers to.
    ChatFileTransfers started(*first);
    started.downloadResumeFile(id);
    // Checked without running the loop: the row must already say running when the start call
    // returns.
    ASSERT_EQ(downloadRow(id), 3);
  }  // the screen that started it is gone
  ASSERT_TRUE(transfers_->isTransferring(id));
  // A screen opened meanwhile reads the record anew and shows the download.
  ShowingScreen later;
  ChatFileTransfers laterTransfers(later);
  auto fresh = stored(id);
  // The order matters: the general properties are set first, then the running transfer is laid
  // over them, and only then is the record shown. The checks below expect the values of the
  // running transfer to be the ones that remain.
  conv::talkSessionUtil::setPropertyOfConvRecord(*fresh);
  laterTransfers.takeOverTransferState(*fresh);
  later.show(fresh);
  EXPECT_TRUE(fresh->isDownLoading.get());
  EXPECT_EQ(fresh->download_flag.get(), 3);
  // The record read from the store gets the live request attached, not just the flags that say it
  // is loading.
  EXPECT_NE(fresh->downloadRequest.get(), nullptr);
  files().releaseHeldDownload();
  ASSERT_TRUE(waitIdle(id));
  EXPECT_EQ(downloadRow(id), 1);
  EXPECT_EQ(testsupport::readFile(conv::talkSessionUtil::getFilePath(*fresh)), body);
  EXPECT_FALSE(later.progress.empty()) << "the later screen saw the bytes come";
  EXPECT_FALSE(fresh->isDownLoading.get());
  EXPECT_TRUE(fresh->isFileExists.get());
  EXPECT_EQ(fresh->download_flag.get(), 1);
  // The finished download must also leave the shared list, or a screen opened later would take
  // over a transfer that has ended.
  EXPECT_FALSE(conv::talkSessionUtil2::getTalkSessionUtil().isRecordInDownloadList(*fresh));
}

TEST_F(ChatFileTransfersTest, AnotherScreenStartsNoSecondDownloadAndItsStopEndsTheOne) {
  const std::string key = files().putFile(std::string(300000, 'q'));
  const int32_t id = storeRecord(4, key, "one.bin", "300000", 1, 1);
  files().holdNextDownloadAfter(1000, key);
  ShowingScreen picker, assistant;
  picker.show(stored(id));
  assistant.show(stored(id));
  ChatFileTransfers pickerTransfers(picker), assistantTransfers(assistant);
  // Counts the GET requests for this file only, with the key either in the path or as a parameter
  // value. Requests for anything else do not disturb the count.
  auto gets = [&] {
    int n = 0;
    for (const auto& r : files().requests()) {
      const bool ofKey = r.path.find(key) != std::string::npos ||
                         std::any_of(r.params.begin(), r.params.end(), [&](const auto& p) { return p.second == key; });
      n += r.method == "GET" && ofKey;
    }
    return n;
  };
  pickerTransfers.downloadResumeFile(id);
  // Waits for the one request to arrive before the other screen acts, so any second one would show
  // up as a count of 2.
  ASSERT_TRUE(pumpUntil([&] { return gets() == 1; }));
  // Every start control of the other screen finds the one that runs.
  assistantTransfers.onClickFile(id);
  assistantTransfers.confirmDownload(id);
  assistantTransfers.downloadFile(id);
  EXPECT_TRUE(assistant.shown[id]->isDownLoading.get()) << "the other screen shows the download";
  // The stop comes from the screen that did not start the download. Both screens hold their own
  // record for the message, and both must end with flag 5 and no loading mark.
  assistantTransfers.onClickFileToStop(id);
  EXPECT_FALSE(pickerTransfers.isTransferring(id));
  EXPECT_EQ(downloadRow(id), 5);
  for (auto* s : {&picker, &assistant}) {
    EXPECT_FALSE(s->shown[id]->isDownLoading.get());
    EXPECT_EQ(s->shown[id]->download_flag.get(), 5);
  }
  // The held bytes are let go only after the stop. A late answer must neither turn the row from 5
  // into finished nor lead to a new request.
  files().releaseHeldDownload();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(gets(), 1);
  EXPECT_EQ(downloadRow(id), 5);
}

TEST_F(ChatFileTransfersTest, DeletingARecordCancelsItsRunningDownload) {
  const std::string key = files().putFile(std::string(300000, 'd'));
  const int32_t id = storeRecord(4, key, "gone.bin", "300000", 1, 1);
  files().pauseNextDownloadAfter(1000, key);
  transfers_->downloadResumeFile(listed(id));
  ASSERT_TRUE(transfers_->isTransferring(id));
  // Read before the deletion, because the file path is worked out from the record and the store no
  // longer has it afterwards.
  auto record = stored(id);
  OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(id));
  // Deleting the message and cancelling its transfer are two steps. This second one ends the
  // download, and the next line expects that at once.
  conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(id);
  EXPECT_FALSE(transfers_->isTransferring(id));
  // The service sends the rest; nobody takes it.
  files().releaseHeldDownload();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(fs::exists(conv::talkSessionUtil::getFilePath(*record)));
  EXPECT_TRUE(FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(std::to_string(id)).download_id.empty())
      << "no row comes back for the deleted record";
}

TEST_F(ChatFileTransfersTest, AnUploadGoesOnAfterItsScreenIsGoneAndAnotherScreenCanStopIt) {
  // A finished upload's message goes out and the server acknowledges it
  // (1); the record the later screen holds says sent (0) until that screen
  // hears the answer.
  struct Case {
    const char* name;
    bool stopLater;
    int sendFlag;
    int shownFlag;
  } cases[] = {{"finished", false, 1, 0}, {"stopped", true, 4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".bin";
    const int32_t id = storeRecord(4, "local", name, "5000", 0, 2);
    // An upload reads the local file from the receive folder under the name derived from the
    // record, so the file must be there before the upload starts.
    testsupport::writeFile(fs::path(StringUtil::newRcvFilePath()) / conv::talkSessionUtil::getFileName(*stored(id)),
                           std::string(5000, 'u'));
    // Late answers keep the upload unfinished while the first screen is destroyed and the second
    // takes over.
    files().setAnswerDelayMillis(300);
    {
      ShowingScreen chat;
      chat.show(stored(id));
      ChatFileTransfers started(chat);
      started.startUpload(id);
      ASSERT_TRUE(started.isTransferring(id));
    }
    ShowingScreen later;
    ChatFileTransfers laterTransfers(later);
    auto fresh = stored(id);
    fresh->send_flag = 1;  // what a stale read would say: the list knows better
    laterTransfers.takeOverTransferState(*fresh);
    later.show(fresh);
    EXPECT_EQ(fresh->send_flag.get(), 2);
    // A stop tap on an uploading record stops the upload: the flag goes from 2 to 4, not to the 5
    // used for a stopped download row.
    if (c.stopLater) laterTransfers.onClickFileToStop(id);
    files().setAnswerDelayMillis(0);
    ASSERT_TRUE(pumpUntil([&] { return !laterTransfers.isTransferring(id); }));
    EXPECT_TRUE(pumpUntil([&] { return stored(id)->send_flag.get() == c.sendFlag; }))
        << "stored send flag " << stored(id)->send_flag.get();
    // The shown record may already have caught up with the stored one or may still lag behind.
    // Only a differing value is compared with shownFlag, so the test does not depend on which
    // comes first.
    if (fresh->send_flag.get() != c.sendFlag) {
      EXPECT_EQ(fresh->send_flag.get(), c.shownFlag);
    }
    EXPECT_FALSE(conv::talkSessionUtil2::getTalkSessionUtil().isRecordInUploadList(*fresh));
    // For the finished case the right side is true, so the body must no longer be "local"; for the
    // stopped case it is false, so the body must still be "local".
    EXPECT_NE(stored(id)->msg_body.get() == "local", !c.stopLater) << "committed under the service's key";
  }
}

TEST_F(ChatFileTransfersTest, LeavingTheUserStopsEveryTransferAndKeepsItStopped) {
  const std::string key = files().putFile(std::string(300000, 'l'));
  const int32_t download = storeRecord(4, key, "left.bin", "300000", 1, 1);
  const int32_t upload = storeRecord(4, "local", "leaving.bin", "5000", 0, 2);
  testsupport::writeFile(fs::path(StringUtil::newRcvFilePath()) / conv::talkSessionUtil::getFileName(*stored(upload)),
                         std::string(5000, 'x'));
  files().pauseNextDownloadAfter(1000, key);
  transfers_->downloadResumeFile(listed(download));
  // The download has to reach the service before everything is stopped, so that there is an answer
  // under way to ignore.
  ASSERT_TRUE(pumpUntil([&] { return !files().requests().empty(); }));
  files().setAnswerDelayMillis(300);
  transfers_->startUpload(upload);
  ASSERT_TRUE(transfers_->isTransferring(download) && transfers_->isTransferring(upload));
  // Called on the class, not on an object, since it covers the transfers of every screen. Both
  // must be gone when it returns, without running the loop.
  ChatFileTransfers::stopAllTransfers();
  EXPECT_FALSE(transfers_->isTransferring(download));
  EXPECT_FALSE(transfers_->isTransferring(upload));
  EXPECT_FALSE(conv::talkSessionUtil2::getTalkSessionUtil().isRecordInDownloadList(*stored(download)));
  EXPECT_FALSE(conv::talkSessionUtil2::getTalkSessionUtil().isRecordInUploadList(*stored(upload)));
  files().releaseHeldDownload();
  files().setAnswerDelayMillis(0);
  // The token answer and the rest of the file still come; nothing of them
  // is stored.
  ASSERT_TRUE(pumpUntil([&] {
    // Finds the upload's token request by its path. Once it has been logged, the loop runs until
    // idle so that late answers have their chance to do harm before the stored state is checked.
    for (const auto& r : files().requests()) {
      if (r.path.find("token") != std::string::npos) return true;
    }
    return false;
  }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(downloadRow(download), 5);
  EXPECT_EQ(stored(upload)->send_flag.get(), 4);
  EXPECT_EQ(stored(upload)->msg_body.get(), "local");
  // No upload row may appear for the stopped record, as a late token answer could otherwise create
  // one.
  EXPECT_TRUE(FileAssistantDOA::getDatabase()->getUploadFileWithUploadid(std::to_string(upload)).upload_id.empty());
}

TEST_F(ChatFileTransfersTest, AStopTapEndsTheDownloadOfAFileTheUserSent) {
  // The user's own file, whose local copy is gone, downloads from the service.
  const std::string key = files().putFile(std::string(300000, 's'));
  const int32_t id = storeRecord(4, key, "own.bin", "300000", 0, 1);
  files().holdNextDownloadAfter(1000, key);
  transfers_->downloadResumeFile(listed(id));
  ASSERT_TRUE(transfers_->isTransferring(id));
  transfers_->onClickFileToStop(id);
  EXPECT_FALSE(transfers_->isTransferring(id));
  EXPECT_EQ(downloadRow(id), 5);
  // The record is the user's own, so a stop could be mistaken for the end of an upload, which
  // would store 4. The 1 it was stored with must stay.
  EXPECT_EQ(stored(id)->send_flag.get(), 1) << "no upload began";
  files().releaseHeldDownload();
}

TEST_F(ChatFileTransfersTest, UploadAnswerCommitsOnlyWithASuccessStatus) {
  struct Case {
    int status;
    int sendFlag;
  } cases[] = {{0, 0}, {500, 3}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string name = "up" + std::to_string(round++) + ".bin";
    const int32_t id = storeRecord(4, "local", name, "5000", 0, 2);
    // round has already moved on, so the contents are 'b' and then 'c'. Different bytes keep the
    // second round from looking like a file that was uploaded in the first.
    testsupport::writeFile(fs::path(StringUtil::newRcvFilePath()) / conv::talkSessionUtil::getFileName(*stored(id)),
                           std::string(5000, char('a' + round)));
    files().setUploadStatus(c.status);
    transfers_->prepareUploadFileWithFileRecord(id);
    // Flag 2 means uploading. Leaving it is the end of the attempt, whether it worked or failed.
    ASSERT_TRUE(pumpUntil([&] { return stored(id)->send_flag.get() != 2; }));
    EXPECT_EQ(stored(id)->send_flag.get(), c.sendFlag);
    // In the failing round the list still holds the first round's id. Comparing the last entry
    // with this id gives false there, as expected, and the empty check guards back().
    EXPECT_EQ(!screen_.announced.empty() && screen_.announced.back() == id, c.sendFlag == 0);
  }
  files().setUploadStatus(0);
}

// The token answer is the service's word: whatever kinds its members come
// in, the upload either goes on with what they say or fails; it never
// stops the program.
TEST_F(ChatFileTransfersTest, ATokenAnswerOfAnyShapeFailsTheUploadOrIsReadAsItSays) {
  struct Case {
    const char* body;
    int sendFlag;
    const char* key;  // the record's body once sent
  } cases[] = {
      {"not json at all", 3, nullptr},
      {R"({"result":7,"token":"t","uploadsize":0})", 3, nullptr},
      {R"({"result":"success","token":["t"],"uploadsize":0})", 3, nullptr},
      {R"({"result":"success","uploadsize":0})", 3, nullptr},
      // The service holds every byte: sent without uploading.
      {R"({"result":"success","token":"held-text","uploadsize":"5000"})", 0, "held-text"},
      {R"({"result":"success","token":4242,"uploadsize":5000.0})", 0, "4242"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string name = "shape" + std::to_string(round++) + ".bin";
    const int32_t id = storeRecord(4, "local", name, "5000", 0, 2);
    testsupport::writeFile(fs::path(StringUtil::newRcvFilePath()) / conv::talkSessionUtil::getFileName(*stored(id)),
                           std::string(5000, char('k' + round)));
    files().setTokenAnswerBody(c.body);
    const size_t before = files().requests().size();
    transfers_->prepareUploadFileWithFileRecord(id);
    // Every shape of answer must bring the record out of 2; an upload left waiting fails here.
    ASSERT_TRUE(pumpUntil([&] { return stored(id)->send_flag.get() != 2; }));
    EXPECT_EQ(stored(id)->send_flag.get(), c.sendFlag);
    // Failing cases have no key. In the others a number is taken as its text, so 4242 becomes
    // "4242", and a size of "5000" or 5000.0 both equal the 5000 bytes of the file.
    if (c.key) {
      EXPECT_EQ(stored(id)->msg_body.get(), c.key);
    }
    // Only requests made in this case are looked at. None may be a POST: a failed token answer
    // ends the upload early, and a complete file needs no bytes sent.
    for (size_t i = before; i < files().requests().size(); ++i) EXPECT_NE(files().requests()[i].method, "POST");
  }
  files().setTokenAnswerBody("");
}

TEST_F(ChatFileTransfersTest, VoiceResentWhenTheServiceHoldsItIsComparedInBytes) {
  const std::string clip(3000, 'v');
  const std::string key = files().putFile(clip);  // the service has every byte
  testsupport::writeFile(fs::path(StringUtil::newRcvFilePath()) / "clip.amr", clip);
  // file_size of a voice clip holds seconds, not bytes.
  const int32_t id = storeRecord(2, "local", "clip.amr", "3", 0, 3);
  // Sets up an earlier failed attempt: a row in state 3 with an old token, and a digest that
  // matches the local clip, so the resend finds a row to continue from.
  FileAssistantDOA::getDatabase()->addOneFileUploadRecord(
      {{"upload_id", std::to_string(id)}, {"userid", std::to_string(userId())}, {"filemd5", util::md5Hex(clip)},
       {"filename", "clip.amr"}, {"filesize", 3000}, {"type", 2}, {"token", "old"},
       {"upload_start_index", 0}, {"upload_state", 3}});
  // The number of all requests so far, used as the place where this resend begins in the log.
  const size_t posts = files().requests().size();
  transfers_->prepareUploadFileWithFileRecord(id);
  // The service holds 3000 bytes and the local clip has 3000, so it is sent without uploading.
  // Measured against the "3" of file_size the two would not agree.
  ASSERT_TRUE(pumpUntil([&] { return stored(id)->send_flag.get() == 0; }));
  EXPECT_EQ(stored(id)->msg_body.get(), key);
  for (size_t i = posts; i < files().requests().size(); ++i) EXPECT_NE(files().requests()[i].method, "POST");
  // The body is now the service key, so the local clip must be found under that key and no longer
  // only as clip.amr.
  EXPECT_TRUE(fs::exists(fs::path(StringUtil::newRcvFilePath()) / (key + ".amr")));
}

}  // namespace
