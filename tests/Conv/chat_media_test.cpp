// Voice clips, pictures and forwarding in the chat screen, against the test
// IM server and its file service: a clip recorded from a tone arrives as AMR
// and plays on the other side; nine album pictures (a tenth refused) go out
// scaled and open in the gallery at the tapped one; a text and a picture are
// forwarded to a person and to a group that exists only on this device; a
// forwarded file the service no longer holds shows as expired.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Conv/chat_file_transfers.h"
#include "Conv/chat/message_menu.h"
#include "Conv/chat/voice_input.h"
#include "Conv/chat/chat_forwarding.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/list/mass_cells.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "Conv/render/input_text_view.h"
#include "Conv/talk_session_view_controller.h"
#include "FileAssistant/audio_type_choose_view_controller.h"
#include "FileAssistant/cl_audio_recorder.h"
#include "FileAssistant/krv_share_thumb_controller.h"
#include "FileAssistant/trevik_photo.h"
#include "FileAssistant/voice_codec.h"
#include "FileAssistant/trevik_view_controller.h"
#include "FileAssistant/zelm_image_pre_view_view_controller.h"
#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "imserver/message_files.h"
#include "platform/ui/application.h"
#include "platform/atomic_file.h"
#include "platform/notification_center.h"
#include "platform/proximity_sensor.h"
#include "platform/url_cache.h"
#include "util/http_fetch.h"
#include "platform/audio_player.h"
#include "platform/audio_session.h"
#include "platform/audio_source.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/button.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"
#include "session/conn.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/records/conv_record.h"
#include "store/records/server_config.h"
#include "support/bounded_wait.h"
#include "support/chat_fixture.h"
#include "support/tone_clip.h"
#include "util/tunables.h"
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
  if (FILE* p = popen(testsupport::withTimeLimit(line).c_str(), "r")) {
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

// Sets the system version for a scope.
struct ScopedSystemVersion {
  explicit ScopedSystemVersion(const std::string& v) : saved(platform::ui::Device::current().systemVersion) {
    platform::ui::Device::current().systemVersion = v;
  }
  ~ScopedSystemVersion() { platform::ui::Device::current().systemVersion = saved; }
  std::string saved;
};

// The network as the tests want it; no connecting on its own.
class NetworkAs : public session::SessionManagerHooks {
 public:
  NetworkAs(bool up, int type) : up_(up), type_(type) {}
  bool isNetworkOk() const override { return up_; }
  int netType() const override { return type_; }
  bool needAutoConnect() override { return false; }

 private:
  bool up_;
  int type_;
};

class ChatMedia : public testsupport::ChatScreenFixture {
 protected:
  void SetUp() override {
    ChatScreenFixture::SetUp();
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
    // A permission case that stopped half way leaves the library as it was.
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
    AssetsLibrary::setAccessRequestAnswer(AuthorizationStatus::Authorized);
    advance(std::chrono::seconds(2));
    ChatScreenFixture::TearDown();
  }

  uint32_t peerId() const { return userId() == 1002 ? 1003 : 1002; }

  void open(uint32_t empId) {
    UIAdapterUtil::openConversationAndEmp(*navigation().viewControllers().front(), static_cast<int>(empId),
                                          "peer");
    settle();
    ASSERT_EQ(topScreen(), chat.get());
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
    // The library is read off the main thread; the picker opens on its answer.
    if (!pumpUntil([&] { return chat->presentedViewController() != nullptr; })) {
      ADD_FAILURE() << "waited for the picker on the library's answer";
      return nullptr;
    }
    settle();
    auto* nav = dynamic_cast<NavigationController*>(chat->presentedViewController());
    if (!nav || nav->viewControllers().empty()) return nullptr;
    return dynamic_cast<fileassistant::KRVShareThumbController*>(nav->viewControllers().front().get());
  }

  // Ticks (or unticks) the grid's thumbnail by its corner button, its row
  // scrolled into view first.
  bool tickThumb(fileassistant::KRVShareThumbController& picker, int i) {
    const int per = fileassistant::ZelmAsset::perRow();
    picker.tableView()->scrollToRowAtIndexPath(IndexPath{0, i / per}, TableViewScrollPosition::Middle, false);
    settle();
    auto* button = picker.zelmAssets().at(static_cast<size_t>(i))->overlayView();
    return button && tap(*button);
  }

  void sendPictures(int n) {
    for (int i = 0; i < n; ++i) {
      addLibraryPicture("p" + std::to_string(i) + ".png", Size{1000, 500}, Color::rgb255(20 * i, 100, 200));
    }
    auto* picker = openAlbum();
    ASSERT_NE(picker, nullptr);
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(tickThumb(*picker, i));
    }
    const size_t before = sentOfType(1).size();
    ASSERT_TRUE(tap(*picker->sendbutton()));
    ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == before + static_cast<size_t>(n); }));
    settle();
    closePanel();
  }

  // A tap on the cover over the list closes the add panel.
  void closePanel() {
    // As a person does, wait until the sending indicator is gone and takes
    // no more touches.
    ASSERT_TRUE(pumpUntil([] { return !platform::ui::Application::shared().isIgnoringInteractionEvents(); }));
    if (!chat->tableBackGroudButton()->hidden) {
      ASSERT_TRUE(tap(*chat->tableBackGroudButton()));
    }
    settle();
  }

  std::shared_ptr<ConvRecord> lastRecord() const {
    return chat->convRecordArray().empty() ? nullptr : chat->convRecordArray().back();
  }

  fs::path library;
};

// ----- voice -----

// What a finished recording left decides whether it goes: no WAV or an
// empty one, or an AMR file under 200 bytes (deleted), sends nothing; 200
// bytes make a voice record of the counted seconds.
TEST_F(ChatMedia, AFinishedRecordingGoesOnlyWithAWholeEnoughClip) {
  open(peerId());
  struct Case {
    const char* stem;
    int wavBytes;  // -1: no WAV file
    size_t amrBytes;
    bool sent;
  } cases[] = {
      {"1700000101", -1, 500, false},
      {"1700000102", 0, 500, false},
      {"1700000103", 100, 199, false},
      {"1700000104", 100, 200, true},
  };
  const fs::path recorders = CL_AudioRecorder::recordersFolder();
  const fs::path received = StringUtil::newRcvFilePath();
  std::error_code ec;
  fs::create_directories(recorders, ec);
  fs::create_directories(received, ec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    const std::string wav = std::string(c.stem) + ".wav";
    const fs::path amr = received / (std::string(c.stem) + ".amr");
    if (c.wavBytes >= 0) {
      ASSERT_TRUE(platform::writeFileAtomically(recorders / wav, std::string(c.wavBytes, 'w')));
    }
    ASSERT_TRUE(platform::writeFileAtomically(amr, "#!AMR\n" + std::string(c.amrBytes - 6, 'a')));
    const size_t rows = chat->convRecordArray().size();
    chat->recordAudioForUpload(wav, 4);
    settle();
    ASSERT_EQ(chat->convRecordArray().size(), rows + (c.sent ? 1 : 0));
    if (c.sent) {
      auto clip = lastRecord();
      EXPECT_EQ(clip->msg_type.get(), 2);
      EXPECT_EQ(clip->msg_body.get(), c.stem);
      EXPECT_EQ(clip->file_size.get(), "4");
      EXPECT_EQ(clip->file_name.get(), std::string(c.stem) + ".amr");
      EXPECT_TRUE(fs::exists(amr, ec));
    } else {
      // A clip too short to be whole is dropped with its file; the others
      // leave theirs.
      EXPECT_EQ(fs::exists(amr, ec), c.amrBytes >= conv::kMinAmrBytes);
    }
  }
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(2).size() == 1; }));
}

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
  reloadChat();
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

// The right to record: a refusal tells where to give it and records
// nothing (the drag and the release are passed over); a finger lifted
// before the user's answer records nothing either, even when the answer
// is yes.
TEST_F(ChatMedia, ARefusedOrLateRightToRecordRecordsNothing) {
  using Permission = platform::AudioSession::RecordPermission;
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  struct Case {
    const char* name;
    bool userGrants;
    bool liftAtOnce;
    bool hintShown;
  } cases[] = {{"refused", false, false, true}, {"lifted before the answer", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AudioSession::sharedInstance().setRecordPermission(Permission::Undetermined, c.userGrants);
    open(peerId());
    if (chat->pressButton()->hidden) {
      ASSERT_TRUE(tap(*chat->talkButton()));
    }
    const Point p = middleOf(*chat->pressButton());
    ASSERT_TRUE(window().touchDown(p));
    if (c.liftAtOnce) {
      ASSERT_TRUE(window().touchUp(p));
    }
    settle();
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    EXPECT_EQ(alert != nullptr, c.hintShown);
    if (alert) {
      EXPECT_EQ(alert->message, StringUtil::getLocalizableString("chats_talksession_record_hint"));
    }
    EXPECT_TRUE(chat->talkIconView()->hidden);
    EXPECT_FALSE(chat->isRecording());
    if (!c.liftAtOnce) {
      window().touchMove(Point{p.x, p.y - 200});
      settle();
      EXPECT_TRUE(chat->talkIconCancelView()->hidden);
      advance(milliseconds(1500));
      window().touchUp(Point{p.x, p.y - 200});
      settle();
      EXPECT_TRUE(chat->talkIconWarningView()->hidden);
    }
    advance(milliseconds(1500));
    settle();
    EXPECT_TRUE(sentOfType(2).empty());
    while (ModalPanel::frontPanel()) ModalPanel::frontPanel()->tapButtonAtIndex(0);
    platform::AudioSession::sharedInstance().reset();
  }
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

// The phone's answer on the right to record: asked and refused, or refused
// before, the press shows the hint and records nothing, and its release
// sends nothing; asked and granted, the clip goes out.
TEST_F(ChatMedia, ARefusedRightToRecordShowsTheHintAndRecordsNothing) {
  using Permission = platform::AudioSession::RecordPermission;
  struct Case {
    Permission before;
    bool grants;
    bool records;
  };
  const Case cases[] = {
      {Permission::Undetermined, false, false},
      {Permission::Denied, true, false},
      {Permission::Undetermined, true, true},
      {Permission::Granted, true, true},
  };
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  open(peerId());
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before) * 2 + (c.grants ? 1 : 0));
    platform::AudioSession::sharedInstance().setRecordPermission(c.before, c.grants);
    holdToTalk(milliseconds(2200));
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    if (c.records) {
      EXPECT_FALSE(alert);
      ++sent;
      EXPECT_TRUE(pumpUntil([&] { return sentOfType(2).size() == sent; }));
    } else {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message, StringUtil::getLocalizableString("chats_talksession_record_hint"));
      EXPECT_TRUE(chat->talkIconView()->hidden);
      EXPECT_TRUE(chat->talkIconWarningView()->hidden);
      EXPECT_TRUE(chat->picButton()->enabled());
      alert->tapButtonAtIndex(0);
      advance(milliseconds(1500));
      settle();
      EXPECT_EQ(sentOfType(2).size(), sent);
    }
    advance(milliseconds(300));
  }
}

// ----- pictures -----

