// The IM's own settings: the chat text size (stored for the device and
// read by the chat screens), the new-message alert player with its two
// switches and its three-second rule, the alert settings screen, and the
// IM settings list (handset mode on the device, the synchronisation flag on
// the server, the manual directory refresh).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>

#include "Conv/list/chat_record_view_controller.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/chat_opener.h"
#include "FileAssistant/trevik_view_controller.h"
#include "imserver/commands.h"
#include "org/chat_background_view_controller.h"
#include "org/current_user_info_view_controller.h"
#include "org/font_size_setting_view_controller.h"
#include "org/font_size_util.h"
#include "org/im_setting_view_controller.h"
#include "org/notifications_view_controller.h"
#include "platform/bundle.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "org/setting_remind_controller.h"
#include "platform/local_notifications.h"
#include "platform/system_sounds.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "platform/user_defaults.h"
#include "render/screen_picture.h"
#include "session/conn.h"
#include "session/session_notifications.h"
#include "store/orvix_user.h"
#include "store/records/session_records.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using org::FontSizeUtil;

namespace {

// --- chat text size ---

class FontSize : public testsupport::ScreenFixture {
 protected:
  std::shared_ptr<FontSizeSettingViewController> open() {
    auto screen = std::make_shared<FontSizeSettingViewController>();
    showRoot(screen);
    settle();
    return screen;
  }
  // The size rows' checkmarks, top to bottom ("" for none).
  std::string checked(FontSizeSettingViewController& screen) {
    std::string out;
    const int section = screen.sizeSection();
    if (section < 0) return "hidden";
    for (int row = 0; row < 4; ++row) {
      auto cell = screen.table().cellForRowAtIndexPath(IndexPath{section, row});
      out += cell && cell->accessoryType == TableViewCellAccessoryType::Checkmark ? "x" : ".";
    }
    return out;
  }
};

TEST_F(FontSize, StoredSizesAndWhatTheChatsRead) {
  EXPECT_EQ(FontSizeUtil::getFontSize(), 16);
  EXPECT_EQ(FontSizeUtil::getGroupInfoFontSize(), 14);
  EXPECT_FALSE(FontSizeUtil::referOsFontSize());
  struct Case {
    int chosen, stored;
  } cases[] = {{14, 14}, {15, 16}, {18, 18}, {20, 16}, {22, 22}, {0, 16}, {-3, 16}};
  for (const auto& c : cases) {
    FontSizeUtil::setFontSize(c.chosen);
    EXPECT_EQ(UserDefaults::getStringValueForKey("custom_font_size").value_or(""), std::to_string(c.stored));
    EXPECT_EQ(FontSizeUtil::getFontSize(), c.stored) << c.chosen;
    EXPECT_EQ(conv::renderServices().chatFontSize(), c.stored) << c.chosen;
  }
  // A size written by other means is read as it stands; one nobody can read
  // falls back to the default.
  UserDefaults::setStringValueWithKeyAndNewValue("custom_font_size", "20");
  EXPECT_EQ(FontSizeUtil::getFontSize(), 20);
  UserDefaults::setStringValueWithKeyAndNewValue("custom_font_size", "big");
  EXPECT_EQ(FontSizeUtil::getFontSize(), 16);
}

TEST_F(FontSize, TheScreenMovesTheCheckmarkAndFollowsTheSystemOption) {
  auto screen = open();
  ASSERT_EQ(screen->sizeSection(), 1);
  EXPECT_EQ(screen->table().numberOfSections(), 2);
  EXPECT_EQ(checked(*screen), ".x..");
  ASSERT_TRUE(tapRow(screen->table(), IndexPath{1, 3}));
  settle();
  EXPECT_EQ(FontSizeUtil::getFontSize(), 22);
  EXPECT_EQ(checked(*screen), "...x");

  UserDefaults::setStringValueWithKeyAndNewValue("custom_font_size", "20");
  screen->table().reloadData();
  EXPECT_EQ(checked(*screen), "....");
  ASSERT_TRUE(tapRow(screen->table(), IndexPath{1, 0}));
  EXPECT_EQ(FontSizeUtil::getFontSize(), 14);

  // The follow-system option hides the sizes; off again, they come back
  // with the choice they had.
  ASSERT_TRUE(screen->followSystemSwitch());
  ASSERT_TRUE(tap(*screen->followSystemSwitch()));
  settle();
  EXPECT_TRUE(FontSizeUtil::referOsFontSize());
  EXPECT_EQ(screen->table().numberOfSections(), 1);
  EXPECT_EQ(checked(*screen), "hidden");
  EXPECT_EQ(FontSizeUtil::getFontSize(), 14);  // the chats keep the stored size
  ASSERT_TRUE(tap(*screen->followSystemSwitch()));
  settle();
  EXPECT_FALSE(FontSizeUtil::referOsFontSize());
  EXPECT_EQ(checked(*screen), "x...");
}

// --- new-message alerts and the settings list (signed in) ---

class ImSettings : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    platform::SystemSounds::shared().reset();
    settingRemindController::initSettingRemind().reset();
  }
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
    platform::LocalNotifications::shared().reset();
    settingRemindController::initSettingRemind().reset();
    ImScreenFixture::TearDown();
  }
  std::string me() { return std::to_string(userId()); }
  void setFlags(int voice, int vibrate) {
    OrvixUser::getDatabase()->updateVoiceRemindState(voice, me());
    OrvixUser::getDatabase()->updateVibrateRemindState(vibrate, me());
  }
  std::shared_ptr<UserInfo> stored() { return OrvixUser::getDatabase()->searchUserObjectByUserid(me()); }
  std::vector<int> playedAfter(const std::function<void()>& step) {
    platform::SystemSounds::shared().reset();
    step();
    return platform::SystemSounds::shared().played();
  }
  static void alert(int soundFlag) {
    auto& player = settingRemindController::initSettingRemind();
    player.setSoundFlag(soundFlag);
    player.checkRemindType();
  }
  // A chat with 张丽 opened now, and the colour at the left edge of its
  // message list, where no bubble lies and its background shows.
  Color colourBesideTheMessages() {
    auto chat = conv::makeChat();
    chat->setTitleStr("张丽");
    chat->setTalkType(0);
    chat->setConvId("1002");
    chat->setNeedUpdateTag(true);
    navigation().pushViewController(chat->page(), false);
    settle();
    EXPECT_EQ(topScreen(), chat->page().get());
    auto picture = render::drawWindow(window(), render::PictureOptions{1, false});
    if (!picture) {
      ADD_FAILURE() << "no picture of the chat";
      return Color::black();
    }
    return picture->pixelAt(2, picture->pixelHeight() / 2);
  }
  // The settings, "chatBackground_choose" and its grid of built-in tiles.
  void openBackgroundGrid(chooseChatBackGroudViewController** grid) {
    auto settings = std::make_shared<IMSettingViewController>();
    showRoot(settings);
    settle();
    ASSERT_TRUE(tapRow(settings->settingTable(), IndexPath{1, 1}));
    settle();
    auto* choice = dynamic_cast<chatBackgroudViewController*>(topScreen());
    ASSERT_TRUE(choice);
    ASSERT_TRUE(tapRow(choice->table(), IndexPath{0, 0}));
    settle();
    *grid = dynamic_cast<chooseChatBackGroudViewController*>(topScreen());
    ASSERT_TRUE(*grid);
  }
};

