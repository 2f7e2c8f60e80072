// Changing the portrait on the me tab, as a person does it: the sheet, the
// album or the camera, the cropper (pan, pinch, the crop kept inside the
// picture) and the upload to the IM with both of its answers; the picture
// limited to the screen's width before cropping.
#include <filesystem>

#include "office/image_cropper_view_controller.h"
#include "office/office_me_view_controller.h"
#include "office_fixture.h"
#include "platform/paths.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

namespace {

using officetest::OfficeFixture;
using platform::ui::Image;
using platform::ui::ImagePickerController;
using platform::ui::Rect;

// The IM's portrait upload, answered when the test says.
class MePortraitIm : public shell::ImEntry {
 public:
  void setPortraitCompletionHandler(const std::shared_ptr<const platform::ui::Image>& image,
                                    std::function<void(int, const std::string&)> completion) override {
    uploaded.push_back(image);
    answer = std::move(completion);
  }
  void getPortraitPathCompletionHandler(const std::string&,
                                        std::function<void(const std::optional<std::string>&)> done) override {
    if (done) done(std::nullopt);
  }
  std::vector<std::shared_ptr<const platform::ui::Image>> uploaded;
  std::function<void(int, const std::string&)> answer;
};

class PortraitChange : public OfficeFixture {
 protected:
  void SetUp() override {
    OfficeFixture::SetUp();
    im_ = std::make_shared<MePortraitIm>();
    shell::ImEntry::install(im_);
    album_ = platform::Paths::homeFolder() / "album";
    std::filesystem::create_directories(album_);
    platform::ui::AssetsLibrary::setLibraryFolder(album_);
    ImagePickerController::setCameraImageFile({});
    me_ = open<OfficeMeViewController>("vivuruza://OfficeMeViewController");
    ASSERT_NE(me_, nullptr);
    // The page's own first requests end before the test begins: the user
    // information's answer draws the header again, which would otherwise
    // come after the new portrait in some runs. They leave after a delay,
    // so the clock is moved past it first (else nothing is on its way yet).
    elapse(OfficeMeViewController::kFirstQueryDelaySeconds + 0.1);
    ASSERT_TRUE(answered());
  }
  void TearDown() override {
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    if (host_->presentedViewController()) host_->dismissViewControllerAnimated(false);
    if (me_ && me_->presentedViewController()) me_->dismissViewControllerAnimated(false);
    elapse(0.5);
    ImagePickerController::setCameraImageFile({});
    platform::ui::AssetsLibrary::setLibraryFolder({});
    OfficeFixture::TearDown();
  }
  std::filesystem::path picture(const std::string& name, int w, int h) {
    const auto file = album_ / name;
    auto png = Image::filled(platform::ui::Color::rgb255(200, 40, 40), {double(w), double(h)})->pngData();
    testsupport::writeFile(file, *png);
    return file;
  }
  std::shared_ptr<platform::ui::ActionSheet> tapPortrait() {
    EXPECT_TRUE(tap(*me_->tableheaderView->headImageView));
    return std::dynamic_pointer_cast<platform::ui::ActionSheet>(platform::ui::ModalPanel::frontPanel());
  }
  ImagePickerController* picker() { return dynamic_cast<ImagePickerController*>(host_->presentedViewController()); }
  ImageCropperViewController* cropper() {
    elapse(0.5);
    return dynamic_cast<ImageCropperViewController*>(me_->presentedViewController());
  }
  // The album's first picture, picked and handed to the cropper.
  ImageCropperViewController* pickFromAlbum() {
    auto sheet = tapPortrait();
    if (!sheet) return nullptr;
    sheet->tapButtonAtIndex(1);
    auto* p = picker();
    if (!p || p->listedAssets().empty()) return nullptr;
    p->pickAsset(p->listedAssets().front());
    return cropper();
  }
  bool hudShown() {
    auto hud = platform::ui::ProgressHUD::HUDForView(*me_->view());
    return hud && hud->isShown();
  }