TEST_F(ChatMedia, NinePicturesGoOutScaledATenthIsRefusedAndTheGalleryOpensAtTheTappedOne) {
  for (int i = 0; i < 10; ++i) {
    addLibraryPicture("p" + std::to_string(i) + ".png", Size{1000, 500}, Color::rgb255(20 * i, 100, 200));
  }
  open(peerId());
  auto* picker = openAlbum();
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->zelmAssets().size(), 10u);
  EXPECT_FALSE(picker->sendbutton()->enabled());
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(tickThumb(*picker, i));
  }
  EXPECT_EQ(picker->sendbutton()->currentTitle(), StringUtil::getLocalizableString("send") + "(9)");
  ASSERT_TRUE(tickThumb(*picker, 9));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  EXPECT_NE(alert->title.find('9'), std::string::npos);
  alert->tapButtonAtIndex(0);
  settle();
  EXPECT_EQ(picker->totalSelectedAssets(), 9);
  EXPECT_EQ(picker->sendbutton()->currentTitle(), StringUtil::getLocalizableString("send") + "(9)");

  // The preview pages through the ticked pictures; its tick unticks one.
  ASSERT_TRUE(tap(*picker->previewbutton()));
  auto* preview = dynamic_cast<fileassistant::ZelmImagePreViewViewController*>(topScreen());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->title(), "1 / 9");
  // Its pages cover the whole screen, under the bar too.
  preview->view()->window()->layoutIfNeeded();
  ScrollView& pages = *preview->scroller();
  EXPECT_EQ(pages.superview()->convertRectToView(pages.frame(), nullptr), Screen::bounds());
  preview->next();
  EXPECT_EQ(preview->title(), "2 / 9");
  // The tick is the right item of the bar, pressed there.
  ASSERT_NE(preview->selectBtn(), nullptr);
  auto tick = preview->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(tick);
  EXPECT_EQ(tick->customView.get(), preview->selectBtn());
  EXPECT_EQ(preview->selectBtn()->accessibilityLabel, "photo_Selection_ok");
  ASSERT_TRUE(tick->press());
  EXPECT_EQ(picker->totalSelectedAssets(), 8);
  EXPECT_EQ(preview->selectBtn()->accessibilityLabel, "photo_Selection");
  // The snapshot keeps the unticked picture, so it can be ticked again.
  EXPECT_EQ(preview->title(), "2 / 9");
  ASSERT_TRUE(tick->press());
  EXPECT_EQ(picker->totalSelectedAssets(), 9);
  picker->navigationController()->popViewControllerAnimated(false);
  settle();

  ASSERT_TRUE(tap(*picker->sendbutton()));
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
  auto tapped = cell->contentView().viewWithTag(400)->shared_from_this();
  ASSERT_TRUE(tap(*tapped));
  // The tapped picture dims for a moment.
  EXPECT_DOUBLE_EQ(tapped->alpha, 0.5);
  auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  auto firstGallery = navigation().viewControllers().back();
  // Pictures the demo conversation held before ours come first.
  const int before = gallery->numberOfPhotos() - 9;
  ASSERT_GE(before, 0);
  const int at = before + 1;
  EXPECT_EQ(gallery->currentIndex(), at);
  EXPECT_EQ(gallery->title(), std::to_string(at + 1) + " / " + std::to_string(before + 9));
  ASSERT_EQ(chat->networkImagesArr().size(), static_cast<size_t>(before + 9));
  EXPECT_NE(chat->networkImagesArr()[at].find("token=" + pictures[1]->msg_body.get()), std::string::npos);
  EXPECT_NE(chat->networkThumbnailImagesArr()[at].find("type=2"), std::string::npos);
  // The shown picture loads; its neighbours only from the cache.
  EXPECT_TRUE(pumpUntil([&] { return gallery->isLoaded(at); }));
  for (int i : {at - 1, at + 1}) {
    const bool cached = fs::exists(fileassistant::TrevikPhoto::cachePathForUrl(chat->networkImagesArr()[i], false));
    EXPECT_EQ(gallery->isLoaded(i), cached) << i;
  }
  gallery->next();
  EXPECT_EQ(gallery->title(), std::to_string(at + 2) + " / " + std::to_string(before + 9));
  EXPECT_TRUE(pumpUntil([&] { return gallery->isLoaded(at + 1); }));
  // A double tap zooms the shown page to three times.
  auto* page = gallery->pageView(gallery->currentIndex());
  ASSERT_TRUE(page);
  page->doubleTapAt(Point{160, 200});
  settle();
  EXPECT_DOUBLE_EQ(page->zoomScale(), 3.0);
  gallery->backButtonPressed();
  settle();
  EXPECT_EQ(topScreen(), chat.get());
  advance(std::chrono::milliseconds(300));
  settle();
  EXPECT_DOUBLE_EQ(tapped->alpha, 1.0);
  // Opened again, the new gallery is the one given the pictures; the first
  // one, still asking, is given none.
  cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(index));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(*cell->contentView().viewWithTag(400)));
  auto* again = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, firstGallery.get());
  EXPECT_EQ(again->numberOfPhotos(), before + 9);
  EXPECT_EQ(static_cast<fileassistant::TrevikViewController&>(*firstGallery).numberOfPhotos(), 0);
  again->backButtonPressed();
  settle();
}

// A thumbnail answer that is not a picture (the service's 404 page) leaves
// no thumbnail file, so the chat's row asks for the thumbnail again later.
TEST_F(ChatMedia, AThumbnailAnswerThatIsNotAPictureIsNotKept) {
  UserDefaults::setMaxSendFileSize(30);
  const std::string url = ServerConfig::getNewSmallPicDownloadUrl() + "no-such-key" +
                          StringUtil::getResumeDownloadAddStr();
  auto photo = fileassistant::TrevikPhoto::initWithThumbnailUrlFullsizeUrl(url, url, nullptr);
  const std::string cached = fileassistant::TrevikPhoto::cachePathForUrl(url, true);
  fs::remove(cached);
  photo->loadThumbnail();
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return !photo->isThumbLoading();
  }));
  EXPECT_EQ(photo->thumbnail(), nullptr);
  EXPECT_FALSE(fs::exists(cached)) << "an error page passes for the thumbnail";
}

// A picture whose download stalls holds up no other: the next one loads
// while the first still waits for its bytes.
TEST_F(ChatMedia, AStalledPictureDoesNotHoldUpTheNextOne) {
  UserDefaults::setMaxSendFileSize(30);
  auto urlOf = [](const std::string& key) {
    return ServerConfig::getNewPicDownloadUrl() + key + StringUtil::getResumeDownloadAddStr();
  };
  const std::string stalled = files().putFile(*Image::filled(Color::rgb255(9, 9, 9), Size{300, 200}, 1)->pngData(),
                                              "stalled.png");
  const std::string next = files().putFile(*Image::filled(Color::rgb255(90, 9, 9), Size{300, 200}, 1)->pngData(),
                                           "next.png");
  files().holdNextDownloadAfter(10, stalled);
  auto first = fileassistant::TrevikPhoto::initWithThumbnailUrlFullsizeUrl(urlOf(stalled), urlOf(stalled), nullptr);
  auto second = fileassistant::TrevikPhoto::initWithThumbnailUrlFullsizeUrl(urlOf(next), urlOf(next), nullptr);
  first->loadFullsize();
  // The first is under way (and held) before the second is asked for.
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& r : files().requests()) {
      if (r.path.find(stalled) != std::string::npos) return true;
      for (const auto& [name, value] : r.params) {
        if (value == stalled) return true;
      }
    }
    return false;
  }));
  second->loadFullsize();
  const bool loaded = pumpUntil([&] {
    settle();
    return second->hasFullsizeLoaded();
  });
  files().releaseHeldDownload();
  EXPECT_TRUE(loaded) << "the second picture waited behind the stalled one";
  EXPECT_TRUE(second->fullsize());
  first->unloadFullsize();
  pumpUntil([&] { return !first->isFullsizeLoading(); }, milliseconds(500));
}

// A full-size picture past its bound (a picture padded with more bytes
// than a phone holds for one) fails in the viewer: nothing is shown, cached
// or kept in the answers' cache, although the bytes would decode.
TEST_F(ChatMedia, AFullSizePicturePastItsBoundFailsAndNothingIsKept) {
  UserDefaults::setMaxSendFileSize(30);
  std::string bytes = *Image::filled(Color::rgb255(9, 90, 9), Size{300, 200}, 1)->pngData();
  bytes.resize(util::fetchLimit(util::FetchKind::kChatPicture).maxBytes + 1, '\0');
  ASSERT_TRUE(Image::decode(bytes)) << "the padding alone would refuse the picture";
  const std::string key = files().putFile(bytes, "padded.png");
  const std::string url = ServerConfig::getNewPicDownloadUrl() + key + StringUtil::getResumeDownloadAddStr();
  struct Failures : fileassistant::TrevikPhotoDelegate {
    int failed = 0;
    void galleryPhotoDidFailWithError(fileassistant::TrevikPhoto&, const std::string*) override { ++failed; }
  } failures;
  auto photo = fileassistant::TrevikPhoto::initWithThumbnailUrlFullsizeUrl(url, url, &failures);
  photo->loadFullsize();
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return failures.failed > 0 || photo->hasFullsizeLoaded();
  }));
  EXPECT_EQ(failures.failed, 1);
  EXPECT_EQ(photo->fullsize(), nullptr);
  EXPECT_FALSE(fs::exists(fileassistant::TrevikPhoto::cachePathForUrl(url, false)));
  EXPECT_FALSE(platform::URLCache::sharedURLCache().cachedResponseForRequest(url));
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
  auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  // The demo conversation may hold pictures of its own: ours is the last.
  EXPECT_EQ(gallery->currentIndex(), gallery->numberOfPhotos() - 1);
  EXPECT_NE(chat->networkImagesArr()[gallery->currentIndex()].find(key), std::string::npos);
  // Ours, not a demo picture that the cache may already hold.
  const int ours = gallery->currentIndex();
  ASSERT_TRUE(pumpUntil([&] {
    return gallery->isLoaded(ours) && fs::exists(conv::talkSessionUtil::getBigPicPath(*record));
  }));
  // The answer stays in the shared URL cache, whose memory the load set.
  EXPECT_EQ(platform::URLCache::sharedURLCache().memoryCapacity(), 1024u * 1024u);
  EXPECT_TRUE(platform::URLCache::sharedURLCache().cachedResponseForRequest(chat->networkImagesArr()[ours]));
  gallery->handleSaveTouch();
  settle();
  auto saved = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->title, StringUtil::getLocalizableString("chats_talksession_message_photo_save_success"));
  saved->tapButtonAtIndex(0);
  gallery->backButtonPressed();
  settle();
}

// Pictures that only the service holds: opening the gallery on the middle
// one downloads that one alone; its neighbours wait until they are shown.
TEST_F(ChatMedia, TheGalleryDownloadsOnlyTheShownPicture) {
  open(peerId());
  std::vector<std::string> keys;
  std::shared_ptr<ConvRecord> middle;
  for (int i = 0; i < 3; ++i) {
    auto png = Image::filled(Color::rgb255(60 * i, 10, 10), Size{120, 80}, 1)->pngData();
    keys.push_back(files().putFile(*png, "g" + std::to_string(i) + ".png"));
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "1"},
          {"msg_body", keys.back()}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + i)},
          {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", keys.back() + ".png"},
          {"file_size", "10"}}}));
    ASSERT_TRUE(stored);
    if (i == 1) middle = OrvixDAO::getDatabase()->getConvRecordByMsgId(textOf(*stored));
  }
  auto fullDownloads = [&](const std::string& key) {
    int n = 0;
    for (const auto& r : files().requests()) {
      auto token = r.params.find("token");
      auto type = r.params.find("type");
      if (token != r.params.end() && token->second == key && type != r.params.end() && type->second == "1") ++n;
    }
    return n;
  };
  chat->enterLargePhotoesViewWithCurrentConvRecord(*middle);
  settle();
  auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  const int shown = gallery->currentIndex();
  ASSERT_TRUE(pumpUntil([&] { return gallery->isLoaded(shown); })) << "waited for the shown picture";
  pumpUntil([] { return false; }, milliseconds(300));
  EXPECT_EQ(fullDownloads(keys[1]), 1);
  EXPECT_EQ(fullDownloads(keys[0]), 0);
  EXPECT_EQ(fullDownloads(keys[2]), 0);
  EXPECT_FALSE(gallery->isLoaded(shown - 1));
  gallery->next();
  ASSERT_TRUE(pumpUntil([&] { return gallery->isLoaded(shown + 1); })) << "waited for the next picture";
  EXPECT_EQ(fullDownloads(keys[2]), 1);
  gallery->backButtonPressed();
  settle();
}