using Sounds = std::vector<int>;
constexpr int kVibrate = platform::SystemSounds::kVibrate;

TEST_F(ImSettings, TheAlertPlayerFollowsTheSwitchesAndTheThreeSecondRule) {
  struct Case {
    const char* name;
    int voice, vibrate, soundFlag;
    int gapMillis;  // before the second alert
    Sounds first, second;
  } cases[] = {
      {"sound, 2.9 s apart", 1, 0, 1, 2900, {1012}, {}},
      {"sound, 3.0 s apart", 1, 0, 1, 3000, {1012}, {1012}},
      {"open conversation, with vibration", 1, 1, 2, 3000, {1003, kVibrate}, {1003, kVibrate}},
      {"vibration alone needs more than 3 s", 0, 1, 1, 3000, {kVibrate}, {}},
      {"vibration alone, 3.1 s apart", 0, 1, 1, 3100, {kVibrate}, {kVibrate}},
      {"nothing switched on", 0, 0, 1, 5000, {}, {}},
      {"no sound chosen still vibrates", 1, 1, 0, 3000, {kVibrate}, {kVibrate}},
  };
  for (const auto& c : cases) {
    settingRemindController::initSettingRemind().reset();
    setFlags(c.voice, c.vibrate);
    advance(std::chrono::seconds(10));
    EXPECT_EQ(playedAfter([&] { alert(c.soundFlag); }), c.first) << c.name;
    advance(std::chrono::milliseconds(c.gapMillis));
    EXPECT_EQ(playedAfter([&] { alert(c.soundFlag); }), c.second) << c.name;
  }
  // With both switches off the last alert time stays.
  settingRemindController::initSettingRemind().reset();
  setFlags(0, 0);
  alert(1);
  EXPECT_EQ(settingRemindController::initSettingRemind().oldtime(), 0);
}

