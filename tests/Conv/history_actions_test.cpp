// The history screen's actions on single records against the test IM
// server: the long-press menu (what each kind offers, copy, delete), a
// forward that is stored in its target and sent when the history shows
// again, the receipt-mode bar, voice playback, files and a mass
// conversation's paging through its own store.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Conv/chat/chat_background.h"
#include "Conv/forwarding_recent_view_controller.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "FileAssistant/look_file_view_controller.h"
#include "imserver/commands.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "platform/audio_session.h"
#include "platform/proximity_sensor.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "session/presence/status_conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/receipt_dao.h"
#include "store/orvix_user.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "support/demo_groups.h"
#include "support/history_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/screen_services.h"

namespace {

using namespace platform::ui;
namespace cmd = imserver::cmd;
namespace fs = std::filesystem;

constexpr const char* kActionsGroup = testsupport::kDemoDevGroup;

class HistoryActions : public testsupport::HistoryScreenFixture {
 protected:
  HistoryActions() : HistoryScreenFixture(8100000) {}

  int32_t store(const std::string& body, int msgType = 0, const std::string& convId = kActionsGroup,
                int32_t sender = 1002, const std::string& fileName = "") {
    nlohmann::json row = recordRow(body, convId, sender, msgType);
    row["file_name"] = fileName;
    row["file_size"] = "1000";
    row["is_set_redstate"] = msgType == 2 ? "1" : "0";
    return storeRow(row);
  }

  // Opens the history of the conversation on the record, as a search hit
  // does.
  void openAt(int32_t hit, const std::string& convId = kActionsGroup, int32_t talkType = 1) {
    HistoryScreenFixture::openAt(hit, convId, talkType, "研发讨论组");
  }

  // The menu's titles after a long press on the record's row.
  std::vector<std::string> menuOf(int32_t msgId) {
    MenuController::shared().setMenuVisible(false);
    MenuController::shared().menuItems.clear();
    auto cell = cellOf(msgId);
    if (!cell || !longPress(*cell)) return {"(no row)"};
    settle();
    std::vector<std::string> titles;
    if (!MenuController::shared().isMenuVisible()) return titles;
    for (const auto& item : MenuController::shared().menuItems) titles.push_back(item.title);
    return titles;
  }

  static std::vector<std::string> titles(std::initializer_list<const char*> keys) {
    std::vector<std::string> out;
    for (const char* k : keys) out.push_back(StringUtil::getLocalizableString(k));
    return out;
  }
};

TEST_F(HistoryActions, TheMenuOffersWhatEachKindAllowsAndCopiesAndDeletes) {
  const int32_t text = store("复制这一条");
  const int32_t file = store("k-plan_", 4, kActionsGroup, 1002, "plan.pdf");
  const int32_t notice = store("陈杰 加入了讨论组", 8);
  openAt(text);
  EXPECT_EQ(menuOf(text), titles({"copy", "delete", "forward"}));
  // A file not on the device can be forwarded (after its download) and
  // downloaded; a group notice line offers nothing.
  EXPECT_EQ(menuOf(file), titles({"delete", "forward", "download"}));
  EXPECT_EQ(menuOf(notice), std::vector<std::string>{});

  ASSERT_EQ(menuOf(text), titles({"copy", "delete", "forward"}));
  Pasteboard::generalPasteboard().setString("");
  ASSERT_TRUE(choose("copy"));
  EXPECT_EQ(Pasteboard::generalPasteboard().string().value_or(""), "复制这一条");

  ASSERT_FALSE(menuOf(text).empty());
  ASSERT_TRUE(choose("delete"));
  EXPECT_LT(history->getArrayIndexByMsgId(text), 0);
  EXPECT_FALSE(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(text)));
  EXPECT_GE(history->getArrayIndexByMsgId(file), 0);
  // The loading row above the records has no menu.
  MenuController::shared().setMenuVisible(false);
  history->prepareToShowCopyMenu(Point{10, 5});
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
}