// The album by the library's permission: read only when allowed, asked for
// when not yet determined, and why not otherwise.
TEST_F(ChatMedia, TheAlbumOpensByTheLibrarysPermission) {
  addLibraryPicture("only.png", Size{200, 100}, Color::rgb255(10, 10, 200));
  open(peerId());
  const std::string appName = StringUtil::getAppName();
  struct Case {
    const char* name;
    AuthorizationStatus status;
    AuthorizationStatus answer;  // the user's, when asked
    bool opens;
    const char* alert;  // the title of what shows instead
  } cases[] = {
      {"allowed", AuthorizationStatus::Authorized, AuthorizationStatus::Authorized, true, ""},
      {"asked and granted", AuthorizationStatus::NotDetermined, AuthorizationStatus::Authorized, true, ""},
      {"asked and refused", AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied, false, "app"},
      {"restricted", AuthorizationStatus::Restricted, AuthorizationStatus::Authorized, false, "app"},
      {"denied", AuthorizationStatus::Denied, AuthorizationStatus::Authorized, false, "app"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AssetsLibrary::setAuthorizationStatus(c.status);
    AssetsLibrary::setAccessRequestAnswer(c.answer);
    if (!tap(*chat->picButton())) return;
    View* album = nullptr;
    for (const auto& sub : chat->addScrollview()->subviews()) {
      if (dynamic_cast<Button*>(sub.get()) && sub->tag == 0) album = sub.get();
    }
    ASSERT_TRUE(album && tap(*album));
    pumpUntil([&] { return chat->presentedViewController() != nullptr || ModalPanel::frontPanel() != nullptr; },
              milliseconds(3000));
    settle();
    EXPECT_EQ(chat->presentedViewController() != nullptr, c.opens);
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    if (std::string(c.alert) == "app") {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title, appName);
      EXPECT_EQ(alert->message, StringUtil::getLocalizableString("chats_talksession_message_photo_no_access"));
    } else {
      EXPECT_FALSE(alert);
    }
    while (ModalPanel::frontPanel()) ModalPanel::frontPanel()->tapButtonAtIndex(0);
    if (chat->presentedViewController()) chat->dismissViewControllerAnimated(false);
    settle();
    closePanel();
  }
}

// The camera: its photo goes to the album first, stays on screen for a
// second, then shows in the chat and the camera closes; the same camera
// opens the next time in the same chat, without a flash.
TEST_F(ChatMedia, ACameraPhotoIsSavedShownASecondLaterAndTheCameraIsKept) {
  const fs::path shot = home.path() / "shot.png";
  ASSERT_TRUE(platform::writeFileAtomically(shot, *Image::filled(Color::rgb255(200, 50, 50), Size{1000, 500}, 1)->pngData()));
  ImagePickerController::setCameraImageFile(shot);
  open(peerId());
  auto openCamera = [&]() -> ImagePickerController* {
    if (!tap(*chat->picButton())) return nullptr;
    for (const auto& sub : chat->addScrollview()->subviews()) {
      if (dynamic_cast<Button*>(sub.get()) && sub->tag == 1 && tap(*sub)) break;
    }
    settle();
    return dynamic_cast<ImagePickerController*>(chat->presentedViewController());
  };
  ImagePickerController* camera = openCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->cameraFlashMode, platform::ui::ImagePickerCameraFlashMode::Off);
  const size_t rows = chat->convRecordArray().size();
  const auto inAlbum = [&] { return std::distance(fs::directory_iterator(library), fs::directory_iterator{}); };
  const auto albumBefore = inAlbum();
  ASSERT_TRUE(camera->takePicture());
  settle();
  EXPECT_EQ(inAlbum(), albumBefore + 1);
  advance(milliseconds(900));
  settle();
  EXPECT_EQ(chat->presentedViewController(), camera);
  EXPECT_EQ(chat->convRecordArray().size(), rows);
  advance(milliseconds(200));
  settle();
  ASSERT_EQ(chat->convRecordArray().size(), rows + 1);
  EXPECT_EQ(lastRecord()->msg_type.get(), 1);
  EXPECT_EQ(chat->presentedViewController(), nullptr);
  closePanel();
  EXPECT_EQ(openCamera(), camera);
  camera->cancel();
  settle();
  ImagePickerController::setCameraImageFile({});
}

// A library of two hundred pictures is read while the main loop keeps
// turning: its thumbnails are the library's own, made off the main thread.
TEST_F(ChatMedia, ALargeLibraryIsReadWithoutHoldingTheMainLoop) {
  const auto png = Image::filled(Color::rgb255(30, 90, 160), Size{160, 120}, 1)->pngData();
  for (int i = 0; i < 200; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "big%03d.png", i);
    ASSERT_TRUE(platform::writeFileAtomically(library / name, *png));
  }
  open(peerId());
  ASSERT_TRUE(tap(*chat->picButton()));
  View* album = nullptr;
  for (const auto& sub : chat->addScrollview()->subviews()) {
    if (dynamic_cast<Button*>(sub.get()) && sub->tag == 0) album = sub.get();
  }
  ASSERT_TRUE(album && tap(*album));
  // The tap came back at once: the picker is not there yet.
  EXPECT_EQ(chat->presentedViewController(), nullptr);
  int turns = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!chat->presentedViewController() && std::chrono::steady_clock::now() < deadline) {
    platform::RunLoop::main().post([&turns] { ++turns; });
    platform::RunLoop::main().runUntilIdle();
    std::this_thread::sleep_for(milliseconds(2));
  }
  ASSERT_NE(chat->presentedViewController(), nullptr) << "waited for the picker of 200 pictures";
  EXPECT_GT(turns, 1);
  settle();
  auto* nav = dynamic_cast<NavigationController*>(chat->presentedViewController());
  ASSERT_TRUE(nav);
  auto* picker = dynamic_cast<fileassistant::KRVShareThumbController*>(nav->viewControllers().front().get());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->zelmAssets().size(), 200u);
  chat->dismissViewControllerAnimated(false);
  settle();
  closePanel();
}

// The mark fetches the record again at once, on Wi-Fi and on mobile data
// alike: the tap is the user's word.
TEST_F(ChatMedia, AReceivedRecordWhoseDownloadFailedIsFetchedAgainFromItsFailureMark) {
  open(peerId());
  for (const bool cellular : {false, true}) {
    SCOPED_TRACE(cellular ? "mobile data" : "Wi-Fi");
    session::setSessionManager(std::make_shared<NetworkAs>(true, cellular ? 1 : 0));
    const std::string text = std::string("the whole long text ") + (cellular ? "b" : "a");
    const std::string key = files().putFile(text, "long.txt");
    // The download its row starts breaks off.
    files().dropNextDownloadAfter(0, key);
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "7"},
          {"msg_body", key}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "0"},
          {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", "the whole"},
          {"file_size", std::to_string(text.size())}}}));
    ASSERT_TRUE(stored);
    const int32_t id = std::stoi(textOf(*stored));
    // The chat reads it from the store as it opens.
    reloadChat();
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      const auto& shown = chat->convRecordArray();
      return !shown.empty() && shown.back()->msgId.get() == id;
    }));
    auto record = chat->convRecordArray().back();
    // Its download failed: the failure mark shows beside it, and the rows
    // drawn again do not start it once more.
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return record->download_flag.get() == 4;
    }));
    chat->reloadTableData();
    settle();
    EXPECT_FALSE(record->isDownLoading.get());
    EXPECT_FALSE(fs::exists(conv::talkSessionUtil::getLongMsgPath(*record)));
    const int row = static_cast<int>(chat->convRecordArray().size());
    auto markOf = [&]() -> View* {
      chat->chatTableView()->scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::Bottom, false);
      settle();
      auto cell = chat->chatTableView()->cellForRowAtIndexPath(IndexPath{0, row});
      return cell ? cell->contentView().viewWithTag(301) : nullptr;
    };
    View* mark = markOf();
    ASSERT_TRUE(mark);
    ASSERT_FALSE(mark->hidden) << "no failure mark on the received record";
    ASSERT_TRUE(tap(*mark));
    EXPECT_EQ(ModalPanel::frontPanel(), nullptr) << "a question before the fetch";
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return fs::exists(conv::talkSessionUtil::getLongMsgPath(*record));
    })) << "the record was not downloaded again";
  }
  session::setSessionManager(std::make_shared<NetworkAs>(true, 0));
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
  ASSERT_TRUE(tickThumb(*picker, 0));
  ASSERT_TRUE(tap(*picker->sendbutton()));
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
    picker.personTable()->scrollToRowAtIndexPath(IndexPath{1, row}, TableViewScrollPosition::Middle, false);
    ASSERT_TRUE(tapRow(*picker.personTable(), IndexPath{1, row}));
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

  // A record of the open chat, received from the peer or the user's own,
  // newer than what the chat holds; the chat is read again.
  int32_t storeShown(int type, const std::string& body, const std::string& fileName, uint64_t fileSize,
                     bool received = true) {
    static int later = 100;
    auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(received ? peerId() : userId())},
          {"msg_type", std::to_string(type)}, {"msg_body", body},
          {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + later++)}, {"read_flag", "1"},
          {"msg_flag", received ? "1" : "0"}, {"send_flag", "1"}, {"file_name", fileName},
          {"file_size", std::to_string(fileSize)}}}));
    reloadChat();
    settle();
    return stored ? std::stoi(textOf(*stored)) : -1;
  }

  // The cell of the last row, long-pressed: the titles its menu offers.
  std::vector<std::string> pressLast(std::shared_ptr<TableViewCell>* pressed = nullptr) {
    const int n = static_cast<int>(chat->convRecordArray().size());
    chat->chatTableView()->scrollToRowAtIndexPath(chat->getIndexPathByIndex(n - 1), TableViewScrollPosition::Bottom,
                                                  false);
    settle();
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
    std::vector<std::string> titles;
    if (!cell || !longPress(*cell)) return titles;
    if (pressed) *pressed = cell;
    auto& menu = MenuController::shared();
    if (!menu.isMenuVisible()) return titles;
    for (const auto& item : menu.visibleMenuItems()) titles.push_back(item.title);
    return titles;
  }

  // Long-presses the last row and chooses the item of the key.
  bool chooseOnLast(const std::string& key) {
    const auto titles = pressLast();
    const std::string label = StringUtil::getLocalizableString(key);
    auto it = std::find(titles.begin(), titles.end(), label);
    if (it == titles.end()) {
      MenuController::shared().setMenuVisible(false);
      return false;
    }
    MenuController::shared().tapItemAtIndex(static_cast<int>(it - titles.begin()));
    settle();
    return true;
  }

  ForwardingRecentViewController* presentedPicker() {
    auto* nav = dynamic_cast<NavigationController*>(chat->presentedViewController());
    if (!nav) return nullptr;
    return dynamic_cast<ForwardingRecentViewController*>(nav->viewControllers().front().get());
  }

  std::string frontAlertMessage() {
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    return alert ? alert->message : "";
  }
};

// ----- the first messages of a group made on this device -----

class ChatFirstMessages : public ChatForward {
 protected:
  void TearDown() override {
    im().hold(cmd::kCreateGroup, false);
    im().releaseHeld(cmd::kCreateGroup);
    ChatForward::TearDown();
  }

  // The local group open, its creation requests held at the server.
  void openLocalGroup(const std::string& id) {
    addLocalGroup(id);
    im().hold(cmd::kCreateGroup);
    chat->setLast_msg_id(-1);
    openChat(1, id, "本机讨论组", OrvixDAO::getDatabase()->getAllConvEmpBy(id));
    ASSERT_EQ(topScreen(), chat.get());
  }

  // n album pictures chosen and sent; back once each has been uploaded.
  void sendUploadedPictures(const std::string& convId, int n) {
    for (int i = 0; i < n; ++i) {
      addLibraryPicture("f" + std::to_string(i) + ".png", Size{300, 200}, Color::rgb255(30 * i, 60, 90));
    }
    auto* picker = openAlbum();
    ASSERT_NE(picker, nullptr);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(tickThumb(*picker, i));
    ASSERT_TRUE(tap(*picker->sendbutton()));
    ASSERT_TRUE(pumpUntil([&] { return picturesWithFlag(convId, 0) == n; })) << "the uploads did not finish";
    settle();
  }