TEST_F(ImSettings, AMessageFromAColleagueSoundsTheAlert) {
  setFlags(1, 0);
  org::installNewMessageAlert(*conn::getConn());
  advance(std::chrono::seconds(10));
  ASSERT_NE(pushMessageFrom(1002, "你好"), 0u);
  EXPECT_TRUE(pumpUntil([] { return platform::SystemSounds::shared().played() == Sounds{1012}; }));
  conn::getConn()->playNewMessageAlert = nullptr;
}

TEST_F(ImSettings, TheAlertScreenStoresBothSwitchesAndShowsWhatTheSystemAllows) {
  setFlags(0, 0);
  // Any kind the system allows lets the session alert; only a sound lets it
  // sound.
  struct Allowed {
    bool alerts, sounds, badges;
    bool alert, sound;
  } kinds[] = {{true, false, true, true, false},
               {false, false, true, true, false},
               {false, true, false, true, true},
               {false, false, false, false, false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(testing::Message() << k.alerts << k.sounds << k.badges);
    platform::LocalNotifications::shared().setAllowed(k.alerts, k.sounds);
    platform::LocalNotifications::shared().setBadgesAllowed(k.badges);
    EXPECT_EQ(NotificationsViewController::needAlertWhenRcvMsg(), k.alert);
    EXPECT_EQ(NotificationsViewController::isNotificationNeedSound(), k.sound);
  }

  auto screen = std::make_shared<NotificationsViewController>();
  showRoot(screen);
  settle();
  auto status = std::dynamic_pointer_cast<notificationCell>(screen->table().cellForRowAtIndexPath(IndexPath{0, 0}));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->inOpenLable().text, "已关闭");
  ASSERT_TRUE(screen->soundSwitch() && screen->vibrateSwitch());
  EXPECT_FALSE(screen->soundSwitch()->isOn());
  const size_t requests = received(imserver::cmd::kModifyInfo).size();
  ASSERT_TRUE(tap(*screen->soundSwitch()));
  EXPECT_EQ(stored()->voiceFlag.get(), 1);
  ASSERT_TRUE(tap(*screen->vibrateSwitch()));
  EXPECT_EQ(stored()->vibrateFlag.get(), 1);
  ASSERT_TRUE(tap(*screen->soundSwitch()));
  EXPECT_EQ(stored()->voiceFlag.get(), 0);
  EXPECT_EQ(stored()->vibrateFlag.get(), 1);
  settle();
  EXPECT_EQ(received(imserver::cmd::kModifyInfo).size(), requests);
}