// A file over the send limit is refused before anything is fetched or
// picked, whatever its size takes in digits.
TEST_F(HistoryActions, AForwardedFileOverTheSendLimitIsRefusedWithTheLimitAlert) {
  const int32_t limitBefore = UserDefaults::getMaxSendFileSize();
  UserDefaults::setMaxSendFileSize(30);
  struct Case {
    const char* size;
    bool refused;
  } cases[] = {
      {"1000", false},
      {"31457280", false},    // 30 MB exactly
      {"31457281", true},
      {"1073741824", true},   // 1 GB
      {"5000000000", true},   // beyond 32 bits
  };
  for (const auto& c : cases) {
    nlohmann::json row = recordRow("k-big_", kActionsGroup, 1002, 4);
    row["file_name"] = "big.zip";
    row["file_size"] = c.size;
    const int32_t file = storeRow(row);
    // On the device, so a forward within the limit opens the picker at once.
    auto stored = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(file));
    ASSERT_TRUE(stored);
    const std::string path = conv::talkSessionUtil::getFilePath(*stored);
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(path, "zip"));
    openAt(file);
    ASSERT_FALSE(menuOf(file).empty()) << c.size;
    ASSERT_TRUE(choose("forward")) << c.size;
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    const bool limitAlert = alert && alert->message == StringUtil::getLocalizableString("file_send_max_size");
    EXPECT_EQ(limitAlert, c.refused) << c.size;
    EXPECT_EQ(history->presentedViewController() != nullptr, !c.refused) << c.size;
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    if (history->presentedViewController()) history->dismissViewControllerAnimated(false);
    closeHistory();
    fs::remove(path);
  }
  UserDefaults::setMaxSendFileSize(limitBefore);
}

// The menu comes a moment after the press, once the pressed row has taken
// the first responder from the input (the keyboard goes).
TEST_F(HistoryActions, TheMenuShowsAMomentAfterThePressedRowTakesTheFirstResponder) {
  const int32_t text = store("稍后出现菜单");
  openAt(text);
  MenuController::shared().setMenuVisible(false);
  auto cell = cellOf(text);
  ASSERT_TRUE(cell);
  const Rect r = cell->convertRectToView(cell->bounds(), nullptr);
  ASSERT_TRUE(window().longPress(Point{r.midX(), r.midY()}));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  EXPECT_TRUE(cell->isFirstResponder());
  advance(std::chrono::milliseconds(49));
  EXPECT_FALSE(MenuController::shared().isMenuVisible());
  advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(MenuController::shared().isMenuVisible());
  MenuController::shared().setMenuVisible(false);
}

// While the history shows, it is the presence object's screen (one that
// asks for nobody's presence), in portrait only and under the status bar;
// leaving it, the presence object has no screen.
TEST_F(HistoryActions, TheHistoryIsThePresenceScreenInPortraitWhileItShows) {
  const int32_t hit = store("在场");
  platform::ui::Application::shared().statusBarHidden = true;
  openAt(hit);
  EXPECT_FALSE(platform::ui::Application::shared().statusBarHidden) << "the status bar shows";
  auto sc = StatusConn::getConn();
  EXPECT_EQ(sc->curViewController().get(), static_cast<StatusViewSource*>(history.get()));
  EXPECT_EQ(sc->curViewController()->statusView().kind, StatusView::Kind::None);
  // It stays in portrait.
  EXPECT_EQ(history->supportedInterfaceOrientations(), platform::ui::kOrientationMaskPortrait);
  navigation().popToRootViewControllerAnimated(false);
  settle();
  EXPECT_EQ(sc->curViewController(), nullptr);
}