  int picturesWithFlag(const std::string& convId, int sendFlag) const {
    int n = 0;
    for (const auto& r : OrvixDAO::getDatabase()->getConvRecordsBeforeAndLimit(convId, std::nullopt, 50)) {
      if (r->msg_type.get() == 1 && r->send_flag.get() == sendFlag) ++n;
    }
    return n;
  }

  std::vector<std::shared_ptr<ConvRecord>> shownPictures() const {
    std::vector<std::shared_ptr<ConvRecord>> out;
    for (const auto& r : chat->convRecordArray()) {
      if (r->msg_type.get() == 1) out.push_back(r);
    }
    return out;
  }

  // The alert with the text of `messageKey` dismissed: nothing went, and
  // the one picture shown is stored and marked as failed.
  void tellsTheCreationEndedWithThePictureFailed(const char* messageKey) {
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, StringUtil::getLocalizableString(messageKey));
    alert->tapButtonAtIndex(0);
    settle();
    closePanel();
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(shownPictures().size(), 1u);
    const int32_t id = shownPictures().front()->msgId.get();
    EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(id))->send_flag.get(), -1);
    View* mark = failMarkOf(id);
    ASSERT_TRUE(mark);
    EXPECT_FALSE(mark->hidden) << "the picture spins with no failure mark";
  }

  // The failure mark of the shown record, its row scrolled into view.
  View* failMarkOf(int32_t msgId) {
    const int i = chat->getArrayIndexByMsgId(msgId);
    if (i < 0) return nullptr;
    chat->chatTableView()->scrollToRowAtIndexPath(chat->getIndexPathByIndex(i), TableViewScrollPosition::Bottom,
                                                  false);
    settle();
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(i));
    return cell ? cell->contentView().viewWithTag(conv::tags::kFailMark) : nullptr;
  }
};

TEST_F(ChatFirstMessages, MessagesSentBeforeTheGroupExistsWaitForOneCreationAndGoOnceEach) {
  openLocalGroup("g-first-1");
  sendUploadedPictures("g-first-1", 2);
  ASSERT_EQ(received(cmd::kCreateGroup).size(), 1u) << "one creation request for both pictures";
  EXPECT_TRUE(sent().empty());
  ASSERT_EQ(im().releaseHeld(cmd::kCreateGroup), 1u);
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() >= 2; }));
  settle();
  // Each picture went once, with its own file, name and size; nothing went
  // twice and no record was made from another's.
  const auto pictures = sentOfType(1);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_NE(pictures[0].value("fileKey", ""), pictures[1].value("fileKey", ""));
  for (const auto& p : pictures) {
    EXPECT_TRUE(files().fileBytes(p.value("fileKey", ""))) << p.dump();
    EXPECT_FALSE(p.value("fileName", "").empty()) << p.dump();
    EXPECT_GT(p.value("fileSize", 0), 0) << p.dump();
  }
  EXPECT_TRUE(sentOfType(0).empty());
  // Both rows show sent.
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    const auto shown = shownPictures();
    return shown.size() == 2 && std::all_of(shown.begin(), shown.end(), [](const auto& r) {
             return r->send_flag.get() == 1;
           });
  })) << "not both answered";
  EXPECT_EQ(picturesWithFlag("g-first-1", 1), 2);
  closePanel();
  // The group now exists: a text goes at once, with no creation request.
  ASSERT_TRUE(typeAndSend("大家好"));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 1; }));
  EXPECT_EQ(received(cmd::kCreateGroup).size(), 1u);
  chat->messageTextField()->resignFirstResponder();
  settle();
}

TEST_F(ChatFirstMessages, APictureKeptForAGroupThatWasNotCreatedShowsFailed) {
  openLocalGroup("g-first-2");
  sendUploadedPictures("g-first-2", 1);
  ASSERT_EQ(received(cmd::kCreateGroup).size(), 1u);
  // The server never answers: the creation's deadline ends the wait.
  auto& indicator = KRVLoadingView::currentIndicator();
  ASSERT_TRUE(pumpUntil([&] {
    advance(std::chrono::seconds(5));
    return !indicator.isShowing();
  }));
  settle();
  tellsTheCreationEndedWithThePictureFailed("group_creat_group_timeout");
  // A late answer to the old request sends nothing.
  im().hold(cmd::kCreateGroup, false);
  im().releaseHeld(cmd::kCreateGroup);
  pumpUntil([] { return false; }, milliseconds(300));
  EXPECT_TRUE(sent().empty());
}

// A refusal of the creation that names no conversation (an empty id, or
// none) answers the creation this screen waits for: the wait ends, the
// user is told, and the first message shows failed rather than waiting.
TEST_F(ChatFirstMessages, ARefusalNamingNoConversationEndsTheWaitForTheCreation) {
  const nlohmann::json refusals[] = {{{"CONV_ID", ""}}, nlohmann::json::object()};
  int n = 0;
  for (const nlohmann::json& info : refusals) {
    SCOPED_TRACE(info.dump());
    const std::string group = "g-refused-" + std::to_string(n++);
    openLocalGroup(group);
    sendUploadedPictures(group, 1);
    ASSERT_FALSE(received(cmd::kCreateGroup).empty());
    auto& indicator = KRVLoadingView::currentIndicator();
    ASSERT_TRUE(indicator.isShowing());
    session::postImNotification("CONVERSATION_NOTIFICATION", 7, info);
    settle();
    EXPECT_FALSE(indicator.isShowing()) << "the please-wait stays up";
    tellsTheCreationEndedWithThePictureFailed("group_creat_group_fail");
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ChatForward, ATextAndAPictureGoToAPersonAndToAGroupCreatedOnTheWay) {
  const uint32_t other = userId() == 1004 ? 1005 : 1004;
  addPersonConversation(other);
  addLocalGroup("g-local-fwd");
  open(peerId());
  ASSERT_TRUE(typeAndSend("转发这一条"));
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

// A forwarded copy waits for the server's answer as every send does: with
// none, it shows failed instead of spinning.
TEST_F(ChatForward, AForwardedCopyTheServerNeverAnswersFailsAfterTheSendDeadline) {
  const uint32_t other = userId() == 1004 ? 1005 : 1004;
  addPersonConversation(other);
  open(peerId());
  auto db = OrvixDAO::getDatabase();
  auto copyIn = [&](int type) -> std::shared_ptr<ConvRecord> {
    for (const auto& r : db->getConvRecordsBeforeAndLimit(std::to_string(other), std::nullopt, 50)) {
      if (r->msg_type.get() == type && r->msg_flag.get() == 0) return r;
    }
    return nullptr;
  };
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type);
    if (type == 0) {
      ASSERT_TRUE(typeAndSend("没有回音"));
      ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 1; }));
    } else {
      sendPictures(1);
    }
    settle();
    chat->tableBackGroudAction();
    settle();
    const size_t before = sentOfType(type).size();
    im().silence(cmd::kSendMsg);
    auto* picker = forwardLast();
    ASSERT_NE(picker, nullptr);
    chooseTarget(*picker, std::to_string(other));
    ASSERT_TRUE(pumpUntil([&] { return sentOfType(type).size() == before + 1; }));
    settle();
    auto copy = copyIn(type);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->send_flag.get(), 0);
    advance(std::chrono::seconds(conv::kSendAnswerWaitSeconds + 1));
    settle();
    EXPECT_EQ(db->getConvRecordByMsgId(std::to_string(copy->msgId.get()))->send_flag.get(), -1)
        << "the copy spins with no answer";
    im().silence(cmd::kSendMsg, false);
    db->deleteOneMsg(std::to_string(copy->msgId.get()));
  }
}

TEST_F(ChatForward, AGroupTheUserLeftIsRefusedAndNothingIsStored) {
  auto db = OrvixDAO::getDatabase();
  db->addConversation(nlohmann::json::array(
      {{{"conv_id", "g-left"}, {"conv_type", "1"}, {"conv_title", "left"}, {"recv_flag", "0"},
        {"create_emp_id", "1002"}, {"create_time", "1700000000"}}}));
  db->addConvEmp(nlohmann::json::array({{{"conv_id", "g-left"}, {"emp_id", "1002"}}}));
  open(peerId());
  ASSERT_TRUE(typeAndSend("hello"));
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
  picker->personTable()->scrollToRowAtIndexPath(IndexPath{1, row}, TableViewScrollPosition::Middle, false);
  ASSERT_TRUE(tapRow(*picker->personTable(), IndexPath{1, row}));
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

TEST_F(ChatForward, AFileGoneFromTheServiceShowsExpiredOnEveryShownRowOfIt) {
  open(peerId());
  const std::string key = files().putFile("file bytes", "report.txt");
  const int32_t earlier = storeShown(4, key, "report.txt", 10, false);
  const int32_t received = storeShown(4, key, "report.txt", 10, true);
  const int32_t unrelated = storeShown(4, files().putFile("other", "other.txt"), "other.txt", 5, false);
  const int32_t forwarded = storeShown(4, key, "report.txt", 10, false);
  ASSERT_GE(chat->getArrayIndexByMsgId(forwarded), 0);
  files().expire(key);
  auto record = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(forwarded));
  ASSERT_TRUE(record);
  record->conv_type = 0;
  chat->sendForwardFileMsg(record);
  ASSERT_TRUE(pumpUntil([&] {
    return OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(forwarded))->send_flag.get() == 5;
  }));
  settle();
  auto shownFlag = [&](int32_t id) {
    const int i = chat->getArrayIndexByMsgId(id);
    return i < 0 ? -1 : chat->convRecordArray()[static_cast<size_t>(i)]->send_flag.get();
  };
  const struct {
    const char* what;
    int32_t id;
    int flag;
  } cases[] = {
      {"an earlier own copy", earlier, 5},
      {"a received copy", received, 5},
      {"another file", unrelated, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownFlag(c.id), c.flag) << c.what;
    EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(c.id))->send_flag.get(), c.flag) << c.what;
  }
  while (ModalPanel::frontPanel()) ModalPanel::frontPanel()->tapButtonAtIndex(0);
  settle();
}

TEST_F(ChatForward, TheSearchFindsConversationsAndAOneCharacterSearchOnlyShowsTheTip) {
  addLocalGroup("g-search-fwd");
  auto db = OrvixDAO::getDatabase();
  open(peerId());
  ASSERT_TRUE(typeAndSend("找到我"));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 1; }));
  chat->tableBackGroudAction();
  settle();
  auto* picker = forwardLast();
  ASSERT_NE(picker, nullptr);
  // The first row opens a new chat, the recent ones follow.
  EXPECT_EQ(picker->personTable()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(picker->personTable()->numberOfRowsInSection(1), static_cast<int>(picker->itemArray().size()));

  picker->searchDisplay()->setActive(true);
  // The bar's own cancel button, in the application's words.
  ASSERT_NE(picker->searchBar()->cancelButton(), nullptr);
  EXPECT_EQ(picker->searchBar()->cancelButton()->currentTitle(), StringUtil::getLocalizableString("cancel"));
  // A drag of the list ends the typing.
  ASSERT_TRUE(picker->searchBar()->textField().isFirstResponder());
  picker->scrollViewDidEndDraggingWillDecelerate(*picker->personTable(), false);
  EXPECT_FALSE(picker->searchBar()->textField().isFirstResponder());
  picker->searchBar()->type("本");
  picker->searchBar()->pressSearch();
  settle();
  auto tip = ModalPanel::frontPanel();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->title, StringUtil::getLocalizableString("search_tip"));
  tip->tapButtonAtIndex(0);
  settle();
  EXPECT_TRUE(picker->searchResults().empty());

  // Typed on: "本机讨论组".
  picker->searchBar()->type("机讨论组");
  picker->searchBar()->pressSearch();
  ASSERT_TRUE(pumpUntil([&] { return !picker->searchResults().empty(); }));
  settle();
  int row = -1;
  for (size_t i = 0; i < picker->searchResults().size(); ++i) {
    if (picker->searchResults()[i]->conv_id.get() == "g-search-fwd") row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  // A result is chosen like a recent chat: confirmed, created, sent.
  ASSERT_TRUE(tapRow(picker->searchDisplay()->searchResultsTableView(), IndexPath{0, row}));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "本机讨论组");
  alert->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 2; }));
  EXPECT_EQ(sentOfType(0)[1].value("groupId", ""), "g-search-fwd");
  EXPECT_EQ(db->getConvRecordByAndLimitAndOffset("g-search-fwd", 10, 0).size(), 1u);
}

