// Voice clips, pictures and forwarding in the chat screen, against the test
// IM server and its file service: a clip recorded from a tone arrives as AMR
// and plays on the other side; nine album pictures (a tenth refused) go out
// scaled and open in the gallery at the tapped one; a text and a picture are
// forwarded to a person and to a group that exists only on this device; a
// forwarded file the service no longer holds shows as expired.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Conv/chat_file_transfers.h"
#include "Conv/chat_media.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/cl_audio_recorder.h"
#include "FileAssistant/krv_share_thumb_controller.h"
#include "FileAssistant/vistel_view_controller.h"
#include "FileAssistant/zelm_image_pre_view_view_controller.h"
#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "imserver/message_files.h"
#include "platform/atomic_file.h"
#include "platform/audio_player.h"
#include "platform/audio_session.h"
#include "platform/audio_source.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/conv_record.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"

namespace {

using namespace platform::ui;
namespace cmd = imserver::cmd;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string runCommand(const std::string& line) {
  std::string out;
  if (FILE* p = popen(line.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The local id of a stored record.
std::string textOf(const nlohmann::json& answer) {
  const auto& v = answer["msg_id"];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

class ChatMedia : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    chat = talkSessionViewController::getTalkSession();
    ImScreenFixture::SetUp();
    UserDefaults::setMaxSendFileSize(30);  // the resumable file service
    platform::AudioSession::sharedInstance().reset();
    platform::Microphone::setSource(nullptr);
    library = home.path() / "photos";
    fs::create_directories(library);
    AssetsLibrary::setLibraryFolder(library);
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
  }
  void TearDown() override {
    while (ModalPanel::frontPanel()) ModalPanel::frontPanel()->tapButtonAtIndex(0);
    if (chat->presentedViewController()) chat->dismissViewControllerAnimated(false);
    settle();
    if (chat->navigationController()) navigation().popToRootViewControllerAnimated(false);
    chat->setConvId("");
    chat->removeConvNotification();
    platform::Microphone::setSource(nullptr);
    AssetsLibrary::setLibraryFolder({});
    advance(std::chrono::seconds(2));
    ImScreenFixture::TearDown();
  }

  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }

  void open(uint32_t empId) {
    UIAdapterUtil::openConversationAndEmp(*navigation().viewControllers().front(), static_cast<int>(empId),
                                          "peer");
    settle();
    ASSERT_EQ(topScreen(), chat.get());
  }

  std::vector<nlohmann::json> sent() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : received(cmd::kSendMsg)) out.push_back(r.fields);
    return out;
  }
  std::vector<nlohmann::json> sentOfType(int type) const {
    std::vector<nlohmann::json> out;
    for (const auto& f : sent()) {
      if (f.value("msgType", -1) == type) out.push_back(f);
    }
    return out;
  }
  imserver::MessageFiles& files() { return servers().files().messageFiles(); }

  Point middleOf(View& v) {
    const Rect b = v.bounds();
    return v.convertPointToView(Point{b.width() / 2, b.height() / 2}, nullptr);
  }

  // Holds the hold-to-talk button for the time, the finger lifted inside or
  // (cancel) dragged off the button first.
  void holdToTalk(milliseconds held, bool dragOut = false) {
    if (chat->pressButton()->hidden) {
      ASSERT_TRUE(tap(*chat->talkButton()));
    }
    ASSERT_FALSE(chat->pressButton()->hidden);
    const Point p = middleOf(*chat->pressButton());
    ASSERT_TRUE(window().touchDown(p));
    settle();
    // The finger stays down while the clock runs on, tick by tick.
    for (auto left = held; left.count() > 0; left -= milliseconds(100)) advance(std::min(left, milliseconds(100)));
    Point up = p;
    if (dragOut) {
      up = Point{p.x, p.y - 200};
      window().touchMove(up);
      settle();
    }
    window().touchUp(up);
    settle();
  }

  // A picture file of the size in pixels in the photo library.
  void addLibraryPicture(const std::string& name, Size pixels, Color colour) {
    auto image = Image::filled(colour, pixels, 1);
    ASSERT_TRUE(image);
    auto png = image->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(platform::writeFileAtomically(library / name, *png));
  }