TEST_F(HistoryActions, AForwardedTextIsStoredInItsTargetAndSentWhenTheHistoryShowsAgain) {
  const uint32_t other = userId() == 1004 ? 1005 : 1004;
  OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
      {{{"conv_id", std::to_string(other)}, {"conv_type", "0"}, {"conv_title", "person"}, {"recv_flag", "0"},
        {"create_emp_id", std::to_string(userId())}, {"create_time", "1700000000"}}}));
  const int32_t hit = store("转发自历史记录");
  openAt(hit);
  const size_t shown = history->convRecordArray().size();
  ASSERT_FALSE(menuOf(hit).empty());
  Pasteboard::generalPasteboard().setString("");
  ASSERT_TRUE(choose("forward"));
  // What is forwarded is on the pasteboard too.
  EXPECT_EQ(Pasteboard::generalPasteboard().string().value_or(""), "转发自历史记录");
  auto* nav = dynamic_cast<NavigationController*>(history->presentedViewController());
  ASSERT_NE(nav, nullptr);
  auto* picker = dynamic_cast<ForwardingRecentViewController*>(nav->viewControllers().front().get());
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isComeFromChatHistory);
  int row = -1;
  for (size_t i = 0; i < picker->itemArray().size(); ++i) {
    if (picker->itemArray()[i]->conv_id.get() == std::to_string(other)) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  // The recent chats are the second section (the first is the new-chat
  // row), and the demo's fill more than one screen.
  picker->personTable()->scrollToRowAtIndexPath(IndexPath{1, row}, TableViewScrollPosition::Middle, false);
  ASSERT_TRUE(tapRow(*picker->personTable(), IndexPath{1, row}));
  auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
  ASSERT_TRUE(alert);
  alert->tapButtonAtIndex(1);
  settle();
  auto sentText = [&] {
    for (const auto& r : received(cmd::kSendMsg)) {
      if (r.fields.value("text", "") == "转发自历史记录") return r.fields;
    }
    return nlohmann::json();
  };
  ASSERT_TRUE(pumpUntil([&] { return !sentText().is_null(); }));
  EXPECT_EQ(sentText().value("receiverId", 0u), other);
  // The copy lives in the target conversation; the history still shows
  // what it showed, the original in its own conversation.
  ASSERT_TRUE(history->forwardRecord);
  EXPECT_EQ(history->forwardRecord->conv_id.get(), std::to_string(other));
  EXPECT_NE(history->forwardRecord->msgId.get(), hit);
  EXPECT_FALSE(history->sendForwardMsgFlag);
  EXPECT_EQ(topScreen(), history.get());
  EXPECT_EQ(history->convRecordArray().size(), shown);
  for (const auto& r : history->convRecordArray()) EXPECT_EQ(r->conv_id.get(), kActionsGroup);
}

TEST_F(HistoryActions, AnUploadedRecordIsAnnouncedInItsOwnConversationAndABlankKeyAnnouncesNothing) {
  const uint32_t other = userId() == 1004 ? 1005 : 1004;
  OrvixDAO::getDatabase()->addConversation(nlohmann::json::array(
      {{{"conv_id", std::to_string(other)}, {"conv_type", "0"}, {"conv_title", "person"}, {"recv_flag", "0"},
        {"create_emp_id", std::to_string(userId())}, {"create_time", "1700000000"}}}));
  const int32_t hit = store("看这里");
  // A forwarded picture's copy, stored in a single chat, not the shown group.
  const int32_t copy = store("k-fwd", 1, std::to_string(other), static_cast<int32_t>(userId()), "k-fwd.png");
  ASSERT_GT(copy, 0);
  auto stored = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(copy));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->conv_type.get(), 0) << stored->conv_id.get();
  openAt(hit);
  auto announced = [&] {
    std::vector<nlohmann::json> out;
    for (const auto& r : received(cmd::kSendMsg)) {
      if (r.fields.value("msgType", -1) == 1) out.push_back(r.fields);
    }
    return out;
  };
  history->sendMessage(1, " \n\t ", 1000, "k-fwd.png", std::to_string(copy));
  history->sendMessage(1, "k-fwd", 1000, "k-fwd.png", std::to_string(copy));
  ASSERT_TRUE(pumpUntil([&] { return !announced().empty(); }));
  settle();
  ASSERT_EQ(announced().size(), 1u);
  EXPECT_EQ(announced()[0].value("receiverId", 0u), other);
  EXPECT_EQ(announced()[0].value("groupId", ""), "");
}