TEST_F(ImSettings, TheSettingsListKeepsHandsetModeHereAndSynchronisationOnTheServer) {
  auto screen = std::make_shared<IMSettingViewController>();
  showRoot(screen);
  settle();
  const size_t requests = received(imserver::cmd::kModifyInfo).size();
  ASSERT_TRUE(screen->receiverSwitch());
  ASSERT_TRUE(tap(*screen->receiverSwitch()));
  EXPECT_EQ(stored()->receiver_model_Flag.get(), 1);
  ASSERT_TRUE(tap(*screen->receiverSwitch()));
  EXPECT_EQ(stored()->receiver_model_Flag.get(), 0);
  settle();
  EXPECT_EQ(received(imserver::cmd::kModifyInfo).size(), requests);

  // Accepted: the session keeps the new flag.
  auto c = conn::getConn();
  const int before = c->userRcvMsgFlag.load();
  ASSERT_TRUE(tap(*screen->rcvMsgSwitch()));
  ASSERT_TRUE(pumpUntil([&] { return c->userRcvMsgFlag.load() == 1 - before; }));
  auto sent = received(imserver::cmd::kModifyInfo);
  ASSERT_EQ(sent.size(), requests + 1);
  EXPECT_EQ(sent.back().fields.value("fieldType", 0), 12);
  EXPECT_EQ(sent.back().fields.value("value", std::string()), std::to_string(1 - before));

  // Refused: an alert, and the switch shows the stored flag again.
  im().refuseModifyField(12);
  ASSERT_TRUE(tap(*screen->rcvMsgSwitch()));
  ASSERT_TRUE(pumpUntil([] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_EQ(ModalPanel::frontPanel()->message, "修改失败");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  EXPECT_EQ(c->userRcvMsgFlag.load(), 1 - before);
  EXPECT_EQ(screen->rcvMsgSwitch()->isOn(), 1 - before == 1);

  // The directory refresh asks first; "cancel" does nothing.
  const size_t deptRequests = received(imserver::cmd::kDeptList).size();
  ASSERT_TRUE(tapRow(screen->settingTable(), IndexPath{4, 0}));
  auto confirm = ModalPanel::frontPanel();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->tag, IMSettingViewController::kRefreshOrgAlertTag);
  confirm->tapButtonAtIndex(0);
  settle();
  EXPECT_FALSE(ModalPanel::frontPanel());
  EXPECT_EQ(received(imserver::cmd::kDeptList).size(), deptRequests);
}

TEST_F(ImSettings, TheRecordsRowOpensTheChatRecordsAndOnlyTheEndOfAManualRefreshIsAnnounced) {
  auto screen = std::make_shared<IMSettingViewController>();
  showRoot(screen);
  settle();
  ASSERT_TRUE(tapRow(screen->settingTable(), IndexPath{2, 0}));
  settle();
  EXPECT_TRUE(dynamic_cast<chatRecordViewController*>(navigation().topViewController()));
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_EQ(navigation().topViewController(), screen.get());

  // An ordinary directory update leaves the indicator up and says nothing;
  // the end of the manual refresh takes it down and tells the user.
  UserTipsUtil::showLoadingView(util::ui::localized("please_wait"));
  session::postImNotification("ORG_NOTIFICATION", 28);
  settle();
  EXPECT_TRUE(KRVLoadingView::currentIndicator().isShowing());
  EXPECT_FALSE(ModalPanel::frontPanel());
  session::postImNotification("ORG_NOTIFICATION", 30);
  settle();
  EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
  ASSERT_TRUE(ModalPanel::frontPanel());
  EXPECT_EQ(ModalPanel::frontPanel()->message, util::ui::localized("usual_refresh_org_by_hand_finish"));
  ModalPanel::frontPanel()->tapButtonAtIndex(0);

  // A lost connection matters only while a manual refresh runs.
  session::postNotification("NO_CONNECT_NOTIFICATION");
  settle();
  EXPECT_FALSE(ModalPanel::frontPanel());
}

}  // namespace

// --- chat background ---

namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ImSettings, ATileChosenFromTheSettingsBecomesTheBackgroundOfEveryChat) {
  chooseChatBackGroudViewController* grid = nullptr;
  ASSERT_NO_FATAL_FAILURE(openBackgroundGrid(&grid));
  EXPECT_TRUE(grid->checkMark().hidden);
  UserDefaults::getUserDefaults().setBool(org::kChatBackgroundChangedKey, false);

  const std::string path = org::chatBackgroundPath("");
  for (int tag : {2, 1, 0}) {  // a PNG tile, then a JPEG one, then the first
    ASSERT_TRUE(grid->tile(tag));
    ASSERT_TRUE(tap(*grid->tile(tag)));
    const std::string bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);  // stored as JPEG
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    EXPECT_TRUE(UserDefaults::getUserDefaults().boolForKey(org::kChatBackgroundChangedKey));
    EXPECT_FALSE(grid->checkMark().hidden);
    EXPECT_EQ(topScreen(), grid);  // the grid stays open
    // The tick sits in the lower right corner of the tapped tile (three
    // tiles of 100 points a row, 106 apart, from (4, 19)).
    EXPECT_EQ(grid->checkMark().frame().maxX(), 4 + 106 * (tag % 3) + 100) << tag;
    EXPECT_EQ(grid->checkMark().frame().maxY(), 19 + 106 * (tag / 3) + 100) << tag;
  }
  EXPECT_FALSE(std::filesystem::exists(org::chatBackgroundPath("c1.jpg")));

  // A chat opened now shows it between its messages: at the left edge of
  // the message list, where no bubble lies, the picture is what shows.
  auto stored = Image::fromFile(path);
  ASSERT_TRUE(stored);
  const Color tint = stored->pixelAt(stored->pixelWidth() / 2, stored->pixelHeight() / 2);
  const Color seen = colourBesideTheMessages();
  EXPECT_NEAR(seen.red, tint.red, 0.06);
  EXPECT_NEAR(seen.green, tint.green, 0.06);
  EXPECT_NEAR(seen.blue, tint.blue, 0.06);
  navigation().popToRootViewControllerAnimated(false);
  settle();
}

// The four built-in backgrounds ship with the application: each tile shows
// its own picture, and a chat with no background chosen shows the first.
TEST_F(ImSettings, TheBuiltInBackgroundsShipAndAChatWithNoneChosenShowsTheFirst) {
  std::vector<Color> middles;
  for (const auto& bg : org::kBuiltInBackgrounds) {
    const std::string name = std::string(bg.resource) + "." + bg.type;
    auto picture = Image::bundleImageNamed(name);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->pixelWidth(), 640) << name;
    EXPECT_EQ(picture->pixelHeight(), 1136) << name;
    middles.push_back(picture->pixelAt(320, 568));
  }
  for (size_t i = 0; i < middles.size(); ++i) {
    for (size_t j = i + 1; j < middles.size(); ++j) EXPECT_NE(middles[i], middles[j]) << i << " " << j;
  }

  chooseChatBackGroudViewController* grid = nullptr;
  ASSERT_NO_FATAL_FAILURE(openBackgroundGrid(&grid));
  auto* first = dynamic_cast<Button*>(grid->tile(0));
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->backgroundImageForState(kStateNormal));
  EXPECT_EQ(first->backgroundImageForState(kStateNormal)->name, "ChatBackground_2.jpg");
  navigation().popToRootViewControllerAnimated(false);
  settle();

  // No background chosen: the chat shows the sky of the first picture at
  // the left edge of its messages, where no bubble lies.
  ASSERT_FALSE(std::filesystem::exists(org::chatBackgroundPath("")));
  const Color seen = colourBesideTheMessages();
  EXPECT_GT(seen.blue - seen.red, 0.06) << seen.red << "," << seen.green << "," << seen.blue;
  navigation().popToRootViewControllerAnimated(false);
  settle();
}