TEST_F(ChatForward, TheNewChatRowOpensTheMemberPickerWhoseGroupIsConfirmedHere) {
  // The member picker lives above the chat: a stand-in opener records
  // that the row asks for it; the group it offers comes back by
  // notification.
  int opened = 0;
  ForwardingRecentViewController::setNewChatOpener([&](ForwardingRecentViewController& p) {
    ++opened;
    EXPECT_TRUE(p.forwardRecord());
  });
  // Taken away however the test ends: it refers to this test's locals.
  struct OpenerReset {
    ~OpenerReset() { ForwardingRecentViewController::setNewChatOpener(nullptr); }
  } openerReset;
  const std::string group = "g-exist-fwd";
  auto db = OrvixDAO::getDatabase();
  db->addConversation(nlohmann::json::array(
      {{{"conv_id", group}, {"conv_type", "1"}, {"conv_title", "已有讨论组"}, {"recv_flag", "0"},
        {"create_emp_id", std::to_string(userId())}, {"create_time", "1700000000"}}}));
  nlohmann::json rows = nlohmann::json::array();
  for (uint32_t e : {userId(), 1002u, 1003u}) rows.push_back({{"conv_id", group}, {"emp_id", std::to_string(e)}});
  db->addConvEmp(rows);
  open(peerId());
  ASSERT_TRUE(typeAndSend("给讨论组"));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 1; }));
  chat->tableBackGroudAction();
  settle();
  auto* picker = forwardLast();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(tapRow(*picker->personTable(), IndexPath{0, 0}));
  EXPECT_EQ(opened, 1);
  auto conv = db->getConversationByConvId(group);
  ASSERT_TRUE(conv);
  platform::NotificationCenter::defaultCenter().post("FORWARD_TO_EXIST_GROUP", conv);
  settle();
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "已有讨论组");
  alert->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(0).size() == 2; }));
  EXPECT_EQ(sentOfType(0)[1].value("groupId", ""), group);
}

TEST_F(ChatForward, APictureNotOnTheDeviceIsFetchedBeforeThePickerOpensOrTheUserIsTold) {
  const uint32_t other = userId() == 1004 ? 1005 : 1004;
  addPersonConversation(other);
  auto png = Image::filled(Color::rgb255(40, 90, 200), Size{320, 240}, 1)->pngData();
  ASSERT_TRUE(png);
  const std::string longText(3000, 'L');
  struct Case {
    const char* what;
    int type;  // 1 picture, 7 long message
    bool onService;
    bool networkUp;
    const char* told;  // the alert's text key, or none: the picker opens
  };
  const std::vector<Case> cases = {
      {"held by the service", 1, true, true, nullptr},
      {"a long message's text held by the service", 7, true, true, nullptr},
      {"gone from the service", 1, false, true, "pic_download_fail"},
      {"no network", 1, true, false, "check_network"},
  };
  open(peerId());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool picture = c.type == 1;
    const std::string key = !c.onService ? "nosuchforwardpic"
                            : picture    ? files().putFile(*png, "fwd.png")
                                         : files().putFile(longText, "fwd.txt");
    // The service answers slowly, so the wait for the file can be seen (a
    // shown long message starts its own fetch, which the forward waits for).
    files().setAnswerDelayMillis(1000);
    const int32_t id = picture ? storeShown(1, key, key + ".png", png->size())
                               : storeShown(7, key, "LLLL", longText.size());
    ASSERT_GE(chat->getArrayIndexByMsgId(id), 0);
    auto fileOf = [&] {
      const auto& r = *chat->convRecordArray()[static_cast<size_t>(chat->getArrayIndexByMsgId(id))];
      return picture ? conv::talkSessionUtil::getBigPicPath(r) : conv::talkSessionUtil::getLongMsgPath(r);
    };
    ASSERT_FALSE(fs::exists(fileOf()));
    session::setSessionManager(std::make_shared<NetworkAs>(c.networkUp, 0));
    Pasteboard::generalPasteboard().setString("before");
    ASSERT_TRUE(chooseOnLast("forward"));
    // Not yet: the file is fetched first, the pasteboard holds no text.
    EXPECT_EQ(presentedPicker(), nullptr);
    EXPECT_EQ(Pasteboard::generalPasteboard().string().value_or("?"), "");
    files().setAnswerDelayMillis(0);
    if (c.told) {
      ASSERT_TRUE(pumpUntil([&] { return ModalPanel::frontPanel() != nullptr; }));
      EXPECT_EQ(frontAlertMessage(), StringUtil::getLocalizableString(c.told));
      ModalPanel::frontPanel()->tapButtonAtIndex(0);
      settle();
      EXPECT_EQ(presentedPicker(), nullptr);
      session::setSessionManager(std::make_shared<NetworkAs>(true, 0));
      continue;
    }
    ASSERT_TRUE(pumpUntil([&] { return presentedPicker() != nullptr; }));
    EXPECT_TRUE(fs::exists(fileOf()));
    EXPECT_EQ(Pasteboard::generalPasteboard().string().value_or(""), picture ? fileOf() : longText);
    const size_t before = sentOfType(c.type).size();
    chooseTarget(*presentedPicker(), std::to_string(other));
    ASSERT_TRUE(pumpUntil([&] { return sentOfType(c.type).size() == before + 1; }));
    EXPECT_EQ(sentOfType(c.type).back().value("receiverId", 0u), other);
    const auto uploaded = files().fileBytes(sentOfType(c.type).back().value("fileKey", ""));
    ASSERT_TRUE(uploaded);
    if (!picture) {
      EXPECT_EQ(*uploaded, longText);
    }
    settle();
    advance(milliseconds(600));
    settle();
  }
}

TEST_F(ChatForward, AFetchedPictureOpensNoPickerOnceAnotherScreenIsInFront) {
  auto png = Image::filled(Color::rgb255(40, 90, 200), Size{320, 240}, 1)->pngData();
  ASSERT_TRUE(png);
  open(peerId());
  const std::string key = files().putFile(*png, "fwd.png");
  files().setAnswerDelayMillis(1000);
  const int32_t id = storeShown(1, key, key + ".png", png->size());
  ASSERT_GE(chat->getArrayIndexByMsgId(id), 0);
  const std::string path =
      conv::talkSessionUtil::getBigPicPath(*chat->convRecordArray()[static_cast<size_t>(chat->getArrayIndexByMsgId(id))]);
  ASSERT_TRUE(chooseOnLast("forward"));
  // While the picture is fetched the person opens another screen.
  auto* nav = chat->navigationController();
  ASSERT_NE(nav, nullptr);
  auto other = std::make_shared<ViewController>();
  nav->pushViewController(other, false);
  files().setAnswerDelayMillis(0);
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(path); }));
  settle();
  EXPECT_EQ(nav->topViewController(), other.get());
  EXPECT_EQ(presentedPicker(), nullptr);
  EXPECT_EQ(other->presentedViewController(), nullptr);
}

TEST_F(ChatForward, APictureWhoseCopyCannotBeStoredClosesThePickerWithAWord) {
  const uint32_t other = userId() == 1004 ? 1005 : 1004;
  addPersonConversation(other);
  open(peerId());
  sendPictures(1);
  auto* picker = forwardLast();
  ASSERT_NE(picker, nullptr);
  // The picture goes from the device while the picker is up.
  fs::remove(conv::talkSessionUtil::getBigPicPath(*chat->convRecordArray().back()));
  const size_t before = sentOfType(1).size();
  chooseTarget(*picker, std::to_string(other));
  EXPECT_EQ(presentedPicker(), nullptr);
  EXPECT_EQ(frontAlertMessage(), StringUtil::getLocalizableString("send_failure"));
  EXPECT_TRUE(OrvixDAO::getDatabase()->getConvRecordByAndLimitAndOffset(std::to_string(other), 10, 0).empty());
  pumpUntil([] { return false; }, milliseconds(300));
  EXPECT_EQ(sentOfType(1).size(), before);
}

TEST_F(ChatForward, AFileOverTheSendLimitIsNotForwarded) {
  constexpr uint64_t kMiB = 1048576;
  struct Case {
    int limitMiB;
    uint64_t bytes;
    bool picker;
  };
  const std::vector<Case> cases = {
      {30, 30 * kMiB, true},
      {30, 30 * kMiB + 1, false},
      {20, 21 * kMiB, false},
      {30, 5000 * kMiB, false},  // past what 32 bits hold
  };
  open(peerId());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.limitMiB) + " " + std::to_string(c.bytes));
    UserDefaults::setMaxSendFileSize(c.limitMiB);
    storeShown(4, "bigkey" + std::to_string(c.bytes), "big.bin", c.bytes);
    ASSERT_TRUE(chooseOnLast("forward"));
    if (c.picker) {
      ASSERT_NE(presentedPicker(), nullptr);
      EXPECT_EQ(ModalPanel::frontPanel(), nullptr);
      chat->dismissViewControllerAnimated(false);
      settle();
      continue;
    }
    EXPECT_EQ(presentedPicker(), nullptr);
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, StringUtil::getAppName());
    EXPECT_EQ(alert->message, StringUtil::getLocalizableString("file_send_max_size"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), StringUtil::getLocalizableString("confirm"));
    alert->tapButtonAtIndex(0);
    settle();
  }
  UserDefaults::setMaxSendFileSize(30);
}

TEST_F(ChatForward, CopyingAPictureTakesItOrOpensTheViewerThatFetchesIt) {
  auto png = Image::filled(Color::rgb255(200, 120, 20), Size{300, 200}, 1)->pngData();
  ASSERT_TRUE(png);
  open(peerId());
  auto* field = dynamic_cast<conv::InputTextView*>(chat->messageTextField());
  ASSERT_NE(field, nullptr);
  // Not on the device: the viewer opens on it, the pasteboard holds no text.
  const std::string key = files().putFile(*png, "copy.png");
  storeShown(1, key, key + ".png", png->size());
  Pasteboard::generalPasteboard().setString("before");
  ASSERT_TRUE(chooseOnLast("copy"));
  auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  EXPECT_NE(chat->networkImagesArr()[gallery->currentIndex()].find(key), std::string::npos);
  EXPECT_EQ(Pasteboard::generalPasteboard().string().value_or("?"), "");
  EXPECT_FALSE(field->copypic);
  const std::string big = conv::talkSessionUtil::getBigPicPath(*chat->convRecordArray().back());
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(big); }));
  gallery->backButtonPressed();
  settle();
  ASSERT_EQ(topScreen(), chat.get());
  // Once it is in, the copy takes the picture itself.
  ASSERT_TRUE(chooseOnLast("copy"));
  EXPECT_EQ(topScreen(), chat.get());
  EXPECT_TRUE(Pasteboard::generalPasteboard().image());
  EXPECT_TRUE(field->copypic);
  Pasteboard::generalPasteboard().clear();
}