TEST_F(HistoryActions, TheReceiptBarShowsInReceiptModeAndATapEndsTheMode) {
  const int32_t hit = store("一呼百应");
  auto receipts = ReceiptDAO::getDataBase();
  receipts->setConvStatusAndStatus(kActionsGroup, 1);
  openAt(hit);
  ASSERT_FALSE(history->receiptMsgFlagButton()->hidden);
  ASSERT_TRUE(tap(*history->receiptMsgFlagButton()));
  EXPECT_TRUE(history->receiptMsgFlagButton()->hidden);
  EXPECT_EQ(receipts->getConvStatus(kActionsGroup), 0);
  // The list is laid out again at its full height, the cover hidden.
  EXPECT_TRUE(history->tableBackGroudButton()->hidden);
  EXPECT_DOUBLE_EQ(table().frame().height(), 458);
  navigation().popViewControllerAnimated(false);
  settle();
  openAt(hit);
  EXPECT_TRUE(history->receiptMsgFlagButton()->hidden);
}

TEST_F(HistoryActions, TheConversationsOwnBackgroundIsUnderTheRecordsElseTheCommonOne) {
  const fs::path folder = StringUtil::newChatBackgroudPath();
  fs::create_directories(folder);
  auto own = Image::filled(Color::rgb255(255, 0, 0), Size{4, 4});
  auto common = Image::filled(Color::rgb255(0, 255, 0), Size{6, 6});
  ASSERT_TRUE(own && common);
  const fs::path ownFile = folder / (std::string(kActionsGroup) + ".jpg");
  const fs::path commonFile = folder / "ChatBackground.jpg";
  ASSERT_TRUE(platform::writeFileAtomically(ownFile, own->jpegData(0.9).value_or("")));
  ASSERT_TRUE(platform::writeFileAtomically(commonFile, common->jpegData(0.9).value_or("")));
  const int32_t hit = store("背景");
  // A chooser wrote the pictures and says so: the history reads them again.
  auto& defaults = UserDefaults::getUserDefaults();
  defaults.setBool("is_chat_backgroud_change", true);
  openAt(hit);
  defaults.removeObjectForKey("is_chat_backgroud_change");
  // The conversation's own picture wins over the common one.
  auto shown = history->chatBackgroudView()->image;
  fs::remove(ownFile);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size().width, 4);
  // Without it, and before any conversation is set, the common picture.
  for (const std::string& id : {std::string(kActionsGroup), std::string()}) {
    auto picture = conv::chatBackgroundPicture(id);
    ASSERT_TRUE(picture) << id;
    EXPECT_EQ(picture->size().width, 6) << id;
  }
  fs::remove(commonFile);
  auto builtIn = conv::chatBackgroundPicture("");
  EXPECT_TRUE(!builtIn || builtIn->size().width != 6);
}

// 8 kHz mono 16-bit silence of `dataBytes` bytes as a WAV file.
std::string silentWav(uint32_t dataBytes) {
  std::string wav = "RIFF";
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  le(36 + dataBytes, 4);
  wav += "WAVEfmt ";
  le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(16000, 4), le(2, 2), le(16, 2);
  wav += "data";
  le(dataBytes, 4);
  wav += std::string(dataBytes, '\0');
  return wav;
}