TEST_F(ImSettings, ACameraPictureForOneConversationIsThatConversationsBackground) {
  const auto shot = std::filesystem::path(testing::TempDir()) / "background.png";
  std::ofstream(shot, std::ios::binary) << *Image::filled(Color::rgb255(90, 90, 200), Size{640, 960})->pngData();
  ImagePickerController::setCameraImageFile(shot);
  auto choice = std::make_shared<chatBackgroudViewController>();
  choice->setOne_chat_imagename("c1.jpg");
  showRoot(choice);
  settle();
  ASSERT_TRUE(tapRow(choice->table(), IndexPath{0, 2}));
  settle();
  auto* picker = dynamic_cast<ImagePickerController*>(choice->presentedViewController());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->takePicture());
  settle();
  ImagePickerController::setCameraImageFile({});
  EXPECT_FALSE(choice->presentedViewController());
  auto picture = Image::fromFile(org::chatBackgroundPath("c1.jpg"));
  ASSERT_TRUE(picture);
  EXPECT_FALSE(std::filesystem::exists(org::chatBackgroundPath("")));
}

// A tall picture is scaled as an upload is, by the screen the phone has:
// 1136 pixels high on the 640 x 1136 screen, 960 on the shorter one.
TEST_F(ImSettings, ATallBackgroundPictureIsScaledByTheScreensHeight) {
  const auto shot = std::filesystem::path(testing::TempDir()) / "tall_background.png";
  std::ofstream(shot, std::ios::binary) << *Image::filled(Color::rgb255(90, 90, 200), Size{1000, 2000})->pngData();
  struct Case {
    Size screen;
    Size stored;
  } cases[] = {
      {Size{320, 568}, Size{568, 1136}},
      {Size{320, 480}, Size{480, 960}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.height);
    ScopedScreenSize screen(c.screen);
    ImagePickerController::setCameraImageFile(shot);
    auto choice = std::make_shared<chatBackgroudViewController>();
    choice->setOne_chat_imagename("tall.jpg");
    showRoot(choice);
    settle();
    ASSERT_TRUE(tapRow(choice->table(), IndexPath{0, 2}));
    settle();
    auto* picker = dynamic_cast<ImagePickerController*>(choice->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->takePicture());
    settle();
    ImagePickerController::setCameraImageFile({});
    auto picture = Image::fromFile(org::chatBackgroundPath("tall.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), c.stored.width);
    EXPECT_EQ(picture->pixelHeight(), c.stored.height);
    showRoot(std::make_shared<platform::ui::ViewController>());
    settle();
  }
}

// Without a camera, or with the library closed to the app, the user is told
// and no picker opens; with the source there, its picker opens.
TEST_F(ImSettings, ASourceTheDeviceLacksIsToldAndOpensNoPicker) {
  ImagePickerController::setCameraImageFile({});
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Denied);
  struct Case {
    int row;
    const char* title;
    const char* message;
  } cases[] = {
      {2, "chatBackground_warning", "chatBackground_warning_message"},
      {1, "访问图片库错误", "设备不支持图片库"},
  };
  auto choice = std::make_shared<chatBackgroudViewController>();
  showRoot(choice);
  settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(tapRow(choice->table(), IndexPath{0, c.row}));
    settle();
    EXPECT_FALSE(choice->presentedViewController());
    auto alert = ModalPanel::frontPanel();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, util::ui::localized(c.title));
    EXPECT_EQ(alert->message, util::ui::localized(c.message));
    alert->tapButtonAtIndex(0);
    settle();
  }
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
  ASSERT_TRUE(tapRow(choice->table(), IndexPath{0, 1}));
  settle();
  auto* picker = dynamic_cast<ImagePickerController*>(choice->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType, ImagePickerSourceType::PhotoLibrary);
  EXPECT_FALSE(ModalPanel::frontPanel());
  picker->cancel();
  settle();
  EXPECT_FALSE(choice->presentedViewController());
}

