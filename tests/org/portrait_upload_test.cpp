// The portrait set from the office portal: the head upload under a new
// timestamp, its announcement to the IM server, and the local files and key
// replaced only after the server took it. Every failure keeps the old
// portrait; the file service refuses an upload whose check does not match.
#include <gtest/gtest.h>

#include "FileAssistant/trevik_view_controller.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "imserver/commands.h"
#include "imserver/file_service.h"
#include "org/current_user_info_view_controller.h"
#include "org/emp_logo_util.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "session/conn.h"
#include "store/records/server_config.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"
#include "util/digest.h"
#include "util/http_post.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Sets the user's portrait on two roads and compares what the servers received with what the
// device kept. Here EmpLogoUtil uploads a picture and posts its outcome as a notification, which
// the observer puts into result_; upload() empties that member first and pumps until it is filled.
// The derived fixture further down takes the picture with the camera on the profile screen
// instead. On both roads the tests look at the file service, the change request sent to the IM
// server and the local picture files, which may change only after an acceptance.
class PortraitUpload : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    ImScreenFixture::SetUp();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, EmpLogoUtil::kSetPortraitNotification, [this](const platform::Notification& n) {
          // The pointer form of any_cast gives null for another type instead of throwing, so a
          // notification without a JSON object leaves result_ empty.
          if (const auto* dic = std::any_cast<nlohmann::json>(&n.object)) result_ = *dic;
        });
  }
  // The observer goes first because its lambda holds a pointer to this fixture, which must not be
  // called once the fixture is gone.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EmpLogoUtil::getUtil().removeNotification();
    ImScreenFixture::TearDown();
  }
  std::string me() { return std::to_string(userId()); }
  // Returns the bytes of the big picture. A missing file gives an empty string, so comparing
  // before and after also works for a user who had no picture.
  std::string bigFile() {
    std::ifstream in(StringUtil::getBigLogoFilePathByAndLogo(me(), "0"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Uploads a plain picture; the posted result.
  nlohmann::json upload() {
    // Without this the wait below would end at once on the result of an earlier upload, as in the
    // loop over the failures.
    result_.reset();
    auto& util = EmpLogoUtil::getUtil();
    util.setLogoImage(Image::filled(Color::rgb255(200, 40, 40), Size{60, 60}));
    util.uploadImage();
    // A fatal assertion can't be used in a function that returns a value. After a failed wait the
    // caller gets an empty object, so its own checks fail on missing keys instead of reading an
    // empty optional.
    EXPECT_TRUE(pumpUntil([&] { return result_.has_value(); }));
    return result_.value_or(nlohmann::json::object());
  }
  std::optional<nlohmann::json> result_;
};

TEST_F(PortraitUpload, AnAcceptedPortraitReplacesTheFilesAndTheKey) {
  const size_t requests = received(imserver::cmd::kModifyInfo).size();
  const auto result = upload();
  ASSERT_TRUE(result.contains("new_logo_path")) << result.dump();
  auto& util = EmpLogoUtil::getUtil();
  // One timestamp ties the steps together: it is the value announced to the server, part of the
  // arguments for the local path, and the time kept by the connection.
  const std::string stamp = std::to_string(util.newLogoTimestamp());
  // The file service holds the uploaded bytes as the user's avatar.
  EXPECT_EQ(servers().files().avatarOf(userId()).value_or(""), util.newLogoData());
  auto sent = received(imserver::cmd::kModifyInfo);
  ASSERT_EQ(sent.size(), requests + 1);
  EXPECT_EQ(sent.back().fields.value("fieldType", 0), 15);
  EXPECT_EQ(sent.back().fields.value("value", std::string()), stamp);
  EXPECT_EQ(result["new_logo_path"], StringUtil::getLogoFilePathByAndLogo(me(), stamp));
  EXPECT_TRUE(std::filesystem::exists(result["new_logo_path"].get<std::string>()));
  // bigFile() asks with "0" and not with the new timestamp, and must still find the new bytes
  // there.
  EXPECT_EQ(bigFile(), util.newLogoData());
  EXPECT_EQ(conn::getConn()->newCurUserLogoUpdateTime.load(), util.newLogoTimestamp());
}

TEST_F(PortraitUpload, FailuresKeepTheOldPortrait) {
  const std::string before = bigFile();
  const int32_t stampBefore = conn::getConn()->newCurUserLogoUpdateTime.load();
  // The rows build on each other. The first leaves the server refusing field 15, so the second
  // lifts that before it silences the answers; otherwise the two failures could not be told apart
  // by their messages.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"the server refuses the change", [&] { im().refuseModifyField(15); }, "头像上传失败"},
      {"no answer to the change", [&] { im().refuseModifyField(15, false), im().silence(imserver::cmd::kModifyInfo); },
       "通讯超时，请稍后再试"},
  };
  for (const auto& c : cases) {
    c.arrange();
    const auto result = upload();
    EXPECT_EQ(result.value("update_logo_error_msg", std::string()), c.message) << c.name;
    EXPECT_FALSE(result.contains("new_logo_path")) << c.name;
    // The picture and its timestamp are checked separately, since a failure that changed just one
    // of them would leave the two out of step.
    EXPECT_EQ(bigFile(), before) << c.name;
    EXPECT_EQ(conn::getConn()->newCurUserLogoUpdateTime.load(), stampBefore) << c.name;
  }
}

TEST_F(PortraitUpload, OfflineTheFailureComesAtOnceAndNothingIsSent) {
  auto c = conn::getConn();
  // The connection object is shared, so its status is kept here and put back after the check.
  const int32_t status = c->userStatus.load();
  c->userStatus = 2;
  // upload() would pump the loop and hide a late result. Calling the steps directly shows that the
  // failure is posted before uploadImage returns.
  result_.reset();
  auto& util = EmpLogoUtil::getUtil();
  util.setLogoImage(Image::filled(Color::rgb255(0, 0, 200), Size{20, 20}));
  util.uploadImage();
  ASSERT_TRUE(result_.has_value());  // before uploadImage returned
  EXPECT_EQ(result_->value("update_logo_error_msg", std::string()), "头像上传失败");
  c->userStatus = status;
  EXPECT_FALSE(servers().files().avatarOf(userId()));
}

TEST_F(PortraitUpload, TheFileServiceRefusesAPortraitWhoseCheckDoesNotMatch) {
  const std::string good = ServerConfig::getTormiLogoUploadUrlWithNewTimestamp(1700000000);
  ASSERT_FALSE(good.empty());
  // Everything from "&rc=" on is replaced by a check computed for another id. The two literals
  // join into "10031700000000", while the rest of the address stays as it was.
  const std::string forged = good.substr(0, good.find("&rc=")) + "&rc=" + CRCUtil::getCrc8("1003" "1700000000");
  // An 8 bit check has 256 values, so two different ids can share one. Were they equal here, the
  // refusal below would prove nothing.
  ASSERT_NE(forged, good);
  auto answer = util::httpPostBody(forged, "picture", 15);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 403);
  // Has to be asked before the good upload, which would leave an avatar of its own.
  EXPECT_FALSE(servers().files().avatarOf(userId()));
  // The same body under the unchanged address is taken, so the 403 came from the check alone.
  answer = util::httpPostBody(good, "picture", 15);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_NE(answer->body.find("success"), std::string::npos);
}

}  // namespace