// A clip that cannot play (an ".amr" without its header) ends at once: its
// speaker stops and the sensor is not followed.
TEST_F(HistoryActions, AClipThatCannotPlayStopsItsSpeakerAtOnce) {
  const fs::path folder = StringUtil::newRcvFilePath();
  fs::create_directories(folder);
  const int32_t clip = store("hist-bad", 2, kActionsGroup, 1002, "hist-bad.amr");
  openAt(clip);
  auto record = history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(clip))];
  ASSERT_TRUE(platform::writeFileAtomically(conv::talkSessionUtil::getAudioPath(*record), std::string(400, 'x')));
  auto cell = cellOf(clip);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(*cell->contentView().viewWithTag(500)));
  settle();
  cell = cellOf(clip);
  ASSERT_TRUE(cell);
  auto* icon = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker));
  ASSERT_TRUE(icon);
  EXPECT_FALSE(icon->animating) << "animates in silence";
  EXPECT_EQ(history->curRecordPath(), "");
  EXPECT_FALSE(platform::ProximitySensor::shared().isMonitoringEnabled());
}

TEST_F(HistoryActions, AClipPlaysOnATapAndStopsOnTheNextAndAFileOnTheDeviceOpens) {
  // One second of 8 kHz silence, played as it is.
  const std::string wav = silentWav(16000);
  const fs::path folder = StringUtil::newRcvFilePath();
  fs::create_directories(folder);
  ASSERT_TRUE(platform::writeFileAtomically(folder / "hist-clip.wav", wav));
  const int32_t clip = store("hist-clip", 2, kActionsGroup, 1002, "hist-clip.wav");
  const int32_t file = store("k-hist_", 4, kActionsGroup, 1002, "notes.txt");
  platform::ProximitySensor::shared().setClose(false);
  openAt(clip);
  auto record = history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(clip))];
  ASSERT_TRUE(platform::writeFileAtomically(conv::talkSessionUtil::getFilePath(
                                                *history->convRecordArray()[static_cast<size_t>(
                                                    history->getArrayIndexByMsgId(file))]),
                                            "notes"));
  auto cell = cellOf(clip);
  ASSERT_TRUE(cell);
  View* bubble = cell->contentView().viewWithTag(500);
  ASSERT_TRUE(bubble);
  ASSERT_TRUE(tap(*bubble));
  EXPECT_EQ(history->curRecordPath(), conv::talkSessionUtil::getAudioPath(*record));
  // The tapped clip dims for a moment.
  EXPECT_DOUBLE_EQ(bubble->alpha, 0.5);
  advance(std::chrono::milliseconds(300));
  settle();
  EXPECT_DOUBLE_EQ(bubble->alpha, 1);
  // The received clip's icon turns through its three waves and the still
  // picture, a pass a second, until stopped.
  auto* icon = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(conv::tags::kSpeaker));
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->animating);
  ASSERT_EQ(icon->animationImages.size(), 4u);
  for (const auto& frame : icon->animationImages) ASSERT_TRUE(frame);
  EXPECT_NE(icon->animationImages[0]->name.find("voice_rcv_play_1"), std::string::npos);
  EXPECT_NE(icon->animationImages[3]->name.find("voice_rcv_default"), std::string::npos);
  EXPECT_DOUBLE_EQ(icon->animationDuration, 1);
  EXPECT_EQ(icon->animationRepeatCount, 0);
  // Heard now, also in the store.
  EXPECT_EQ(record->is_set_redstate.get(), 0);
  EXPECT_EQ(OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(clip))->is_set_redstate.get(), 0);
  // At the ear the earpiece plays; away again the loudspeaker, with its
  // banner.
  auto& sensor = platform::ProximitySensor::shared();
  auto& session = platform::AudioSession::sharedInstance();
  auto* banner = dynamic_cast<Label*>(history->listenModeView()->viewWithTag(2));
  ASSERT_TRUE(banner);
  EXPECT_TRUE(sensor.isMonitoringEnabled());
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayback);
  sensor.setClose(true);
  settle();
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayAndRecord);
  sensor.setClose(false);
  settle();
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayback);
  EXPECT_FALSE(history->listenModeView()->hidden);
  EXPECT_EQ(banner->text, StringUtil::getLocalizableString("handset_to_speakers"));
  cell = cellOf(clip);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(*cell->contentView().viewWithTag(500)));
  EXPECT_EQ(history->curRecordPath(), "");
  // Stopped: the sensor is no longer followed.
  EXPECT_FALSE(sensor.isMonitoringEnabled());

  // With the earpiece setting the clip stays on the earpiece, held away or
  // not.
  OrvixUser::getDatabase()->updateReceiverModeState(1, conn::getConn()->userId.get());
  cell = cellOf(clip);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(tap(*cell->contentView().viewWithTag(500)));
  EXPECT_EQ(banner->text, StringUtil::getLocalizableString("handset_model"));
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayAndRecord);
  sensor.setClose(true);
  settle();
  sensor.setClose(false);
  settle();
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayAndRecord);
  history->stopPlayAudio();
  OrvixUser::getDatabase()->updateReceiverModeState(0, conn::getConn()->userId.get());
  // The banner goes two seconds after it showed.
  advance(std::chrono::seconds(2));
  settle();
  EXPECT_TRUE(history->listenModeView()->hidden);

  // The file is here: selecting its row opens nothing, a tap on its card
  // previews it.
  auto fileCell = cellOf(file);
  ASSERT_TRUE(fileCell);
  history->tableViewDidSelectRowAtIndexPath(table(), history->getIndexPathByIndex(history->getArrayIndexByMsgId(file)));
  settle();
  EXPECT_EQ(topScreen(), history.get());
  history->onClickFile(history->getArrayIndexByMsgId(file));
  settle();
  EXPECT_NE(dynamic_cast<LookFileViewController*>(topScreen()), nullptr);
  EXPECT_EQ(history->navigationController()->backButtonTitle(), util::ui::localized("back"));
}

