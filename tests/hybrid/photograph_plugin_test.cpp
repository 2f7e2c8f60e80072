// The photograph plug-in from a page: no camera, a picture taken (PNG at
// the camera's size, in the error callback), a cancellation (a text in the
// success callback), two calls.
#include <gtest/gtest.h>

#include <fstream>

#include "media_plugin_calls.h"
#include "platform/ui/image_picker_controller.h"
#include "qr_frames.h"

namespace {

using platform::ui::ImagePickerController;

class PhotographCalls : public hybridtest::MediaCalls {
 protected:
  void TearDown() override {
    ImagePickerController::setCameraImageFile({});
    MediaCalls::TearDown();
  }
  ImagePickerController* picker(HybridRootViewController& p) {
    return dynamic_cast<ImagePickerController*>(p.presentedViewController());
  }
};

TEST_F(PhotographCalls, NoCameraPictureAndCancel) {
  ImagePickerController::setCameraImageFile({});
  auto p = openCalls("call('Photograph', 'photograph', []);");
  EXPECT_EQ(answers(*p), nlohmann::json({{9, "指定设备不支持拍照"}}));

  const auto shot = home_.path() / "shot.png";
  auto picture = scantest::frameWithCode(300, 200, "shot", 150, 100, 150);
  std::ofstream(shot, std::ios::binary) << *picture->pngData();
  ImagePickerController::setCameraImageFile(shot);
  // Two calls before the camera answers: the picture goes to the second.
  js(*p, "hybrid.exec('Photograph', 'photograph', [1, 'x'], keep(11), keep(19));");
  js(*p, "hybrid.exec('Photograph', 'photograph', [], keep(21), keep(29));");
  ASSERT_NE(picker(*p), nullptr);
  EXPECT_TRUE(picker(*p)->allowsEditing);
  EXPECT_TRUE(picker(*p)->takePicture());
  ASSERT_TRUE(pumpUntil([&] { return answers(*p).size() == 2; }));
  const size_t pngSize = platform::ui::Image::fromFile(shot)->pngData()->size();
  // The picture reaches the page's error callback (status 9) as bytes.
  EXPECT_EQ(answers(*p)[1], nlohmann::json({29, {{"bytes", pngSize}, {"png", true}}}));
  ASSERT_TRUE(pumpUntil([&] { return picker(*p) == nullptr; }));

  js(*p, "call('Photograph', 'photograph', []);");
  ASSERT_NE(picker(*p), nullptr);
  picker(*p)->cancel();
  ASSERT_TRUE(pumpUntil([&] { return answers(*p).size() == 3; }));
  EXPECT_EQ(answers(*p)[2], nlohmann::json({1, "用户取消拍照"}));
  ASSERT_TRUE(pumpUntil([&] { return picker(*p) == nullptr; }));
}

}  // namespace