// --- the own profile's head-picture change (form upload) ---

namespace {

// Adds the camera road to the fixture above and keeps its helpers and its teardown. This road
// sends field 7 with the key the file service returned, where the other sends field 15 with a
// timestamp.
class OwnPictureChange : public PortraitUpload {
 protected:
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    // An empty path takes the prepared shot away, so that no later picker finds it.
    ImagePickerController::setCameraImageFile({});
    PortraitUpload::TearDown();
  }
  // Finds the portrait by its accessibility label among the direct subviews of the first cell.
  // Null means that the row has no cell or the cell no such view. The view still belongs to the
  // cell, so the pointer is good only as long as that lives.
  static View* portraitOf(CurrentUserInfoViewController& screen) {
    auto cell = screen.personTable().cellForRowAtIndexPath(IndexPath{0, 0});
    if (!cell) return nullptr;
    for (const auto& sub : cell->contentView().subviews()) {
      if (sub->accessibilityLabel == "portrait") return sub.get();
    }
    return nullptr;
  }
  // The counterpart of bigFile() for the normal picture, likewise empty when there is no file.
  std::string normalFile() {
    std::ifstream in(StringUtil::getLogoFilePathByAndLogo(me(), "0"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Opens the own profile and takes a picture with the camera through its
  // sheet; the screen.
  std::shared_ptr<CurrentUserInfoViewController> takePicture() {
    const auto shot = std::filesystem::path(testing::TempDir()) / "shot.png";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the picker is given its path. At 300 points the shot is larger than the
    // 176 it is uploaded with, so the resizing shows.
    std::ofstream(shot, std::ios::binary) << *Image::filled(Color::rgb255(10, 120, 60), Size{300, 300})->pngData();
    ImagePickerController::setCameraImageFile(shot);
    auto screen = std::make_shared<CurrentUserInfoViewController>();
    screen->setTagType(1);
    showRoot(screen);
    settle();
    screen->presentSheet();
    auto sheet = ModalPanel::frontPanel();
    EXPECT_TRUE(sheet);
    // The screen is returned even without a sheet, so the caller's own checks report the failure
    // instead of a null pointer being used here.
    if (!sheet) return screen;
    sheet->tapButtonAtIndex(sheet->firstOtherButtonIndex());  // the camera
    settle();
    auto* picker = dynamic_cast<ImagePickerController*>(screen->presentedViewController());
    EXPECT_TRUE(picker);
    if (picker) {
      EXPECT_TRUE(picker->takePicture());
    }
    // Settling doesn't cover the upload and the server's answer; each caller pumps for the outcome
    // it expects.
    settle();
    return screen;
  }
};

TEST_F(OwnPictureChange, AnAcceptedPictureKeyRewritesTheOwnPictureFiles) {
  const size_t requests = received(imserver::cmd::kModifyInfo).size();
  auto screen = takePicture();
  // Equality alone isn't enough: with no file and no picture data yet, both sides are empty
  // strings and the wait would end before anything was uploaded.
  ASSERT_TRUE(pumpUntil([&] { return normalFile() == screen->dataObj() && !screen->dataObj().empty(); }));
  auto sent = received(imserver::cmd::kModifyInfo);
  ASSERT_EQ(sent.size(), requests + 1);
  EXPECT_EQ(sent.back().fields.value("fieldType", 0), 7);
  const std::string key = sent.back().fields.value("value", std::string());
  // The key announced to the IM server has to be the one the file service answered with, or others
  // would look for a picture that isn't there.
  EXPECT_EQ(key, screen->response());
  // The file service holds the uploaded picture under that key, 176 points
  // square.
  auto uploaded = servers().files().uploadedFile(key);
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(*uploaded, screen->dataObj());
  auto picture = Image::decode(*uploaded);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size().width, 176);
  EXPECT_EQ(bigFile(), screen->dataObj());
  EXPECT_FALSE(ModalPanel::frontPanel());
  // The recent contacts are told of the new key.
  auto notice = im().requests().waitFor(imserver::cmd::kLogoChange, std::chrono::seconds(20));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->fields.value("userId", 0u), static_cast<uint32_t>(userId()));
  EXPECT_EQ(notice->fields.value("fieldType", 0), 7);
  EXPECT_EQ(notice->fields.value("key", std::string()), key);

  // A tap on the portrait shows the new picture full screen, the big file.
  View* portrait = portraitOf(*screen);
  ASSERT_TRUE(portrait);
  ASSERT_TRUE(tap(*portrait));
  auto* viewer = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->numberOfPhotos(), 1);
  EXPECT_EQ(screen->preImageFullPath(), StringUtil::getBigLogoFilePathByAndLogo(me(), "0"));
  navigation().popViewControllerAnimated(false);
  settle();
}