TEST_F(ChatForward, TheDownloadItemFetchesAFileAtOnceOrAsksFirstOnMobileData) {
  open(peerId());
  const std::string bytes(40000, 'd');
  for (const int network : {0, 1}) {
    SCOPED_TRACE(network);
    session::setSessionManager(std::make_shared<NetworkAs>(true, network));
    const std::string key = files().putFile(bytes, "menu.bin");
    const int32_t id = storeShown(4, key, "menu.bin", bytes.size());
    auto shown = [&] { return chat->convRecordArray()[static_cast<size_t>(chat->getArrayIndexByMsgId(id))]; };
    const auto titles = pressLast();
    EXPECT_NE(std::find(titles.begin(), titles.end(), StringUtil::getLocalizableString("download")), titles.end());
    MenuController::shared().setMenuVisible(false);
    ASSERT_TRUE(chooseOnLast("download"));
    if (network == 1) {
      auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title, StringUtil::getAppName());
      EXPECT_EQ(alert->tag, 100);
      EXPECT_NE(alert->message.find("menu.bin"), std::string::npos);
      EXPECT_EQ(shown()->download_flag.get(), 0);
      alert->tapButtonAtIndex(1);
      settle();
    }
    ASSERT_TRUE(pumpUntil([&] { return shown()->download_flag.get() == 1; }));
    settle();
    EXPECT_TRUE(fs::exists(conv::talkSessionUtil::getFilePath(*shown())));
    // On the device now: no download is offered.
    const auto after = pressLast();
    EXPECT_EQ(std::find(after.begin(), after.end(), StringUtil::getLocalizableString("download")), after.end());
    MenuController::shared().setMenuVisible(false);
  }
  session::setSessionManager(std::make_shared<NetworkAs>(true, 0));
}

TEST_F(ChatForward, TheMenuStandsBesideTheBubblesMiddleOnTheSideOfTheSender) {
  open(peerId());
  for (const bool received : {true, false}) {
    SCOPED_TRACE(received);
    storeShown(0, received ? "从对方来" : "我发的", "", 0, received);
    std::shared_ptr<TableViewCell> cell;
    ASSERT_FALSE(pressLast(&cell).empty());
    ASSERT_TRUE(cell);
    auto* bubble = conv::bubbleOfCell(*cell);
    ASSERT_NE(bubble, nullptr);
    const Rect f = cell->convertRectFromView(bubble->bounds(), bubble);
    auto& menu = MenuController::shared();
    EXPECT_EQ(menu.targetView(), cell.get());
    // Just off the bubble's middle, towards the side it stands on.
    const double x = menu.targetRect().minX();
    EXPECT_GT(x, f.minX());
    EXPECT_LT(x, f.maxX());
    if (received) {
      EXPECT_GT(x, f.midX());
    } else {
      EXPECT_LT(x, f.midX());
    }
    menu.setMenuVisible(false);
    settle();
  }
}

// On the audio-queue player (6.0 on) a clip that ends is the end: the
// unplayed one below it keeps its mark and waits for its tap.
TEST_F(ChatMedia, OnTheAudioQueuePlayerAClipThatEndsPlaysNothingAfterIt) {
  ScopedSystemVersion version("7.0");
  open(peerId());
  auto db = OrvixDAO::getDatabase();
  std::vector<std::string> ids;
  int t = 1;
  for (const char* name : {"qclipA", "qclipB"}) {
    testsupport::writeToneAmrClip(fs::path(StringUtil::newRcvFilePath()) / (std::string(name) + ".amr"), 1);
    auto stored = db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "2"},
          {"msg_body", name}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + t++)},
          {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", std::string(name) + ".amr"},
          {"file_size", "1"}, {"is_set_redstate", "1"}}}));
    ASSERT_TRUE(stored);
    ids.push_back(textOf(*stored));
  }
  reloadChat();
  const int n = static_cast<int>(chat->convRecordArray().size());
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 2));
  View* bubble = cell ? cell->contentView().viewWithTag(500) : nullptr;
  ASSERT_TRUE(bubble);
  ASSERT_TRUE(tap(*bubble));
  EXPECT_FALSE(chat->curRecordPath().empty());
  for (int step = 0; step < 50; ++step) advance(milliseconds(100));
  settle();
  EXPECT_EQ(chat->curRecordPath(), "");
  EXPECT_EQ(chat->convRecordArray()[static_cast<size_t>(n - 1)]->is_set_redstate.get(), 1);
  EXPECT_EQ(db->getConvRecordByMsgId(ids[1])->is_set_redstate.get(), 1);
}

// A received clip that cannot be played (no AMR header) ends at once on
// either player: its speaker stops and the sensor is let go. A clip whose
// name had to be made safe stops its speaker when it ends.
TEST_F(ChatMedia, AClipThatCannotPlayOrHasAMadeSafeNameStopsItsSpeaker) {
  auto db = OrvixDAO::getDatabase();
  auto& sensor = platform::ProximitySensor::shared();
  int t = 1;
  auto storeClip = [&](const std::string& fileName) {
    auto stored = db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "2"},
          {"msg_body", "clip" + std::to_string(t)}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + 50 + t)},
          {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", fileName}, {"file_size", "1"},
          {"is_set_redstate", "0"}}}));
    ++t;
    return stored ? textOf(*stored) : std::string();
  };
  auto speakerOfLast = [&]() -> ImageView* {
    const int n = static_cast<int>(chat->convRecordArray().size());
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
    return cell ? dynamic_cast<ImageView*>(cell->contentView().viewWithTag(501)) : nullptr;
  };
  auto bubbleOfLast = [&]() -> View* {
    const int n = static_cast<int>(chat->convRecordArray().size());
    auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
    return cell ? cell->contentView().viewWithTag(500) : nullptr;
  };
  open(peerId());
  for (const char* version : {"7.0", "5.1"}) {
    SCOPED_TRACE(version);
    ScopedSystemVersion v(version);
    const std::string name = std::string("broken") + version + ".amr";
    ASSERT_FALSE(storeClip(name).empty());
    reloadChat();
    ASSERT_TRUE(platform::writeFileAtomically(conv::talkSessionUtil::getAudioPath(*chat->convRecordArray().back()),
                                              std::string(400, 'x')));
    ASSERT_TRUE(bubbleOfLast());
    ASSERT_TRUE(tap(*bubbleOfLast()));
    settle();
    ASSERT_TRUE(speakerOfLast());
    EXPECT_FALSE(speakerOfLast()->animating) << "animates in silence";
    EXPECT_FALSE(sensor.isMonitoringEnabled());
    EXPECT_EQ(chat->curRecordPath(), "");
  }
  ScopedSystemVersion v("7.0");
  ASSERT_FALSE(storeClip("voice/from-a-folder.amr").empty());
  reloadChat();
  testsupport::writeToneAmrClip(conv::talkSessionUtil::getAudioPath(*chat->convRecordArray().back()), 1);
  ASSERT_TRUE(tap(*bubbleOfLast()));
  settle();
  ASSERT_TRUE(speakerOfLast());
  EXPECT_TRUE(speakerOfLast()->animating);
  for (int step = 0; step < 50 && !chat->curRecordPath().empty(); ++step) advance(milliseconds(100));
  settle();
  EXPECT_EQ(chat->curRecordPath(), "");
  EXPECT_FALSE(speakerOfLast()->animating) << "the speaker goes on after its clip";
}

// The file player (before 6.0) plays on by itself.
TEST_F(ChatMedia, AClipThatEndsPlaysTheNextUnplayedReceivedOneAndTheSensorMovesTheSound) {
  ScopedSystemVersion version("5.1");
  open(peerId());
  auto db = OrvixDAO::getDatabase();
  struct Clip {
    const char* name;
    bool received;
    bool unplayed;
  };
  const Clip clips[] = {{"clipA", true, true}, {"clipOwn", false, false}, {"clipPlayed", true, false},
                        {"clipB", true, true}};
  std::vector<std::string> ids;
  int t = 1;
  for (const auto& c : clips) {
    testsupport::writeToneAmrClip(fs::path(StringUtil::newRcvFilePath()) / (std::string(c.name) + ".amr"), 2);
    const std::string sender = c.received ? std::to_string(peerId()) : std::to_string(userId());
    auto stored = db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", sender}, {"msg_type", "2"}, {"msg_body", c.name},
          {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + t++)}, {"read_flag", "1"},
          {"msg_flag", c.received ? "1" : "0"}, {"send_flag", "1"}, {"file_name", std::string(c.name) + ".amr"},
          {"file_size", "2"}, {"is_set_redstate", c.unplayed ? "1" : "0"}}}));
    ASSERT_TRUE(stored);
    ids.push_back(textOf(*stored));
  }
  reloadChat();
  const int n = static_cast<int>(chat->convRecordArray().size());
  ASSERT_GE(n, 4);
  auto recordAt = [&](int back) { return chat->convRecordArray()[static_cast<size_t>(n - 4 + back)]; };
  ASSERT_EQ(std::to_string(recordAt(0)->msgId.get()), ids[0]);
  auto bubbleAt = [&](int back) -> View* {
    auto c = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 4 + back));
    return c ? c->contentView().viewWithTag(500) : nullptr;
  };
  ASSERT_TRUE(bubbleAt(0));
  ASSERT_TRUE(tap(*bubbleAt(0)));
  EXPECT_EQ(chat->curRecordPath(), conv::talkSessionUtil::getAudioPath(*recordAt(0)));

  // Away from the ear the loudspeaker plays; at the ear the earpiece, and
  // back away the loudspeaker with its banner for two seconds.
  auto& sensor = platform::ProximitySensor::shared();
  auto& session = platform::AudioSession::sharedInstance();
  EXPECT_TRUE(sensor.isMonitoringEnabled());
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayback);
  sensor.setClose(true);
  settle();
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayAndRecord);
  sensor.setClose(false);
  settle();
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayback);
  EXPECT_FALSE(chat->listenModeView()->hidden);
  auto* label = dynamic_cast<Label*>(chat->listenModeView()->viewWithTag(2));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, StringUtil::getLocalizableString("handset_to_speakers"));

  // A ends: the own and the played clip are passed over, B plays and loses
  // its mark, also in the store; after B nothing follows.
  // The clock runs on in steps: each clip lasts two seconds of it.
  auto runUntil = [&](const std::function<bool()>& done) {
    for (int step = 0; step < 100 && !done(); ++step) advance(milliseconds(100));
    return done();
  };
  const std::string pathB = conv::talkSessionUtil::getAudioPath(*recordAt(3));
  ASSERT_TRUE(runUntil([&] { return chat->curRecordPath() == pathB; }));
  EXPECT_EQ(recordAt(3)->is_set_redstate.get(), 0);
  EXPECT_EQ(db->getConvRecordByMsgId(ids[3])->is_set_redstate.get(), 0);
  ASSERT_TRUE(runUntil([&] { return chat->curRecordPath().empty(); }));
  advance(std::chrono::seconds(3));
  settle();
  EXPECT_EQ(chat->curRecordPath(), "");
  EXPECT_TRUE(chat->listenModeView()->hidden);
  EXPECT_FALSE(sensor.isMonitoringEnabled());

  // With the earpiece setting, moving the phone away changes nothing; a
  // stop by a tap plays no next clip.
  OrvixUser::getDatabase()->updateReceiverModeState(1, conn::getConn()->userId.get());
  ASSERT_TRUE(tap(*bubbleAt(0)));
  sensor.setClose(true);
  settle();
  sensor.setClose(false);
  settle();
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayAndRecord);
  EXPECT_EQ(label->text, StringUtil::getLocalizableString("handset_model"));
  ASSERT_TRUE(tap(*bubbleAt(0)));
  settle();
  EXPECT_EQ(chat->curRecordPath(), "");
  EXPECT_FALSE(sensor.isMonitoringEnabled());
  OrvixUser::getDatabase()->updateReceiverModeState(0, conn::getConn()->userId.get());
}