  // Opens the add panel and its album item; the picker in front.
  fileassistant::KRVShareThumbController* openAlbum() {
    if (!tap(*chat->picButton())) return nullptr;
    // The panel's first cell (tag 0, as the panel itself).
    View* album = nullptr;
    for (const auto& sub : chat->addScrollview()->subviews()) {
      if (dynamic_cast<Button*>(sub.get()) && sub->tag == 0) album = sub.get();
    }
    if (!album || !tap(*album)) return nullptr;
    auto* nav = dynamic_cast<NavigationController*>(chat->presentedViewController());
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return dynamic_cast<fileassistant::KRVShareThumbController*>(nav->viewControllers().front().get());
  }

  void sendPictures(int n) {
    for (int i = 0; i < n; ++i) {
      addLibraryPicture("p" + std::to_string(i) + ".png", Size{1000, 500}, Color::rgb255(20 * i, 100, 200));
    }
    auto* picker = openAlbum();
    ASSERT_NE(picker, nullptr);
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(tap(*picker->grid()->viewWithTag(fileassistant::KRVShareThumbController::kThumbTagBase + i)));
    }
    const size_t before = sentOfType(1).size();
    ASSERT_TRUE(tap(*picker->sendButton()));
    ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == before + static_cast<size_t>(n); }));
    settle();
    closePanel();
  }

  // A tap on the cover over the list closes the add panel.
  void closePanel() {
    if (!chat->tableBackGroudButton()->hidden) {
      ASSERT_TRUE(tap(*chat->tableBackGroudButton()));
    }
    settle();
  }

  std::shared_ptr<ConvRecord> lastRecord() const {
    return chat->convRecordArray().empty() ? nullptr : chat->convRecordArray().back();
  }

  std::shared_ptr<talkSessionViewController> chat;
  fs::path library;
};

// ----- voice -----

TEST_F(ChatMedia, AClipRecordedFromAToneArrivesAsAmrAndPlaysOnTheOtherSide) {
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  open(peerId());
  holdToTalk(milliseconds(3200));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(2).size() == 1; }));
  const auto request = sentOfType(2).front();
  // Ticks at 0.5, 1.5 and 2.5 seconds: three seconds.
  EXPECT_EQ(request.value("fileSize", 0u), 3u);
  const std::string key = request.value("fileKey", "");
  auto bytes = files().fileBytes(key);
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), conv::kMinAmrBytes);
  EXPECT_EQ(bytes->substr(0, 6), "#!AMR\n");
  const fs::path copy = home.path() / "arrived.amr";
  ASSERT_TRUE(platform::writeFileAtomically(copy, *bytes));
  EXPECT_EQ(runCommand("soxi -t '" + copy.string() + "' 2>&1"), "amr-nb");
  EXPECT_EQ(runCommand("soxi -r '" + copy.string() + "' 2>&1"), "8000");
  auto own = lastRecord();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->msg_type.get(), 2);
  EXPECT_EQ(own->file_size.get(), "3");
  // The send answer comes in on the session's thread: wait for the row to
  // turn to sent, so that its redraw does not fall into the playback below.
  const std::string ownId = std::to_string(own->msgId.get());
  ASSERT_TRUE(pumpUntil([&] { return OrvixDAO::getDatabase()->getConvRecordByMsgId(ownId)->send_flag.get() == 1; }));
  settle();

  // The other side: the clip arrives as a received, unplayed record; a tap
  // on its bubble plays it and clears the mark, also in the store.
  const std::string name = "rcv" + key + ".amr";
  ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / name, *bytes));
  auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
      {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "2"},
        {"msg_body", "rcv" + key}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + 5)},
        {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", name}, {"file_size", "3"},
        {"is_set_redstate", "1"}}}));
  ASSERT_TRUE(stored);
  const std::string id = textOf(*stored);
  chat->setNeedUpdateTag(true);
  chat->viewWillAppear(false);
  settle();
  auto received = lastRecord();
  ASSERT_TRUE(received);
  ASSERT_EQ(std::to_string(received->msgId.get()), id);
  // The received clip's row, looked up by its id each time: the own clip's
  // send answer may come in late and move that row below this one.
  auto receivedRow = [&] {
    const auto& records = chat->convRecordArray();
    for (size_t i = 0; i < records.size(); ++i) {
      if (std::to_string(records[i]->msgId.get()) == id) return static_cast<int>(i);
    }
    return -1;
  };
  // A view of that row's cell as it is now: the read notice's answer may
  // redraw the row at any time.
  auto rowView = [&](int tag) -> View* {
    const int row = receivedRow();
    if (row < 0) return nullptr;
    auto c = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(row));
    return c ? c->contentView().viewWithTag(tag) : nullptr;
  };
  auto lastBubble = [&] { return rowView(500); };
  auto speakerAnimating = [&] {
    auto* speaker = dynamic_cast<ImageView*>(rowView(501));
    return speaker && speaker->animating;
  };
  ASSERT_TRUE(lastBubble());
  ASSERT_TRUE(tap(*lastBubble()));
  EXPECT_EQ(chat->curRecordPath(), conv::talkSessionUtil::getAudioPath(*received));
  EXPECT_EQ(received->is_set_redstate.get(), 0);
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(id)->is_set_redstate.get(), 0);
  EXPECT_TRUE(speakerAnimating());
  // A redraw while the clip plays keeps the row animating.
  chat->chatTableView()->reloadData();
  settle();
  EXPECT_TRUE(speakerAnimating());
  // The clip plays to its end on the clock: the animation stops.
  advance(std::chrono::seconds(5));
  settle();
  EXPECT_EQ(chat->curRecordPath(), "");
  EXPECT_FALSE(speakerAnimating());

  // With the earpiece setting the clip plays there, and the banner says so
  // for two seconds; a second tap stops the clip.
  OrvixUser::getDatabase()->updateReceiverModeState(1, conn::getConn()->userId.get());
  ASSERT_TRUE(lastBubble());
  ASSERT_TRUE(tap(*lastBubble()));
  EXPECT_FALSE(chat->listenModeView()->hidden);
  EXPECT_EQ(platform::AudioSession::sharedInstance().category(), platform::AudioSession::kCategoryPlayAndRecord);
  advance(milliseconds(2100));
  settle();
  EXPECT_TRUE(chat->listenModeView()->hidden);
  ASSERT_TRUE(tap(*lastBubble()));
  EXPECT_EQ(chat->curRecordPath(), "");
  OrvixUser::getDatabase()->updateReceiverModeState(0, conn::getConn()->userId.get());
}