// The missing library's alert speaks the application's own language, the
// missing camera's the IM's: with the application in English and the IM in
// Chinese the two alerts differ in language. The own profile's picker says
// the same.
TEST_F(ImSettings, TheMissingLibrarySpeaksTheApplicationsLanguage) {
  auto& bundle = platform::Bundle::main();
  const std::string before = bundle.preferredLanguage();
  bundle.setPreferredLanguage("en");
  ImagePickerController::setCameraImageFile({});
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Denied);
  auto choice = std::make_shared<chatBackgroudViewController>();
  showRoot(choice);
  settle();
  auto own = std::make_shared<CurrentUserInfoViewController>();
  own->setTagType(1);
  navigation().pushViewController(own, false);
  settle();
  struct Case {
    const char* name;
    std::function<void()> open;
    std::string title, message, button;
  } cases[] = {
      {"library, background", [&] { choice->selectExistingPicture(); }, "Cannot open the photo library",
       "This device has no photo library", "OK"},
      {"library, own picture", [&] { own->selectExistingPicture(); }, "Cannot open the photo library",
       "This device has no photo library", "OK"},
      {"camera, background", [&] { choice->getCameraPicture(); }, util::ui::localized("chatBackground_warning"),
       util::ui::localized("chatBackground_warning_message"), util::ui::localized("confirm")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    settle();
    auto alert = ModalPanel::frontPanel();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, c.title);
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), c.button);
    alert->tapButtonAtIndex(0);
    settle();
  }
  EXPECT_NE(util::ui::localized("chatBackground_warning"), "Note");  // the IM stays Chinese
  bundle.setPreferredLanguage(before);
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
}

// Every page the picker shows, its first one and the preview pushed on it,
// sets the status bar's look; the table leaves room for both bars; the
// waiting picture can be shown full screen on a black stack.
TEST_F(ImSettings, ThePickersPagesSetTheStatusBarAndTheWaitingPictureCanBeShown) {
  namespace fs = std::filesystem;
  const fs::path library = home.path() / "photos";
  fs::create_directories(library);
  std::ofstream(library / "sea.png", std::ios::binary)
      << *Image::filled(Color::rgb255(20, 90, 200), Size{200, 300})->pngData();
  AssetsLibrary::setLibraryFolder(library);
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
  UIAdapterUtil::setStatusBar();
  const StatusBarStyle set = Application::shared().statusBarStyle;
  ASSERT_NE(set, StatusBarStyle::Default);

  auto choice = std::make_shared<chatBackgroudViewController>();
  showRoot(choice);
  settle();
  EXPECT_EQ(choice->table().frame(), Rect(0, 0, 320, Screen::applicationFrame().height() - 44 - 48));
  Application::shared().statusBarStyle = StatusBarStyle::Default;
  choice->selectExistingPicture();
  settle();
  auto* picker = dynamic_cast<ImagePickerController*>(choice->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(Application::shared().statusBarStyle, set);
  Application::shared().statusBarStyle = StatusBarStyle::Default;
  ASSERT_EQ(picker->listedAssets().size(), 1u);
  ASSERT_TRUE(picker->pickAsset(picker->listedAssets()[0]));
  settle();
  ASSERT_TRUE(dynamic_cast<fileassistant::TrevikViewController*>(picker->topViewController()));
  EXPECT_EQ(Application::shared().statusBarStyle, set);
  picker->dismissViewControllerAnimated(false);
  settle();

  choice->preview_selected_image();
  settle();
  auto* viewer = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->imagePath(), choice->preImageFullPath());
  EXPECT_EQ(navigation().view()->backgroundColor, Color::black());
  navigation().popViewControllerAnimated(false);
  settle();

  // A picture resized takes exactly the size asked for.
  auto picture = Image::filled(Color::rgb255(20, 90, 200), Size{200, 300});
  for (Size size : {Size{176, 176}, Size{50, 20}}) {
    auto resized = chatBackgroudViewController::resizeImageToSize(picture, size);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), size);
  }
  EXPECT_FALSE(chatBackgroudViewController::resizeImageToSize(picture, Size{0, 20}));
  EXPECT_FALSE(chatBackgroudViewController::resizeImageToSize(nullptr, Size{20, 20}));
}