TEST_F(ChatMedia, TheRouteBannerClosesByItsButtonAndPulledHeadphonesMoveTheSoundToTheLoudspeaker) {
  open(peerId());
  testsupport::writeToneAmrClip(fs::path(StringUtil::newRcvFilePath()) / "clipBanner.amr", 2);
  ASSERT_TRUE(OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
      {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "2"},
        {"msg_body", "clipBanner"}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + 1)},
        {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", "clipBanner.amr"},
        {"file_size", "2"}}})));
  reloadChat();
  const int n = static_cast<int>(chat->convRecordArray().size());
  auto cell = chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
  View* bubble = cell ? cell->contentView().viewWithTag(500) : nullptr;
  ASSERT_TRUE(bubble);
  // With the earpiece setting the clip shows the route banner; its close
  // button hides it before its two seconds are up.
  OrvixUser::getDatabase()->updateReceiverModeState(1, conn::getConn()->userId.get());
  ASSERT_TRUE(tap(*bubble));
  settle();
  View* banner = chat->listenModeView();
  ASSERT_TRUE(banner);
  EXPECT_FALSE(banner->hidden);
  Button* close = nullptr;
  for (const auto& sub : banner->subviews()) {
    if (auto* b = dynamic_cast<Button*>(sub.get())) close = b;
  }
  ASSERT_TRUE(close);
  EXPECT_EQ(close->accessibilityLabel, StringUtil::getLocalizableString("close"));
  ASSERT_TRUE(tap(*close));
  EXPECT_TRUE(banner->hidden);
  ASSERT_TRUE(tap(*bubble));  // the second tap stops the clip
  settle();
  OrvixUser::getDatabase()->updateReceiverModeState(0, conn::getConn()->userId.get());

  // Once a recording has started, the chat hears route changes: headphones
  // plugged in change nothing, pulled out they put the sound on the
  // loudspeaker.
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  holdToTalk(milliseconds(400));
  advance(milliseconds(1100));
  settle();
  auto& session = platform::AudioSession::sharedInstance();
  session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  session.plugHeadphones(true);
  settle();
  EXPECT_EQ(session.routeName(), platform::AudioSession::kRouteHeadphone);
  EXPECT_TRUE(talkSessionViewController::hasHeadset());
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayAndRecord);
  session.plugHeadphones(false);
  settle();
  EXPECT_EQ(session.routeName(), platform::AudioSession::kRouteSpeaker);
  EXPECT_FALSE(talkSessionViewController::hasHeadset());
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayback);
}

TEST_F(ChatMedia, AReceivedPictureFetchesItsSmallPictureAndAFailedFetchLeavesNoFile) {
  auto image = Image::filled(Color::rgb255(200, 40, 40), Size{300, 200}, 1);
  ASSERT_TRUE(image);
  auto png = image->pngData();
  ASSERT_TRUE(png);
  const std::string held = files().putFile(*png, "held.png");
  const std::string missing = "nosuchpicture";
  auto db = OrvixDAO::getDatabase();
  std::vector<std::string> ids;
  int t = 1;
  for (const std::string& key : {held, missing}) {
    auto stored = db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "1"},
          {"msg_body", key}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + t++)},
          {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", key + ".png"},
          {"file_size", std::to_string(png->size())}}}));
    ASSERT_TRUE(stored);
    ids.push_back(textOf(*stored));
  }
  open(peerId());
  const fs::path folder = StringUtil::newRcvFilePath();
  ASSERT_TRUE(pumpUntil([&] { return fs::exists(folder / ("small" + held + ".png")); }));
  auto bytes = platform::readWholeFile(folder / ("small" + held + ".png"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, *png);
  // Both fetches end: no record stays marked, the missing one has no file.
  auto recordOf = [&](const std::string& id) -> std::shared_ptr<ConvRecord> {
    for (const auto& r : chat->convRecordArray()) {
      if (std::to_string(r->msgId.get()) == id) return r;
    }
    return nullptr;
  };
  ASSERT_TRUE(recordOf(ids[0]) && recordOf(ids[1]));
  ASSERT_TRUE(pumpUntil([&] { return !recordOf(ids[0])->isDownLoading.get() && !recordOf(ids[1])->isDownLoading.get(); }));
  settle();
  EXPECT_TRUE(recordOf(ids[0])->isSmallPicExist.get());
  EXPECT_FALSE(fs::exists(folder / ("small" + missing + ".png")));
  // The small picture's row opens the gallery at it.
  const int index = chat->getArrayIndexByMsgId(std::stoi(ids[0]));
  ASSERT_GE(index, 0);
  chat->onClickImage(index);
  settle();
  EXPECT_NE(dynamic_cast<fileassistant::TrevikViewController*>(topScreen()), nullptr);
}

// The small pictures of many received pictures are fetched a few at a
// time, however many rows ask at once.
TEST_F(ChatMedia, SmallPicturesAreFetchedAFewAtATime) {
  auto image = Image::filled(Color::rgb255(40, 40, 200), Size{40, 30}, 1);
  ASSERT_TRUE(image);
  auto png = image->pngData();
  ASSERT_TRUE(png);
  auto db = OrvixDAO::getDatabase();
  std::vector<std::string> keys;
  for (int i = 0; i < 12; ++i) {
    keys.push_back(files().putFile(*png, "p" + std::to_string(i) + ".png"));
    ASSERT_TRUE(db->addConvRecord(nlohmann::json::array(
        {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "1"},
          {"msg_body", keys.back()}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime() + i)},
          {"read_flag", "1"}, {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", keys.back() + ".png"},
          {"file_size", std::to_string(png->size())}}})));
  }
  files().setAnswerDelayMillis(200);
  open(peerId());
  const fs::path folder = StringUtil::newRcvFilePath();
  auto fetched = [&] {
    int n = 0;
    for (const auto& k : keys) n += fs::exists(folder / ("small" + k + ".png")) ? 1 : 0;
    return n;
  };
  const int shown = [&] {
    int n = 0;
    for (const auto& r : chat->convRecordArray()) n += r->isDownLoading.get() ? 1 : 0;
    return n;
  }();
  ASSERT_GT(shown, static_cast<int>(util::kSmallPictureDownloadWorkers)) << "too few rows ask at once to show it";
  ASSERT_TRUE(pumpUntil([&] { return fetched() >= shown; }));
  files().setAnswerDelayMillis(0);
  EXPECT_LE(files().maxDownloadsAtOnce(), static_cast<int>(util::kSmallPictureDownloadWorkers));
  EXPECT_GT(files().maxDownloadsAtOnce(), 1) << "one slow picture held up the others";
}

// A picture row built again (the list reloads) while its transfer runs
// shows it: a received picture whose small picture is still on its way
// spins, an own one on its way up shows its progress view.
TEST_F(ChatMedia, APictureRowBuiltAgainMidTransferShowsIt) {
  auto png = Image::filled(Color::rgb255(20, 160, 40), Size{120, 90}, 1)->pngData();
  ASSERT_TRUE(png);
  open(peerId());
  auto lastCell = [&] {
    const int n = static_cast<int>(chat->convRecordArray().size());
    return chat->chatTableView()->cellForRowAtIndexPath(chat->getIndexPathByIndex(n - 1));
  };
  // The service answers late; meanwhile the list reloads.
  files().setAnswerDelayMillis(3000);
  const std::string key = files().putFile(*png, "slow.png");
  auto stored = OrvixDAO::getDatabase()->addConvRecord(nlohmann::json::array(
      {{{"conv_id", std::to_string(peerId())}, {"emp_id", std::to_string(peerId())}, {"msg_type", "1"},
        {"msg_body", key}, {"msg_time", std::to_string(conn::getConn()->getCurrentTime())}, {"read_flag", "1"},
        {"msg_flag", "1"}, {"send_flag", "1"}, {"file_name", key + ".png"},
        {"file_size", std::to_string(png->size())}}}));
  ASSERT_TRUE(stored);
  reloadChat();
  auto received = lastRecord();
  ASSERT_TRUE(received && received->msg_body.get() == key);
  chat->reloadTableData();
  settle();
  // (The service holds its answer for seconds: the fetch is still on its way.)
  ASSERT_TRUE(received->isDownLoading.get());
  {
    auto cell = lastCell();
    ASSERT_TRUE(cell);
    auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell->contentView().viewWithTag(302));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating() && !spinner->hidden) << "the small picture's fetch shows nothing";
  }
  ASSERT_TRUE(pumpUntil([&] { return !received->isDownLoading.get(); }));

  // The same for the upload of a picture of the user's own.
  auto jpeg = Image::filled(Color::rgb255(200, 60, 10), Size{120, 80}, 1)->jpegData(0.5);
  ASSERT_TRUE(jpeg);
  ASSERT_TRUE(chat->displayAndUploadPic(*jpeg));
  auto own = lastRecord();
  chat->reloadTableData();
  settle();
  ASSERT_EQ(own->send_flag.get(), 2) << "the upload is still on its way";
  {
    auto cell = lastCell();
    ASSERT_TRUE(cell);
    View* bar = cell->contentView().viewWithTag(401);
    ASSERT_TRUE(bar);
    EXPECT_GT(bar->alpha, 0.5) << "an own picture on its way up shows no progress";
  }
  files().setAnswerDelayMillis(0);
  ASSERT_TRUE(pumpUntil([&] { return own->send_flag.get() == 1; }));
}

TEST_F(ChatMedia, AMassConversationsGalleryListsThePicturesOfTheMassStore) {
  open(peerId());
  auto mass = MassDAO::getDatabase();
  mass->addConversation({{"conv_id", "m-gal"}, {"conv_title", ""}, {"create_emp_id", userId()},
                         {"create_time", "100"}, {"last_msg_id", -1}, {"emp_count", 2}});
  std::vector<std::shared_ptr<ConvRecord>> pictures;
  for (const char* key : {"masspic1", "masspic2"}) {
    auto stored = mass->addConvRecord({{"conv_id", "m-gal"}, {"emp_id", userId()}, {"msg_type", 1},
                                       {"msg_body", key}, {"msg_time", std::string(key) == "masspic1" ? "200" : "300"},
                                       {"msg_flag", 0}, {"send_flag", 1}, {"read_flag", 0},
                                       {"file_name", std::string(key) + ".png"}});
    ASSERT_TRUE(stored);
    ConvRecord r;
    r.msgId = (*stored)["msg_id"].get<int32_t>();
    pictures.push_back(std::make_shared<ConvRecord>(r));
  }
  chat->setTalkType(7);
  chat->setConvId("m-gal");
  chat->enterLargePhotoesViewWithCurrentConvRecord(*pictures[1]);
  settle();
  ASSERT_EQ(chat->networkImagesArr().size(), 2u);
  EXPECT_NE(chat->networkImagesArr()[0].find("masspic1"), std::string::npos);
  EXPECT_NE(chat->networkThumbnailImagesArr()[1].find("masspic2"), std::string::npos);
  auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gallery->currentIndex(), 1);
  navigation().popViewControllerAnimated(false);
  settle();
  chat->setTalkType(0);
}

TEST_F(ChatMedia, APastedPictureIsAskedAboutAndSentAsAPictureNotText) {
  open(peerId());
  auto* field = dynamic_cast<conv::InputTextView*>(chat->messageTextField());
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(tap(*field));
  ASSERT_TRUE(type("看这个"));
  auto& board = Pasteboard::generalPasteboard();
  board.setImage(Image::filled(Color::rgb255(30, 160, 90), Size{800, 600}, 1));
  EXPECT_TRUE(field->canPerformActionWithSender(conv::InputTextView::EditAction::Paste));
  const size_t before = sentOfType(1).size();
  // Cancelled: nothing is sent and the text stays.
  field->paste();
  settle();
  auto* alert = dynamic_cast<AlertView*>(ModalPanel::frontPanel().get());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "复制图片");
  ASSERT_TRUE(alert->accessoryImage || alert->contentView);
  EXPECT_EQ(field->text(), "看这个");
  alert->tapButtonAtIndex(0);
  settle();
  EXPECT_EQ(sentOfType(1).size(), before);
  // Confirmed: the picture goes out as a picture message. The alert has
  // the form of the system: before iOS 8 no message and "发送".
  struct Form {
    const char* version;
    bool message;
    const char* send;
  };
  size_t sent = before;
  for (const Form& form : {Form{"7.0", false, "发送"}, Form{"8.0", true, "确定"}}) {
    SCOPED_TRACE(form.version);
    ScopedSystemVersion version(form.version);
    field->paste();
    settle();
    alert = dynamic_cast<AlertView*>(ModalPanel::frontPanel().get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "复制图片");
    EXPECT_EQ(!alert->message.empty(), form.message);
    // The picture: over the message's room, or as the alert's own view.
    auto* view = dynamic_cast<ImageView*>(alert->contentView.get());
    EXPECT_TRUE(form.message ? alert->accessoryImage != nullptr : view && view->image);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), form.send);
    alert->tapButtonAtIndex(1);
    ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == sent + 1; }));
    ++sent;
    settle();
    EXPECT_EQ(field->text(), "看这个");
  }
  board.clear();
  field->setText("");
  chat->textViewDidChange(*field);
  closePanel();
}