TEST_F(ChatMedia, AShortPressOrAReleaseOffTheButtonSendsNothing) {
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  open(peerId());
  holdToTalk(milliseconds(400));
  EXPECT_FALSE(chat->talkIconWarningView()->hidden);
  EXPECT_TRUE(chat->talkIconView()->hidden);
  advance(milliseconds(1100));
  settle();
  EXPECT_TRUE(chat->talkIconWarningView()->hidden);
  EXPECT_TRUE(chat->pressButton()->userInteractionEnabled);

  holdToTalk(milliseconds(2200), true);
  EXPECT_TRUE(chat->talkIconCancelView()->hidden);
  EXPECT_TRUE(chat->talkIconView()->hidden);
  advance(milliseconds(1500));
  settle();
  EXPECT_TRUE(sentOfType(2).empty());
  for (const auto& r : chat->convRecordArray()) EXPECT_NE(r->msg_type.get(), 2);
}

TEST_F(ChatMedia, TwoClipsInTheSameSecondKeepFilesOfTheirOwn) {
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  open(peerId());
  holdToTalk(milliseconds(1600));
  const std::string first = chat->curAudioName();
  advance(milliseconds(300));  // the finger comes down again
  holdToTalk(milliseconds(1600));
  const std::string second = chat->curAudioName();
  EXPECT_NE(first, second);
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(2).size() == 2; }));
  EXPECT_NE(sentOfType(2)[0].value("fileKey", ""), sentOfType(2)[1].value("fileKey", ""));
}

// ----- pictures -----