// A library picture waits in the background folder while the gallery,
// pushed in the picker, shows it; "使用" turns it into the background.
TEST_F(ImSettings, ALibraryPictureConfirmedInTheGalleryBecomesTheBackground) {
  namespace fs = std::filesystem;
  const fs::path library = home.path() / "photos";
  fs::create_directories(library);
  const Color blue = Color::rgb255(40, 120, 220);
  std::ofstream(library / "sky.png", std::ios::binary) << *Image::filled(blue, Size{640, 960})->pngData();
  AssetsLibrary::setLibraryFolder(library);
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
  const fs::path folder = StringUtil::newChatBackgroudPath();

  struct Case {
    const char* name;
    std::string oneChat;
    std::string waiting;     // the waiting picture's name
    bool waitingGone;        // removed before "使用": nothing to move
  } cases[] = {
      {"every chat", "", "TempChatBackground.jpg", false},
      {"one conversation", "c1.jpg", "Tempc1.jpg", false},
      {"a name holding a path stays in the folder", "../c2.jpg", "Temp.._c2.jpg", false},
      {"the waiting picture is gone", "c3.jpg", "Tempc3.jpg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chat = conv::makeChat();
    chat->setTitleStr("张丽");
    chat->setTalkType(0);
    chat->setConvId("1002");
    showRoot(chat->page());
    settle();
    auto choice = std::make_shared<chatBackgroudViewController>();
    choice->setOne_chat_imagename(c.oneChat);
    navigation().pushViewController(choice, false);
    settle();
    const fs::path target = org::chatBackgroundPath(c.oneChat);
    EXPECT_EQ(target.parent_path(), folder);
    std::ofstream(target, std::ios::binary) << "old background";
    UserDefaults::getUserDefaults().setBool(org::kChatBackgroundChangedKey, false);

    ASSERT_TRUE(tapRow(choice->table(), IndexPath{0, 1}));
    settle();
    auto* picker = dynamic_cast<ImagePickerController*>(choice->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->listedAssets().size(), 1u);
    ASSERT_TRUE(picker->pickAsset(picker->listedAssets()[0]));
    settle();
    auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(picker->topViewController());
    ASSERT_TRUE(gallery);
    EXPECT_EQ(topScreen(), gallery);
    EXPECT_EQ(fs::path(choice->preImageFullPath()), folder / c.waiting);
    EXPECT_TRUE(fs::exists(choice->preImageFullPath()));
    EXPECT_TRUE(gallery->is_from_chatbackgroud());
    EXPECT_EQ(gallery->title(), "");
    // The local picture is read on a thread of its own.
    for (int i = 0; i < 5000 && !gallery->isLoaded(0); ++i) {
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(gallery->isLoaded(0)) << "waited for the picked picture";
    auto use = gallery->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(use);
    EXPECT_EQ(use->title, "使用");
    if (c.waitingGone) fs::remove(choice->preImageFullPath());

    ASSERT_TRUE(use->press());
    settle();
    // The flag is set and the picker closes even when nothing moved.
    EXPECT_TRUE(UserDefaults::getUserDefaults().boolForKey(org::kChatBackgroundChangedKey));
    EXPECT_FALSE(choice->presentedViewController());
    EXPECT_FALSE(fs::exists(choice->preImageFullPath()));
    if (c.waitingGone) {
      EXPECT_EQ(fileBytes(target.string()), "old background");  // the old one is kept
    } else {
      auto stored = Image::fromFile(target);
      ASSERT_TRUE(stored);
      const Color seen = stored->pixelAt(stored->pixelWidth() / 2, stored->pixelHeight() / 2);
      EXPECT_NEAR(seen.blue, blue.blue, 0.06);
      EXPECT_NEAR(seen.red, blue.red, 0.06);
    }
    // One conversation's choice returns to its chat; every chat's stays.
    EXPECT_EQ(topScreen(), c.oneChat.empty() ? static_cast<ViewController*>(choice.get()) : chat->page().get());
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
  EXPECT_FALSE(fs::exists(folder.parent_path() / "c2.jpg"));
  AssetsLibrary::setLibraryFolder({});
}

}  // namespace