// The own profile's table is 415 points high, 503 on the 4-inch screen,
// whatever room the screen has; the screen stays upright.
TEST_F(OwnPictureChange, TheTableTakesTheHeightOfItsScreenAndStaysUpright) {
  struct Case {
    Size screen;
    double height;
  } cases[] = {{Size{320, 568}, 503}, {Size{320, 480}, 415}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // Must stand before the screen is made, which lays itself out by the size in force. It ends
    // with the pass, so the next row starts from its own size.
    ScopedScreenSize size(c.screen);
    auto screen = std::make_shared<CurrentUserInfoViewController>();
    screen->setTagType(1);
    showRoot(screen);
    settle();
    EXPECT_EQ(screen->personTable().frame(), Rect(0, 0, 320, c.height));
    EXPECT_EQ(screen->supportedInterfaceOrientations(), kOrientationMaskPortrait);
  }
}

// The head-picture sheet shows in the screen's light colour; each page of
// the picker it opens sets the status bar's look.
TEST_F(OwnPictureChange, TheSheetIsLightAndThePickerSetsTheStatusBar) {
  const auto shot = std::filesystem::path(testing::TempDir()) / "shot.png";
  std::ofstream(shot, std::ios::binary) << *Image::filled(Color::rgb255(10, 120, 60), Size{300, 300})->pngData();
  ImagePickerController::setCameraImageFile(shot);
  UIAdapterUtil::setStatusBar();
  const StatusBarStyle set = Application::shared().statusBarStyle;
  // The step below resets the style to Default and expects the picker to bring this one back. Were
  // the two the same, that check would pass with no work done.
  ASSERT_NE(set, StatusBarStyle::Default);
  auto screen = std::make_shared<CurrentUserInfoViewController>();
  screen->setTagType(1);
  showRoot(screen);
  settle();
  screen->presentSheet();
  auto* sheet = dynamic_cast<ActionSheet*>(ModalPanel::frontPanel().get());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "");
  ASSERT_TRUE(sheet->layerBackgroundColor);
  EXPECT_EQ(*sheet->layerBackgroundColor, Color::rgb255(235, 240, 244));
  // Undoes the style on purpose, so that finding it again after the tap shows that opening the
  // picker set it.
  Application::shared().statusBarStyle = StatusBarStyle::Default;
  sheet->tapButtonAtIndex(sheet->firstOtherButtonIndex());
  settle();
  auto* picker = dynamic_cast<ImagePickerController*>(screen->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->allowsEditing);
  EXPECT_EQ(Application::shared().statusBarStyle, set);
  picker->cancel();
  settle();
  EXPECT_FALSE(screen->presentedViewController());
}