TEST_F(ChatMedia, NinePicturesGoOutScaledATenthIsRefusedAndTheGalleryOpensAtTheTappedOne) {
  for (int i = 0; i < 10; ++i) {
    addLibraryPicture("p" + std::to_string(i) + ".png", Size{1000, 500}, Color::rgb255(20 * i, 100, 200));
  }
  open(peerId());
  auto* picker = openAlbum();
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->photos().size(), 10u);
  EXPECT_FALSE(picker->sendButton()->enabled());
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(tap(*picker->grid()->viewWithTag(fileassistant::KRVShareThumbController::kThumbTagBase + i)));
  }
  EXPECT_EQ(picker->sendButton()->currentTitle(), StringUtil::getLocalizableString("send") + "(9)");
  ASSERT_TRUE(tap(*picker->grid()->viewWithTag(fileassistant::KRVShareThumbController::kThumbTagBase + 9)));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  EXPECT_NE(alert->title.find('9'), std::string::npos);
  alert->tapButtonAtIndex(0);
  settle();
  EXPECT_EQ(picker->selectedCount(), 9u);

  // The preview pages through the ticked pictures; its tick unticks one.
  ASSERT_TRUE(tap(*picker->previewButton()));
  auto* preview = dynamic_cast<fileassistant::ZelmImagePreViewViewController*>(topScreen());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->title(), "1 / 9");
  preview->next();
  EXPECT_EQ(preview->title(), "2 / 9");
  // The tick is the right item of the bar.
  ASSERT_EQ(preview->navigationItem().rightBarButtonItems.size(), 1u);
  auto tick = preview->navigationItem().rightBarButtonItems.front();
  EXPECT_EQ(tick->displayTitle(), "[photo_Selection_ok.png]");
  ASSERT_TRUE(tick->press());
  EXPECT_EQ(picker->selectedCount(), 8u);
  EXPECT_EQ(tick->displayTitle(), "[photo_Selection.png]");
  ASSERT_TRUE(tick->press());
  EXPECT_EQ(picker->selectedCount(), 9u);
  picker->navigationController()->popViewControllerAnimated(false);
  settle();

  ASSERT_TRUE(tap(*picker->sendButton()));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == 9; }));
  settle();
  EXPECT_EQ(chat->presentedViewController(), nullptr);  // the picker closed
  // Each picture on the service is a JPEG of the upload size.
  for (const auto& request : sentOfType(1)) {
    auto bytes = files().fileBytes(request.value("fileKey", ""));
    ASSERT_TRUE(bytes);
    auto image = Image::decode(*bytes);
    ASSERT_TRUE(image);
    EXPECT_LE(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelWidth(), 2 * image->pixelHeight());
    EXPECT_EQ(bytes->substr(0, 2), std::string("\xFF\xD8", 2));
  }
  std::vector<std::shared_ptr<ConvRecord>> pictures;
  for (const auto& r : chat->convRecordArray()) {
    if (r->msg_type.get() == 1 && r->msg_flag.get() == 0) pictures.push_back(r);
  }
  ASSERT_EQ(pictures.size(), 9u);
  // Shown as thumbnails: smaller than the picture.
  ASSERT_TRUE(pictures[1]->imageDisplay.get());
  EXPECT_LT(pictures[1]->msgSize.get().width, 320);

  // A tap on the second picture opens the gallery there.
  ASSERT_TRUE(pumpUntil([&] { return pictures[1]->send_flag.get() == 1; }));
  closePanel();
  int index = -1;
  for (int i = 0; i < static_cast<int>(chat->convRecordArray().size()); ++i) {
    if (chat->convRecordArray()[i] == pictures[1]) index = i;
  }
  chat->chatTableView()->scrollToRowAtIndexPath(chat->getIndexPathByIndex(index), TableViewScrollPosition::Middle,
                                               false);
  settle();
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(index));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(*cell->contentView().viewWithTag(400)));
  auto* gallery = dynamic_cast<fileassistant::VistelViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  // Pictures the demo conversation held before ours come first.
  const int before = gallery->numberOfPhotos() - 9;
  ASSERT_GE(before, 0);
  const int at = before + 1;
  EXPECT_EQ(gallery->currentIndex(), at);
  EXPECT_EQ(gallery->title(), std::to_string(at + 1) + "/" + std::to_string(before + 9));
  ASSERT_EQ(chat->networkImagesArr().size(), static_cast<size_t>(before + 9));
  EXPECT_NE(chat->networkImagesArr()[at].find("token=" + pictures[1]->msg_body.get()), std::string::npos);
  EXPECT_NE(chat->networkThumbnailImagesArr()[at].find("type=2"), std::string::npos);
  // The shown picture and its neighbours are loaded ahead.
  EXPECT_TRUE(pumpUntil([&] {
    return gallery->isLoaded(at - 1) && gallery->isLoaded(at) && gallery->isLoaded(at + 1);
  }));
  gallery->next();
  EXPECT_EQ(gallery->title(), std::to_string(at + 2) + "/" + std::to_string(before + 9));
  EXPECT_TRUE(pumpUntil([&] { return gallery->isLoaded(at + 2); }));
  gallery->toggleZoom();
  EXPECT_EQ(gallery->zoomScale(), fileassistant::VistelViewController::kMaxZoom);
  gallery->backAction();
  settle();
  EXPECT_EQ(topScreen(), chat.get());
}