// The voice modes menu takes the room of a pop-over on a tablet, and sits
// above the voice toggle on either device.
TEST_F(ChatMedia, TheVoiceModesMenuIsPopOverSizedOnATablet) {
  struct Case {
    const char* model;
    Size size;
  } cases[] = {{"iPhone", Size{90, 88}}, {"iPad", Size{300, 500}}};
  struct ModelGuard {
    std::string saved = Device::current().model;
    ~ModelGuard() { Device::current().model = saved; }
  } guard;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Device::current().model = c.model;
    open(peerId());
    ASSERT_TRUE(longPress(*chat->talkButton()));
    settle();
    ASSERT_NE(chat->audioTypeChooser(), nullptr);
    View& menu = *chat->audioTypeChooser()->view();
    EXPECT_EQ(menu.frame().size.width, c.size.width);
    EXPECT_EQ(menu.frame().size.height, c.size.height);
    const Rect toggle = chat->talkButton()->convertRectToView(chat->talkButton()->bounds(), menu.superview());
    EXPECT_LE(menu.frame().maxY(), toggle.minY());
    // Back to the list: the menu goes with the chat.
    Button* back = nullptr;
    for (const auto& item : chat->navigationItem().leftBarButtonItems) {
      if (auto* b = dynamic_cast<Button*>(item->customView.get())) back = b;
    }
    ASSERT_NE(back, nullptr);
    back->sendActionsForControlEvents(kTouchUpInside);
    settle();
    EXPECT_EQ(chat->audioTypeChooser(), nullptr);
  }
}

TEST_F(ChatMedia, TheBackButtonClosesTheVoiceModesMenuSoTheNextChatOpensWithoutIt) {
  open(peerId());
  ASSERT_TRUE(longPress(*chat->talkButton()));
  settle();
  ASSERT_NE(chat->audioTypeChooser(), nullptr);
  // The bar's back button stays within reach beside the menu.
  Button* back = nullptr;
  for (const auto& item : chat->navigationItem().leftBarButtonItems) {
    if (auto* b = dynamic_cast<Button*>(item->customView.get())) back = b;
  }
  ASSERT_NE(back, nullptr);
  back->sendActionsForControlEvents(kTouchUpInside);
  settle();
  ASSERT_NE(topScreen(), chat.get());
  EXPECT_EQ(chat->audioTypeChooser(), nullptr);
  open(peerId());
  EXPECT_EQ(chat->audioTypeChooser(), nullptr);
  // The chat takes touches again: the voice toggle switches to voice.
  ASSERT_TRUE(tap(*chat->talkButton()));
  EXPECT_FALSE(chat->pressButton()->hidden);
  ASSERT_TRUE(tap(*chat->talkButton()));
}

TEST_F(ChatMedia, LongVoiceSendsAClipEveryMinuteUntilASecondTapOrTheCloseButton) {
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  open(peerId());
  // A long press on the voice toggle offers the voice modes; the bar
  // stays as it was.
  ASSERT_TRUE(longPress(*chat->talkButton()));
  settle();
  auto* chooser = dynamic_cast<fileassistant::audioTypeChooseViewController*>(chat->audioTypeChooser());
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chat->pressButton()->hidden);
  ASSERT_TRUE(tap(*chooser->longButton()));
  settle();
  EXPECT_EQ(chat->audioTypeChooser(), nullptr);
  ASSERT_TRUE(chat->longAudioView());
  EXPECT_FALSE(chat->longAudioView()->hidden);
  EXPECT_EQ(chat->longAudioPlayButton()->titleForState(kStateNormal),
            StringUtil::getLocalizableString("long_audio_start"));

  // One tap records; at the minute the clip goes and the next one starts a
  // second later; the second tap sends what the next one holds.
  ASSERT_TRUE(tap(*chat->longAudioPlayButton()));
  settle();
  EXPECT_TRUE(chat->isLongRecording());
  for (int step = 0; step < 653; ++step) advance(milliseconds(100));
  EXPECT_TRUE(chat->isRecording());
  ASSERT_TRUE(tap(*chat->longAudioPlayButton()));
  settle();
  EXPECT_FALSE(chat->isLongRecording());
  advance(milliseconds(1000));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(2).size() == 2; }));
  // The two uploads may end in either order.
  std::multiset<uint32_t> seconds;
  for (const auto& clip : sentOfType(2)) seconds.insert(clip.value("fileSize", 0u));
  EXPECT_EQ(seconds, (std::multiset<uint32_t>{5u, 60u}));
  for (const auto& clip : sentOfType(2)) {
    auto bytes = files().fileBytes(clip.value("fileKey", ""));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 6), "#!AMR\n");
  }

  // The close button ends a recording too, sends it, and hides the bar.
  ASSERT_TRUE(tap(*chat->longAudioPlayButton()));
  settle();
  for (int step = 0; step < 23; ++step) advance(milliseconds(100));
  ASSERT_TRUE(tap(*chat->longAudioCloseButton()));
  settle();
  EXPECT_TRUE(chat->longAudioView()->hidden);
  EXPECT_FALSE(chat->isLongRecording());
  advance(milliseconds(1000));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(2).size() == 3; }));
  EXPECT_EQ(sentOfType(2)[2].value("fileSize", 0u), 2u);
}

// ----- mass messages -----

class ChatMassMedia : public ChatMedia {
 protected:
  void TearDown() override {
    ChatMedia::TearDown();
    chat->setTalkType(0);
  }

  void openMass() {
    auto orvix = OrvixDAO::getDatabase();
    std::vector<std::shared_ptr<Emp>> receivers = {orvix->getEmployeeById("1003"), orvix->getEmployeeById("1004")};
    std::vector<store::MassMember> members(receivers.begin(), receivers.end());
    conv::talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
        7, "mass-media", "群发", conn::getConn()->getSCurrentTime(), members, 2);
    chat->setLast_msg_id(0);
    openChat(7, "mass-media", "群发", receivers);
    ASSERT_EQ(topScreen(), chat.get());
  }

  size_t uploads() {
    size_t n = 0;
    for (const auto& r : files().requests()) {
      if (r.path.find("FilesService/upload") != std::string::npos) ++n;
    }
    return n;
  }

  std::shared_ptr<ConvRecord> massStored(const ConvRecord& record) {
    return MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(record.msgId.get()));
  }

  TableViewCellPtr cardOf(size_t index) {
    const IndexPath at{static_cast<int>(index) + 1, 0};
    chat->chatTableView()->scrollToRowAtIndexPath(at, TableViewScrollPosition::Bottom, false);
    settle();
    return chat->chatTableView()->cellForRowAtIndexPath(at);
  }

  // The copies of one type, each to one receiver with the same key.
  void expectOneCopyPerReceiver(int type, const std::string& key) {
    std::vector<uint32_t> to;
    for (const auto& m : sentOfType(type)) {
      EXPECT_EQ(m.value("fileKey", ""), key);
      EXPECT_EQ(m.value("receiptFlag", -1), 2);
      to.push_back(m.value("receiverId", 0u));
    }
    std::sort(to.begin(), to.end());
    EXPECT_EQ(to, (std::vector<uint32_t>{1003, 1004}));
  }
};

TEST_F(ChatMassMedia, APictureAndAClipReachEveryReceiverWithTheirUploadedKeys) {
  platform::Microphone::setSource(std::make_shared<platform::ToneAudioSource>(440, 0.5));
  openMass();
  ASSERT_EQ(chat->convRecordArray().size(), 1u);  // the opening line

  // A picture: stored in the mass store while it uploads, uploaded once,
  // then one copy per receiver with the service's key.
  auto jpeg = Image::filled(Color::rgb255(200, 30, 30), Size{120, 80}, 1)->jpegData(0.5);
  ASSERT_TRUE(jpeg);
  ASSERT_TRUE(chat->displayAndUploadPic(*jpeg));
  ASSERT_EQ(chat->convRecordArray().size(), 2u);
  auto picture = chat->convRecordArray().back();
  EXPECT_EQ(picture->recordType.get(), 2);
  ASSERT_TRUE(massStored(*picture));
  EXPECT_EQ(massStored(*picture)->msg_type.get(), 1);
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == 2; }));
  EXPECT_EQ(uploads(), 1u);
  const std::string picKey = sentOfType(1).front().value("fileKey", "");
  ASSERT_FALSE(picKey.empty());
  EXPECT_TRUE(files().fileBytes(picKey));
  expectOneCopyPerReceiver(1, picKey);
  ASSERT_TRUE(pumpUntil([&] { return massStored(*picture)->send_flag.get() == 1; }));
  EXPECT_EQ(massStored(*picture)->msg_body.get(), picKey);
  ASSERT_TRUE(pumpUntil([&] { return picture->send_flag.get() == 1; }));
  ASSERT_NE(dynamic_cast<MassPicCell*>(cardOf(1).get()), nullptr);

  // A clip, the same way.
  holdToTalk(milliseconds(2200));
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(2).size() == 2; }));
  EXPECT_EQ(uploads(), 2u);
  const std::string clipKey = sentOfType(2).front().value("fileKey", "");
  ASSERT_FALSE(clipKey.empty());
  auto bytes = files().fileBytes(clipKey);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 6), "#!AMR\n");
  expectOneCopyPerReceiver(2, clipKey);
  ASSERT_EQ(chat->convRecordArray().size(), 3u);
  auto clip = chat->convRecordArray().back();
  ASSERT_TRUE(massStored(*clip));
  EXPECT_EQ(massStored(*clip)->msg_type.get(), 2);
  ASSERT_TRUE(pumpUntil([&] { return massStored(*clip)->send_flag.get() == 1; }));
  EXPECT_EQ(massStored(*clip)->msg_body.get(), clipKey);
  settle();
  ASSERT_NE(dynamic_cast<MassRecordCell*>(cardOf(2).get()), nullptr);

  // Nothing went to the main store.
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordCountBy("mass-media"), 0);
}

TEST_F(ChatMassMedia, AFailedUploadShowsFailedAndTheResendSendsToEveryReceiver) {
  openMass();
  files().setUploadStatus(500);
  auto jpeg = Image::filled(Color::rgb255(30, 30, 200), Size{90, 60}, 1)->jpegData(0.5);
  ASSERT_TRUE(jpeg);
  ASSERT_TRUE(chat->displayAndUploadPic(*jpeg));
  auto picture = chat->convRecordArray().back();
  ASSERT_TRUE(pumpUntil([&] { return massStored(*picture)->send_flag.get() == 3; }));
  settle();
  EXPECT_EQ(picture->send_flag.get(), 3);
  EXPECT_TRUE(sentOfType(1).empty());
  files().setUploadStatus(0);

  // The card shows the failure mark; its tap offers the resend.
  auto card = cardOf(1);
  ASSERT_NE(dynamic_cast<MassPicCell*>(card.get()), nullptr);
  View* mark = card->contentView().viewWithTag(301);
  ASSERT_TRUE(mark);
  EXPECT_FALSE(mark->hidden);
  ASSERT_TRUE(tap(*mark));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  alert->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpUntil([&] { return sentOfType(1).size() == 2; }));
  const std::string key = sentOfType(1).front().value("fileKey", "");
  EXPECT_TRUE(files().fileBytes(key));
  expectOneCopyPerReceiver(1, key);
  ASSERT_TRUE(pumpUntil([&] { return massStored(*picture)->send_flag.get() == 1; }));
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordCountBy("mass-media"), 0);
  settle();
  EXPECT_TRUE(cardOf(1)->contentView().viewWithTag(301)->hidden);
}

}  // namespace