TEST_F(HistoryActions, AMassConversationPagesThroughTheMassStore) {
  auto mass = MassDAO::getDatabase();
  const std::string convId = "mass-history";
  mass->addConversation({{"conv_id", convId}, {"conv_title", "群发"}, {"conv_type", "7"},
                         {"create_emp_id", std::to_string(userId())}, {"create_time", "0"}});
  std::vector<int32_t> ids;
  for (int i = 1; i <= 45; ++i) {
    auto stored = mass->addConvRecord({{"conv_id", convId},
                                       {"emp_id", std::to_string(userId())},
                                       {"msg_type", "0"},
                                       {"msg_body", "群发 " + std::to_string(i)},
                                       {"msg_time", std::to_string(next_time_ += 60)},
                                       {"msg_flag", "0"},
                                       {"read_flag", "0"},
                                       {"send_flag", "1"}});
    ASSERT_TRUE(stored);
    ids.push_back(std::stoi((*stored)["msg_id"].is_string() ? (*stored)["msg_id"].get<std::string>()
                                                             : (*stored)["msg_id"].dump()));
  }
  ASSERT_EQ(mass->getConvRecordCountBy(convId), 45);
  // The hit is the 24th: ten older ones show, thirteen wait in the store.
  openAt(ids[23], convId, 7);
  ASSERT_EQ(history->hitIndex(), 10);
  EXPECT_EQ(history->convRecordArray()[10]->msgId.get(), ids[23]);
  TableView& table = *history->chatTableView();
  for (int pulls = 0; pulls < 10 && history->offset() != 0; ++pulls) {
    table.setContentOffset(Point{0, -60});
    advance(std::chrono::milliseconds(600));
    settle();
  }
  EXPECT_EQ(history->offset(), 0);
  for (int pulls = 0; pulls < 10; ++pulls) {
    const size_t before = history->convRecordArray().size();
    table.setContentOffset(Point{0, table.contentSize().height + 10});
    settle();
    if (history->convRecordArray().size() == before) break;
  }
  EXPECT_EQ(shownIds(), ids);
  // A deletion goes to the mass store.
  ASSERT_FALSE(menuOf(ids[0]).empty());
  ASSERT_TRUE(choose("delete"));
  EXPECT_EQ(mass->getConvRecordCountBy(convId), 44);
}