TEST_F(ChatMedia, TheGalleryLoadsAPictureItDoesNotHoldFromTheService) {
  open(peerId());
  // A received picture whose file is only on the service.
  auto png = Image::filled(Color::rgb255(200, 10, 10), Size{300, 200}, 1)->pngData();
  const std::string key = files().putFile(*png, "pic.png");
  auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
      {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "1"},
        {"msg_body", key}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "1"},
        {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", key + ".png"}, {"file_size", "10"}}}));
  ASSERT_TRUE(stored);
  auto record = OrvixDAO::getDatabase()->getConvRecordByMsgId(textOf(*stored));
  chat->enterLargePhotoesViewWithCurrentConvRecord(*record);
  settle();
  auto* gallery = dynamic_cast<fileassistant::VistelViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  // The demo conversation may hold pictures of its own: ours is the last.
  EXPECT_EQ(gallery->currentIndex(), gallery->numberOfPhotos() - 1);
  EXPECT_NE(chat->networkImagesArr()[gallery->currentIndex()].find(key), std::string::npos);
  // Ours, not a demo picture that the cache may already hold.
  const int ours = gallery->currentIndex();
  ASSERT_TRUE(pumpUntil([&] {
    return gallery->isLoaded(ours) && fs::exists(conv::talkSessionUtil::getBigPicPath(*record));
  }));
  EXPECT_TRUE(gallery->savePhoto());
  settle();
  gallery->backAction();
  settle();
}

TEST_F(ChatMedia, AnUploadStoppedWhileItsTokenIsAskedForIsNeitherUploadedNorCommitted) {
  open(peerId());
  auto jpeg = Image::filled(Color::rgb255(0, 200, 0), Size{64, 64}, 1)->jpegData(0.5);
  ASSERT_TRUE(platform::writeFileAtomically(fs::path(StringUtil::newRcvFilePath()) / "stopme.png", *jpeg));
  auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
      {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(userId())}, {"msg_type", "1"},
        {"msg_body", "stopme"}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "0"},
        {"msg_flag", "0"}, {"send_flag", "2"}, {"file_name", "stopme.png"},
        {"file_size", std::to_string(jpeg->size())}}}));
  ASSERT_TRUE(stored);
  const int32_t id = std::stoi(textOf(*stored));
  files().setAnswerDelayMillis(200);
  auto& transfers = chat->mediaTransfers();
  transfers.startUpload(id);
  EXPECT_TRUE(transfers.isTransferring(id));
  transfers.stopUpload(id);
  EXPECT_FALSE(transfers.isTransferring(id));
  auto tokenAsked = [&] {
    for (const auto& r : files().requests()) {
      if (r.path.find("FilesService/token") != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(pumpUntil(tokenAsked));
  // The late answer is served; nothing may follow it.
  pumpUntil([] { return false; }, milliseconds(800));
  files().setAnswerDelayMillis(0);
  for (const auto& r : files().requests()) EXPECT_EQ(r.path.find("FilesService/upload"), std::string::npos);
  EXPECT_FALSE(transfers.isTransferring(id));
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id))->send_flag.get(), 4);
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id))->msg_body.get(), "stopme");
}