  std::shared_ptr<MePortraitIm> im_;
  std::filesystem::path album_;
  OfficeMeViewController* me_ = nullptr;
};

TEST_F(PortraitChange, TheAlbumPictureIsCroppedUploadedAndShownAsASquare) {
  const double screen = platform::ui::Screen::height();
  picture("a.png", 640, 960);
  auto sheet = tapPortrait();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->tag, OfficeMeViewController::kPortraitSheetTag);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"拍照", "从手机相册选取", "取消"}));
  EXPECT_EQ(me_->view()->frame().height(), screen - 64);
  sheet->tapButtonAtIndex(1);
  EXPECT_EQ(me_->view()->frame().height(), screen - 112);
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->sourceType, platform::ui::ImagePickerSourceType::PhotoLibrary);
  ASSERT_EQ(picker()->listedAssets().size(), 1u);
  picker()->pickAsset(picker()->listedAssets().front());
  auto* crop = cropper();
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(picker(), nullptr);
  // Made as wide as the screen before cropping, under a frame 426 points high.
  EXPECT_EQ(crop->originalImage->size(), (platform::ui::Size{320, 480}));
  EXPECT_EQ(crop->cropFrame, Rect(0, 64, 320, 426));

  ASSERT_TRUE(tap(*crop->confirmButton));
  ASSERT_EQ(im_->uploaded.size(), 1u);
  EXPECT_EQ(im_->uploaded[0]->pixelWidth(), 300);
  EXPECT_EQ(im_->uploaded[0]->pixelHeight(), 400);
  EXPECT_TRUE(hudShown());
  elapse(0.5);
  EXPECT_EQ(me_->presentedViewController(), nullptr);

  // The IM's answer: the 300-pixel square cut 5 pixels below the top.
  ASSERT_TRUE(im_->answer);
  im_->answer(0, "/tmp/logo.jpg");
  elapse(0.5);
  EXPECT_EQ(lastWarning(), "上传成功");
  EXPECT_FALSE(hudShown());
  auto shown = me_->tableheaderView->headImageView->image;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->pixelWidth(), 300);
  EXPECT_EQ(shown->pixelHeight(), 300);
}

TEST_F(PortraitChange, AFailedUploadKeepsTheOldPortrait) {
  picture("a.png", 320, 320);
  auto* crop = pickFromAlbum();
  ASSERT_NE(crop, nullptr);
  ASSERT_TRUE(tap(*crop->confirmButton));
  ASSERT_TRUE(im_->answer);
  im_->answer(-1, "头像上传失败");
  elapse(0.5);
  EXPECT_EQ(lastWarning(), "请求失败");
  EXPECT_FALSE(hudShown());
  EXPECT_EQ(me_->tableheaderView->headImageView->image->name, "icon_userplaceholder");
}

TEST_F(PortraitChange, MissingSourcesOpenNothingAndCancellingChangesNothing) {
  const double screen = platform::ui::Screen::height();
  // No camera: the sheet closes and nothing opens.
  auto sheet = tapPortrait();
  ASSERT_NE(sheet, nullptr);
  sheet->tapButtonAtIndex(0);
  EXPECT_EQ(picker(), nullptr);
  EXPECT_EQ(me_->view()->frame().height(), screen - 112);

  // The camera takes its picture; the cropper's Cancel uploads nothing.
  ImagePickerController::setCameraImageFile(picture("shot.png", 480, 640));
  sheet = tapPortrait();
  ASSERT_NE(sheet, nullptr);
  sheet->tapButtonAtIndex(0);
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->sourceType, platform::ui::ImagePickerSourceType::Camera);
  EXPECT_EQ(picker()->cameraDevice, platform::ui::ImagePickerCameraDevice::Front);
  ASSERT_TRUE(picker()->takePicture());
  auto* crop = cropper();
  ASSERT_NE(crop, nullptr);
  ASSERT_TRUE(tap(*crop->cancelButton));
  elapse(0.5);
  EXPECT_EQ(me_->presentedViewController(), nullptr);
  EXPECT_TRUE(im_->uploaded.empty());

  // Cancelling the picker brings the page's height back.
  sheet = tapPortrait();
  ASSERT_NE(sheet, nullptr);
  sheet->tapButtonAtIndex(1);
  ASSERT_NE(picker(), nullptr);
  me_->view()->setFrame(Rect(0, 0, 320, screen - 64));
  picker()->cancel();
  EXPECT_EQ(me_->view()->frame().height(), screen - 112);
  elapse(0.5);
  EXPECT_EQ(picker(), nullptr);
  EXPECT_TRUE(im_->uploaded.empty());
}