// The list's height with no bar over it: 370 points, 458 on the screen of
// 640 x 1136 pixels; it scrolls to the last record only when there are two.
TEST_F(HistoryActions, TheListTakesItsFullHeightByScreenAndScrollsToTheEnd) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 25; ++i) ids.push_back(store("高度 " + std::to_string(i)));
  openAt(ids.front());
  TableView& t = table();
  ASSERT_GE(history->convRecordArray().size(), 2u);
  const IndexPath lastRow = history->getIndexPathByIndex(static_cast<int>(history->convRecordArray().size()) - 1);
  // Laid out afresh from the top, the list shows its last record.
  auto layOut = [&](double bottom) {
    t.setContentOffset(Point{0, 0});
    settle();
    history->autoMovekeyBoard(bottom);
    settle();
    const Rect row = t.rectForRowAtIndexPath(lastRow);
    EXPECT_GE(row.minY(), t.contentOffset().y) << bottom;
    EXPECT_LE(row.maxY(), t.contentOffset().y + t.bounds().height() + 0.5) << bottom;
  };
  struct Case {
    double screenHeight;
    double listHeight;
  };
  for (const Case c : {Case{568, 458}, Case{480, 370}}) {
    SCOPED_TRACE(c.screenHeight);
    ScopedScreenSize size(Size{320, c.screenHeight});
    layOut(0);
    EXPECT_DOUBLE_EQ(t.frame().height(), c.listHeight);
    EXPECT_TRUE(history->tableBackGroudButton()->hidden);
    // A height from the bottom shows the cover over the shorter list; a
    // tap on it takes the list back.
    layOut(100);
    EXPECT_DOUBLE_EQ(t.frame().height(), c.listHeight - 100);
    EXPECT_FALSE(history->tableBackGroudButton()->hidden);
    history->tableBackGroudAction();
    EXPECT_TRUE(history->tableBackGroudButton()->hidden);
    EXPECT_DOUBLE_EQ(t.frame().height(), c.listHeight);
  }
}

// The list taking its height back (or giving some up) scrolls to its last
// shown record, wherever the person had scrolled to.
TEST_F(HistoryActions, ResizingTheListScrollsItToItsLastShownRecord) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 25; ++i) ids.push_back(store("滚动 " + std::to_string(i)));
  openAt(ids.front());
  TableView& t = table();
  ASSERT_GE(history->convRecordArray().size(), 2u);
  const int last = static_cast<int>(history->convRecordArray().size()) - 1;
  const IndexPath lastRow = history->getIndexPathByIndex(last);
  for (const double bottom : {100.0, 0.0}) {
    SCOPED_TRACE(bottom);
    t.setContentOffset(Point{0, 0});
    settle();
    ASSERT_GT(t.rectForRowAtIndexPath(lastRow).minY(), t.bounds().height()) << "the last row shows unscrolled";
    history->autoMovekeyBoard(bottom);
    settle();
    const Rect row = t.rectForRowAtIndexPath(lastRow);
    EXPECT_GE(row.minY(), t.contentOffset().y);
    EXPECT_LE(row.maxY(), t.contentOffset().y + t.bounds().height() + 0.5);
  }
}

struct HistoryScopedSystemVersion {
  explicit HistoryScopedSystemVersion(const std::string& v) : saved(Device::current().systemVersion) {
    Device::current().systemVersion = v;
  }
  ~HistoryScopedSystemVersion() { Device::current().systemVersion = saved; }
  std::string saved;
};