TEST_F(ChatMedia, AFailedPictureUploadGoesAgainFromItsFailureMark) {
  addLibraryPicture("one.png", Size{400, 300}, Color::rgb255(10, 10, 200));
  open(peerId());
  files().setUploadStatus(500);
  auto* picker = openAlbum();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(tap(*picker->grid()->viewWithTag(fileassistant::KRVShareThumbController::kThumbTagBase)));
  ASSERT_TRUE(tap(*picker->sendButton()));
  ASSERT_TRUE(pumpUntil([&] { return lastRecord() && lastRecord()->send_flag.get() == 3; }));
  settle();
  EXPECT_TRUE(sentOfType(1).empty());
  files().setUploadStatus(0);
  closePanel();
  const int n = static_cast<int>(chat->convRecordArray().size());
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
  ASSERT_TRUE(cell);
  View* mark = cell->contentView().viewWithTag(301);
  ASSERT_TRUE(mark);
  ASSERT_TRUE(tap(*mark));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  alert->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == 1; }));
  EXPECT_TRUE(files().fileBytes(sentOfType(1).front().value("fileKey", "")));
}

// ----- forwarding -----

class ChatForward : public ChatMedia {
 protected:
  // Long-presses the last row and chooses "forward": the picker in front.
  ForwardingRecentViewController* forwardLast() {
    const int n = static_cast<int>(chat->convRecordArray().size());
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
    if (!cell || !longPress(*cell)) return nullptr;
    auto& menu = MenuController::shared();
    const std::string label = StringUtil::getLocalizableString("forward");
    for (size_t i = 0; i < menu.menuItems.size(); ++i) {
      if (menu.menuItems[i].title == label) {
        menu.tapItemAtIndex(static_cast<int>(i));
        break;
      }
    }
    settle();
    auto* nav = dynamic_cast<NavigationController*>(chat->presentedViewController());
    if (!nav) return nullptr;
    return dynamic_cast<ForwardingRecentViewController*>(nav->viewControllers().front().get());
  }

  // Taps the row of the conversation and confirms.
  void chooseTarget(ForwardingRecentViewController& picker, const std::string& convId) {
    int row = -1;
    for (size_t i = 0; i < picker.itemArray().size(); ++i) {
      if (picker.itemArray()[i]->conv_id.get() == convId) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0) << convId;
    ASSERT_TRUE(tapRow(*picker.personTable(), IndexPath{0, row}));
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    ASSERT_TRUE(alert);
    alert->tapButtonAtIndex(1);
    settle();
  }

  void addLocalGroup(const std::string& id) {
    auto db = OrvixDAO::getDatabase();
    db->addConversation(nlohmann::json::array(
        {{{"conv_id", id}, {"conv_type", "1"}, {"conv_title", "本机讨论组"}, {"recv_flag", "0"},
          {"create_emp_id", std::to_string(userId())}, {"create_time", "1700000000"}, {"last_msg_id", "-1"}}}));
    nlohmann::json rows = nlohmann::json::array();
    for (uint32_t e : {userId(), 1002u, 1003u, 1004u}) {
      rows.push_back({{"conv_id", id}, {"emp_id", std::to_string(e)}});
    }
    db->addConvEmp(rows);
  }

  void addPersonConversation(uint32_t empId) {
    OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
        {{{"conv_id", std::to_string(empId)}, {"conv_type", "0"}, {"conv_title", "person"}, {"recv_flag", "0"},
          {"create_emp_id", std::to_string(userId())}, {"create_time", "1700000000"}}}));
  }
};