// A finished download of the own details is only logged; a failed one says
// so. A picture resized takes exactly the size asked for.
TEST_F(OwnPictureChange, ADownloadThatFailedIsToldAndAResizedPictureHasItsSize) {
  auto screen = std::make_shared<CurrentUserInfoViewController>();
  screen->setTagType(1);
  showRoot(screen);
  settle();
  // The handlers are called directly, so no download is needed. Success comes first, while there
  // is no alert that could be mistaken for its own.
  screen->requestCommitDownloadDone(200, "{}");
  EXPECT_FALSE(ModalPanel::frontPanel());
  screen->requestCommitDownloadWrong("timed out");
  auto alert = ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, util::ui::localized("hint"));
  EXPECT_EQ(alert->message, util::ui::localized("userInfo_download_fail"));
  EXPECT_EQ(alert->buttonTitleAtIndex(0), util::ui::localized("confirm"));
  alert->tapButtonAtIndex(0);
  auto picture = Image::filled(Color::rgb255(10, 120, 60), Size{300, 200});
  // 300 by 200 is not square, so a resize that kept the proportions would give about 176 by 117
  // and fail; the picture has to be stretched to the size asked for.
  auto resized = CurrentUserInfoViewController::resizeImageToSize(picture, Size{176, 176});
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->size(), (Size{176, 176}));
}

TEST_F(OwnPictureChange, WithoutAPictureOnDiskThePortraitTapDoesNothing) {
  // The files have to go before the screen is built, so that it finds no picture from the start.
  StringUtil::deleteUserLogoIfExist(me());
  auto screen = std::make_shared<CurrentUserInfoViewController>();
  screen->setTagType(1);
  showRoot(screen);
  settle();
  View* portrait = portraitOf(*screen);
  ASSERT_TRUE(portrait);
  ASSERT_TRUE(tap(*portrait));
  EXPECT_EQ(topScreen(), screen.get());
}

TEST_F(OwnPictureChange, ARefusedKeyLeavesTheOldPictureAndSaysSo) {
  const std::string before = normalFile();
  im().refuseModifyField(7);
  auto screen = takePicture();
  // The alert marks the end of the refused change. Only then does it mean something that the file
  // is unchanged and that no contact was told.
  ASSERT_TRUE(pumpUntil([] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_EQ(ModalPanel::frontPanel()->message, "头像上传失败");
  EXPECT_EQ(normalFile(), before);
  EXPECT_TRUE(received(imserver::cmd::kLogoChange).empty());
}

}  // namespace