// Before 6.0 the file player plays the clips: one that ends plays the next
// unheard clip below it that is on the device, passing over heard clips and
// clips not downloaded; after the last nothing follows.
TEST_F(HistoryActions, OnTheFilePlayerAClipThatEndsPlaysTheNextUnheardOneOnTheDevice) {
  HistoryScopedSystemVersion version("5.1");
  // Half a second of 8 kHz silence.
  const std::string wav = silentWav(8000);
  const fs::path folder = StringUtil::newRcvFilePath();
  fs::create_directories(folder);
  struct Clip {
    const char* name;
    bool onDevice;
    bool unheard;
  };
  const Clip clips[] = {{"fp-a", true, true}, {"fp-heard", true, false}, {"fp-missing", false, true}, {"fp-b", true, true}};
  std::vector<int32_t> ids;
  for (const auto& c : clips) {
    const std::string name = std::string(c.name) + ".wav";
    if (c.onDevice) {
      ASSERT_TRUE(platform::writeFileAtomically(folder / name, wav));
    }
    nlohmann::json row = recordRow(c.name, kActionsGroup, 1002, 2);
    row["file_name"] = name;
    row["file_size"] = "1000";
    row["is_set_redstate"] = c.unheard ? "1" : "0";
    ids.push_back(storeRow(row));
  }
  platform::ProximitySensor::shared().setClose(false);
  openAt(ids.front());
  auto recordOf = [&](int32_t id) {
    return history->convRecordArray()[static_cast<size_t>(history->getArrayIndexByMsgId(id))];
  };
  auto cell = cellOf(ids.front());
  ASSERT_TRUE(cell);
  View* bubble = cell->contentView().viewWithTag(500);
  ASSERT_TRUE(bubble);
  ASSERT_TRUE(tap(*bubble));
  EXPECT_EQ(history->curRecordPath(), conv::talkSessionUtil::getAudioPath(*recordOf(ids[0])));
  const std::string pathB = conv::talkSessionUtil::getAudioPath(*recordOf(ids[3]));
  bool reachedB = false;
  for (int step = 0; step < 60 && !reachedB; ++step) {
    advance(std::chrono::milliseconds(100));
    settle();
    reachedB = history->curRecordPath() == pathB;
  }
  ASSERT_TRUE(reachedB);
  EXPECT_EQ(recordOf(ids[3])->is_set_redstate.get(), 0);
  // Passed over: the missing clip keeps its mark.
  EXPECT_EQ(recordOf(ids[2])->is_set_redstate.get(), 1);
  for (int step = 0; step < 60 && !history->curRecordPath().empty(); ++step) {
    advance(std::chrono::milliseconds(100));
    settle();
  }
  EXPECT_EQ(history->curRecordPath(), "");
  EXPECT_FALSE(platform::ProximitySensor::shared().isMonitoringEnabled());
  // Tapping a clip that plays stops it, and nothing follows.
  ASSERT_TRUE(tap(*bubble));
  ASSERT_FALSE(history->curRecordPath().empty());
  ASSERT_TRUE(tap(*bubble));
  EXPECT_EQ(history->curRecordPath(), "");
}

// A received clip on the device shows its dot while it was never heard.
TEST_F(HistoryActions, AClipNotYetHeardShowsItsDot) {
  std::vector<int32_t> ids;
  for (const char* unheard : {"1", "0"}) {
    nlohmann::json row = recordRow(std::string("dot-clip-") + unheard, kActionsGroup, 1002, 2);
    row["file_name"] = std::string("dot-clip-") + unheard + ".amr";
    row["file_size"] = "6";
    row["is_set_redstate"] = unheard;
    ids.push_back(storeRow(row));
    auto stored = OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(ids.back()));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(platform::writeFileAtomically(conv::talkSessionUtil::getAudioPath(*stored), "#!AMR\n"));
  }
  openAt(ids.front());
  for (size_t k = 0; k < ids.size(); ++k) {
    SCOPED_TRACE(k);
    auto cell = cellOf(ids[k]);
    ASSERT_TRUE(cell);
    View* dot = cell->contentView().viewWithTag(conv::tags::kNewDot);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->hidden, k == 1) << (k == 0 ? "no dot on a clip not yet heard" : "a dot on a heard clip");
  }
}

}  // namespace