TEST_F(ChatForward, ATextAndAPictureGoToAPersonAndToAGroupCreatedOnTheWay) {
  const uint32_t other = userId() == 1004 ? 1005 : 1004;
  addPersonConversation(other);
  addLocalGroup("g-local-fwd");
  open(peerId());
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(type("转发这一条"));
  pressReturn();
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 1; }));
  settle();
  chat->tableBackGroudAction();
  settle();

  // The text to a person: sent at once, shown as sent.
  auto* picker = forwardLast();
  ASSERT_NE(picker, nullptr);
  chooseTarget(*picker, std::to_string(other));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 2; }));
  EXPECT_EQ(sentOfType(0)[1].value("receiverId", 0u), other);
  EXPECT_EQ(sentOfType(0)[1].value("text", ""), "转发这一条");
  settle();
  // The "sent" tip, once the copy went out; it goes by itself.
  EXPECT_TRUE(KRVLoadingView::currentIndicator().isShowing());
  advance(milliseconds(600));
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());

  // The text to the group that exists only here: created first, then sent
  // into it.
  picker = forwardLast();
  ASSERT_NE(picker, nullptr);
  chooseTarget(*picker, "g-local-fwd");
  ASSERT_TRUE(pumpUntil([&] { return !received(cmd::kCreateGroup).empty(); }));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 3; }));
  EXPECT_EQ(sentOfType(0)[2].value("groupId", ""), "g-local-fwd");
  settle();
  advance(milliseconds(600));
  settle();

  // A picture to the person: a copy of its own, uploaded again, then sent.
  sendPictures(1);
  picker = forwardLast();
  ASSERT_NE(picker, nullptr);
  chooseTarget(*picker, std::to_string(other));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == 2; }));
  const auto copy = sentOfType(1)[1];
  EXPECT_EQ(copy.value("receiverId", 0u), other);
  EXPECT_TRUE(files().fileBytes(copy.value("fileKey", "")));
  // The copy is stored in the target conversation, not in the open one.
  for (const auto& r : chat->convRecordArray()) EXPECT_EQ(r->conv_id.get(), std::to_string(peerId()));
}

TEST_F(ChatForward, AGroupTheUserLeftIsRefusedAndNothingIsStored) {
  auto db = OrvixDAO::getDatabase();
  db->addConversation(nlohmann::json::array(
      {{{"conv_id", "g-left"}, {"conv_type", "1"}, {"conv_title", "left"}, {"recv_flag", "0"},
        {"create_emp_id", "1002"}, {"create_time", "1700000000"}}}));
  db->addConvEmp(nlohmann::json::array({{{"conv_id", "g-left"}, {"emp_id", "1002"}}}));
  open(peerId());
  ASSERT_TRUE(tap(*chat->messageTextField()));
  ASSERT_TRUE(type("hello"));
  pressReturn();
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 1; }));
  chat->tableBackGroudAction();
  settle();
  auto* picker = forwardLast();
  ASSERT_NE(picker, nullptr);
  int row = -1;
  for (size_t i = 0; i < picker->itemArray().size(); ++i) {
    if (picker->itemArray()[i]->conv_id.get() == "g-left") row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  ASSERT_TRUE(tapRow(*picker->personTable(), IndexPath{0, row}));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  EXPECT_NE(alert->title, StringUtil::getLocalizableString("group_sure_sendTo"));
  alert->tapButtonAtIndex(0);
  settle();
  EXPECT_TRUE(db->getConvRecordByAndLimitAndOffset("g-left", 10, 0).empty());
}

TEST_F(ChatForward, AForwardedFileIsCheckedOnTheServiceAndAnExpiredOneShowsExpired) {
  open(peerId());
  struct Case {
    bool expired;
    int sendFlag;  // once the check answered
  };
  for (const Case c : {Case{false, 1}, Case{true, 5}}) {
    const std::string key = files().putFile("file bytes", "report.txt");
    if (c.expired) files().expire(key);
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(userId())}, {"msg_type", "4"},
          {"msg_body", key}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "0"},
          {"msg_flag", "0"}, {"send_flag", "6"}, {"file_name", "report.txt"}, {"file_size", "10"}}}));
    ASSERT_TRUE(stored);
    const std::string id = textOf(*stored);
    auto record = OrvixDAO::getDatabase()->getConvRecordByMsgId(id);
    record->conv_type = 0;
    chat->sendForwardFileMsg(record);
    ASSERT_TRUE(pumpUntil([&] {
      return OrvixDAO::getDatabase()->getConvRecordByMsgId(id)->send_flag.get() == c.sendFlag;
    })) << c.expired;
    bool asked = false;
    for (const auto& r : files().requests()) {
      if (r.params.count("act") && r.params.at("act") == "q" && r.params.count("token") && r.params.at("token") == key) {
        asked = true;
      }
    }
    EXPECT_TRUE(asked);
    while (ModalPanel::frontPanel()) ModalPanel::frontPanel()->tapButtonAtIndex(0);
    settle();
  }
}

}  // namespace