TEST_F(PortraitChange, TheCropperZoomsWithinItsLimitsAndSpringsBackOverTheFrame) {
  picture("a.png", 320, 640);
  auto* crop = pickFromAlbum();
  ASSERT_NE(crop, nullptr);
  const platform::ui::Point middle{160, 64 + 213};
  window_->pinch(middle, 5);
  elapse(0.5);
  EXPECT_DOUBLE_EQ(crop->scrollView->zoomScale(), ImageCropperViewController::kMaxZoom);
  window_->pinch(middle, 0.1);
  elapse(0.5);
  EXPECT_DOUBLE_EQ(crop->scrollView->zoomScale(), 1);
  // Dragged far down and let go, the picture's top comes back to the frame's.
  window_->pan(middle, {160, 500});
  elapse(1);
  auto top = crop->getSubImage();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->pixelHeight(), 426);
  EXPECT_EQ(crop->scrollView->contentOffset().y, 0);
}

TEST_F(PortraitChange, ACropNeverReadsPastThePicture) {
  struct Case {
    const char* what;
    platform::ui::Size pixels, shown;
    platform::ui::Point origin;
    Rect expected;
  };
  const platform::ui::Size frame{320, 426};
  const std::vector<Case> cases = {
      {"taller picture, centred", {320, 480}, {320, 480}, {0, -27}, Rect(0, 27, 320, 426)},
      {"shorter picture", {320, 200}, {320, 200}, {0, 113}, Rect(0, 0, 320, 200)},
      {"zoomed twice", {320, 480}, {640, 960}, {-160, -267}, Rect(80, 133, 160, 214)},
      {"two pixels a point", {640, 960}, {320, 480}, {0, -27}, Rect(0, 54, 640, 852)},
      {"dragged past the edge", {320, 480}, {320, 480}, {-100, -200}, Rect(100, 200, 220, 280)},
      {"nothing under the frame", {320, 480}, {320, 480}, {400, 0}, Rect()},
      {"empty picture", {0, 0}, {320, 480}, {0, 0}, Rect()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(office::cropPixelsInPicture(c.pixels, c.shown, c.origin, frame), c.expected) << c.what;
  }
  // Through the cropper: a picture smaller than the frame gives what it has.
  auto small = Image::filled(platform::ui::Color::white(), {100, 50});
  auto crop = std::make_shared<ImageCropperViewController>(small, Rect(0, 64, 320, 426), 3);
  crop->view();
  auto edited = crop->getSubImage();
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->pixelWidth(), 100);
  EXPECT_EQ(edited->pixelHeight(), 50);
}

TEST_F(PortraitChange, OnlyPicturesWiderThanTheScreenAreScaledDown) {
  struct Case {
    platform::ui::Size in, out;
  };
  for (const Case& c : {Case{{200, 300}, {200, 300}}, Case{{640, 960}, {320, 480}}, Case{{1280, 640}, {640, 320}}}) {
    auto out = office::limitPictureToWidth(Image::filled(platform::ui::Color::white(), c.in), 320);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->size(), c.out) << c.in.width << "x" << c.in.height;
  }
}

}  // namespace
