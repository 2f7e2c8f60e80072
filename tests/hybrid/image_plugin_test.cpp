// The image plug-in from a page: the viewer's arguments, the choice sheet,
// the album picker with its limit, the size limit and quality, the camera,
// and the answers of each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Utils/path_manager.h"
#include "hybrid/image/multiple_image_picker.h"
#include "hybrid/image/preview_image_view_controller.h"
#include "media_plugin_calls.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/image_picker_controller.h"
#include "qr_frames.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::ModalPanel;

// A picture of noise, which JPEG cannot make small.
platform::ui::ImagePtr noise(int w, int h, uint32_t seed) {
  // Filling with 255 first leaves each pixel's fourth byte, the alpha, opaque, since the inner
  // loop writes only the three colour bytes. The cast to size_t comes first so that the whole
  // product is worked out in size_t.
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    for (int k = 0; k < 3; ++k) {
      // A linear congruential step: unsigned overflow wraps by definition, so a seed gives the
      // same picture on every run. The top byte is taken because the low bits of such a generator
      // repeat after a short period.
      seed = seed * 1664525u + 1013904223u;
      rgba[i + k] = uint8_t(seed >> 24);
    }
  }
  return std::make_shared<platform::ui::Image>(w, h, 1, std::move(rgba));
}

// Gives each test an album of four known pictures. The tests pick by row number and rely on name
// order: row 0 is a_big.png, row 1 is b_small.png. Rename or add files with care.
class ImageCalls : public hybridtest::MediaCalls {
 protected:
  void SetUp() override {
    MediaCalls::SetUp();
    library_ = home_.path() / "library";
    fs::create_directories(library_);
    // The noise picture has to encode to more than 200000 bytes at full quality, while b_small.png
    // has to stay below that; the album test asserts both. Each temporary stream closes at the end
    // of its statement, so the files are complete before the library is pointed at them.
    std::ofstream(library_ / "a_big.png", std::ios::binary) << *noise(600, 400, 1)->pngData();
    std::ofstream(library_ / "b_small.png", std::ios::binary) << *scantest::frameWithCode(120, 120, "b", 60, 60, 100)->pngData();
    std::ofstream(library_ / "c.png", std::ios::binary) << *scantest::frameWithCode(100, 100, "c", 50, 50, 80)->pngData();
    std::ofstream(library_ / "d.png", std::ios::binary) << *scantest::frameWithCode(100, 100, "d", 50, 50, 80)->pngData();
    platform::ui::AssetsLibrary::setLibraryFolder(library_);
  }
  void TearDown() override {
    // Panels, library folder and camera settings are set through static calls and outlive the
    // fixture, so each is put back here. A sheet left up would otherwise be the front panel that
    // the next test's choose() finds.
    ModalPanel::dismissAllWithoutCalls();
    platform::ui::AssetsLibrary::setLibraryFolder({});
    platform::ui::ImagePickerController::setCameraImageFile({});
    platform::ui::ImagePickerController::setCameraImageOrientation(platform::ui::ImageOrientation::Up);
    MediaCalls::TearDown();
  }
  // Chooses the sheet's button of the title.
  void choose(const std::string& title) {
    // The ASSERTs and FAIL here end only this helper, not the calling test, which goes on with its
    // next line.
    auto sheet = ModalPanel::frontPanel();
    ASSERT_NE(sheet, nullptr);
    // The whole list is compared, so every use of choose() also checks the sheet's titles and
    // their order.
    ASSERT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"相册选取", "相机拍照", "取消"}));
    for (int i = 0; i < sheet->numberOfButtons(); ++i) {
      if (sheet->buttonTitleAtIndex(i) == title) {
        ASSERT_TRUE(sheet->tapButtonAtIndex(i));
        // Serves what the tap queued, so callers can look for the presented controller straight
        // away.
        platform::RunLoop::main().runUntilIdle();
        return;
      }
    }
    FAIL() << "no button " << title;
  }
  // Gives null when nothing is presented or when something other than the album is on top, as a
  // dynamic_cast of null is null. The pointer is borrowed from the presented controller, so ask
  // again after each new sheet.
  MultipleImagePickerController* album(HybridRootViewController& p) {
    auto* nav = dynamic_cast<platform::ui::NavigationController*>(p.presentedViewController());
    return nav ? dynamic_cast<MultipleImagePickerController*>(nav->topViewController()) : nullptr;
  }
  fs::path library_;
};

TEST_F(ImageCalls, PreviewArguments) {
  const std::string file = "file://" + (library_ / "c.png").string();
  struct Case {
    nlohmann::json args;
    nlohmann::json answers;
  };
  // In the last two rows the list holds one picture, so index 1 is just past its end and -1 just
  // before its start.
  const Case cases[] = {
      {{}, {{9, "没有需要预览的图片"}}},
      {{nlohmann::json::array()}, {{9, "没有需要预览的图片"}}},
      {{"not a list"}, {{9, "没有需要预览的图片"}}},
      {{{file}, 1}, {{9, "索引溢出"}}},
      {{{file}, -1}, {{9, "索引溢出"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // JSON text is also a valid script literal, so the dumped arguments can be pasted into the
    // call as they are.
    EXPECT_EQ(answers(*openCalls("call('Image', 'previewImage', " + c.args.dump() + ");")), c.answers);
  }
  // The picture is 90 pixels wide and c.png is 100, so a width alone tells which one a cell shows.
  // The space in the name makes the viewer cope with an address that needs escaping.
  server_.setFile("/t/web picture.png", *scantest::frameWithCode(90, 90, "w", 45, 45, 80)->pngData());
  const std::string web = page("/t/web picture.png");
  auto p = openCalls("call('Image', 'previewImage', " + nlohmann::json({{web, file, "http://x/a b.png"}, 1}).dump() + ");");
  platform::RunLoop::main().runUntilIdle();
  auto* viewer = dynamic_cast<PreviewImageViewController*>(nav_->topViewController());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->imagePage->currentPage(), 1);
  EXPECT_EQ(viewer->imagePage->numberOfPages(), 3);
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  EXPECT_FALSE(nav_->dragBackEnabled);  // a sideways drag pages, it does not go back
  EXPECT_FALSE(viewer->automaticallyAdjustsScrollViewInsets);
  // A web picture replaces the placeholder once loaded.
  auto shown = [&](int row) {
    // Returns -1 both for a row without a cell and for a cell without an image, so polling it is
    // harmless before the load ends.
    auto cell = std::dynamic_pointer_cast<PreviewImageCell>(
        viewer->tableView->_tableView->cellForRowAtIndexPath(platform::ui::IndexPath{0, row}));
    return cell && cell->contentImage->image ? cell->contentImage->image->pixelWidth() : -1;
  };
  EXPECT_EQ(shown(1), 100);  // the file, at once
  viewer->tableView->setSelectIndex(0);
  ASSERT_TRUE(pumpUntil([&] { return shown(0) == 90; }));
  // A second call while the viewer shows does nothing.
  js(*p, "call('Image', 'previewImage', [['" + file + "'], 7]);");
  // Index 7 is outside the one-picture list and would have been answered with an error, as in the
  // cases above. No answer at all shows that the call was dropped before its arguments were
  // judged.
  EXPECT_TRUE(answers(*p).empty());
  // The space becomes %20 while the %20 already there is kept, not turned into %2520.
  EXPECT_EQ(PreviewImageViewController::encodeUrl("http://x/a b%20c.png"), "http://x/a%20b%20c.png");
  // The length 3 is needed: built from the literal alone, the string would end at the NUL and hold
  // just "a".
  EXPECT_EQ(PreviewImageViewController::encodeUrl(std::string("a\0b", 3)), "a%00b");  // a NUL is escaped too
  viewer->backAction();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->topViewController(), p.get());
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  EXPECT_TRUE(nav_->dragBackEnabled);  // the page host's own again
}

// The indicator follows the page a swipe stops on, kept within the list;
// a file that is not there is an empty black page.
TEST_F(ImageCalls, TheIndicatorFollowsTheSwipedPageAndAMissingFileIsBlack) {
  // The viewer is built without a page or navigator; its list and index are set before view() is
  // first asked for.
  auto viewer = std::make_shared<PreviewImageViewController>("PreviewImageViewController");
  const std::string file = "file://" + (library_ / "c.png").string();
  viewer->imageList = {file, file, "file://" + (library_ / "none.png").string()};
  viewer->selectIndex = 0;
  ASSERT_TRUE(viewer->view());
  const double w = viewer->view()->bounds().size.width;
  struct Case {
    double offset;
    int page;
  };
  // The page is the offset divided by the width, rounded down: w - 1 is still page 0 and 2.5 w is
  // page 2. An offset of 10 w would be page 10 and is held to 2, the last of three.
  const Case cases[] = {{0, 0}, {w - 1, 0}, {w, 1}, {2.5 * w, 2}, {10 * w, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    viewer->tableView->setContentOffset({c.offset, 0});
    // The test makes the delegate call itself, in place of a real swipe coming to rest.
    viewer->landscapeTableViewDidEndDecelerating(*viewer->tableView->_tableView);
    EXPECT_EQ(viewer->imagePage->currentPage(), c.page);
  }
  auto cell = std::dynamic_pointer_cast<PreviewImageCell>(
      viewer->landscapeTableViewCellForRowAtIndexPath(*viewer->tableView, platform::ui::IndexPath{0, 2}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->contentImage->image);
  EXPECT_EQ(cell->backgroundColor, platform::ui::Color::black());
  EXPECT_EQ(cell->contentImage->backgroundColor, platform::ui::Color::black());

  // The scheme in any letter case, and the short and localhost forms,
  // name the same file on the device.
  const std::string path = (library_ / "c.png").string();
  // Only the list changes, with no reload. Row 2 was the missing file a moment ago, so a picture
  // there also shows that cells are made from the current list.
  viewer->imageList = {"FILE://" + path, "file:" + path, "File://localhost" + path};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(viewer->imageList[static_cast<size_t>(row)]);
    auto shown = std::dynamic_pointer_cast<PreviewImageCell>(
        viewer->landscapeTableViewCellForRowAtIndexPath(*viewer->tableView, platform::ui::IndexPath{0, row}));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->contentImage->image) << "shown at once from the file";
  }
}

TEST_F(ImageCalls, AlbumPicturesWithTheirLimitsAndTheSizeRule) {
  auto p = openCalls("call('Image', 'multipleImage', [{maxNumber: 0, maxSize: '200', quality: '50'}]);");
  // A second call while the sheet is up is ignored.
  js(*p, "call('Image', 'multipleImage', [{}]);");
  choose("相册选取");
  auto* picker = album(*p);
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->photos.size(), 4u);
  // The asked maxNumber of 0 does not mean none: the picker falls back to 3.
  EXPECT_EQ(picker->maximumNumber, 3);
  EXPECT_TRUE(picker->toggle(0));
  EXPECT_TRUE(picker->toggle(1));
  EXPECT_TRUE(picker->toggle(2));
  EXPECT_FALSE(picker->toggle(3));  // a fourth is not ticked
  // Ticking row 2 again takes it off, leaving rows 0 and 1, hence the two pictures in the answer.
  EXPECT_TRUE(picker->toggle(2));   // unticked
  picker->done();
  auto a = answers(*p);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(a[0][0], 1);
  ASSERT_EQ(a[0][1].size(), 2u);
  const std::string folder = PathManager::shareManager().multipleImagePath();
  // Expected sizes come from encoding the same album files here, so no byte count is tied to a
  // particular JPEG encoder.
  auto asset = [&](const std::string& name) { return platform::ui::Asset(library_ / name, platform::ui::AssetType::Photo); };
  const size_t bigFull = asset("a_big.png").fullScreenImage()->jpegData(1.0)->size();
  const size_t bigHalf = asset("a_big.png").fullScreenImage()->jpegData(0.5)->size();
  const size_t smallFull = asset("b_small.png").fullScreenImage()->jpegData(1.0)->size();
  // Guards for the checks below: with maxSize '200' the big picture must lie above 200000 bytes
  // and the small one below, or the two quality rules could not be told apart.
  ASSERT_GT(bigFull, 200000u);
  ASSERT_LT(smallFull, 200000u);
  EXPECT_EQ(a[0][1][0]["imageUrl"], "file://" + folder + "/a_big.png");
  EXPECT_EQ(fs::file_size(folder + "/a_big.png"), bigHalf);
  EXPECT_EQ(fs::file_size(folder + "/b_small.png"), smallFull);
  EXPECT_FALSE(a[0][1][1]["imageData"].get<std::string>().empty());
  EXPECT_EQ(a[0][1][1]["imageData"].get<std::string>().find('\n'), std::string::npos);

  // Without "maxSize" every picture keeps quality 1.0; the same picture
  // lands in the same file; a cancel is an error.
  js(*p, "call('Image', 'multipleImage', [{quality: '10'}]);");
  choose("相册选取");
  album(*p)->toggle(0);
  album(*p)->done();
  // The first round left this file at bigHalf, so finding bigFull proves that it was written anew
  // and that quality '10' was not applied.
  EXPECT_EQ(fs::file_size(folder + "/a_big.png"), bigFull);
  // A limit of the text "(null)" is a limit of 0: the picture is encoded
  // again, at the quality 1.0 that a "(null)" quality reads as; a huge limit
  // keeps the full-quality picture.
  const size_t smallHalf = asset("b_small.png").fullScreenImage()->jpegData(0.5)->size();
  struct Case {
    const char* options;
    const char* file;
    size_t size;
  } cases[] = {
      {"{maxSize: '(null)', quality: '(null)'}", "b_small.png", smallFull},
      {"{maxSize: '(null)', quality: '50'}", "b_small.png", smallHalf},
      {"{maxSize: '99999999999999999999', quality: '10'}", "a_big.png", bigFull},
  };
  for (const Case& c : cases) {
    js(*p, std::string("call('Image', 'multipleImage', [") + c.options + "]);");
    choose("相册选取");
    // Row numbers follow the album's name order set up in SetUp.
    album(*p)->toggle(std::string(c.file) == "a_big.png" ? 0 : 1);
    album(*p)->done();
    EXPECT_EQ(fs::file_size(folder + "/" + c.file), c.size) << c.options;
  }
  js(*p, "call('Image', 'multipleImage', [{}]);");
  choose("相册选取");
  album(*p)->cancel();
  // An empty argument list still brings up the sheet; the parameter error comes only after the
  // album is chosen.
  js(*p, "call('Image', 'multipleImage', []);");
  choose("相册选取");
  js(*p, "call('Image', 'multipleImage', [{}]);");
  choose("取消");
  a = answers(*p);
  // One answer from the first pick, one without a limit, three from the cases, one cancel and one
  // parameter error make 7. Cancelling on the sheet itself, the last step, adds none.
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[5], nlohmann::json({9, "用户取消操作"}));
  EXPECT_EQ(a[6], nlohmann::json({9, "参数错误"}));
}

TEST_F(ImageCalls, ACameraPictureIsSavedToTheAlbumAndStored) {
  // The shot lies outside the library folder, so it is not an album picture beforehand.
  const auto shot = home_.path() / "shot.png";
  std::ofstream(shot, std::ios::binary) << *scantest::frameWithCode(200, 150, "shot", 100, 75, 120)->pngData();
  platform::ui::ImagePickerController::setCameraImageFile(shot);
  // Held sideways: the sensor's 200 x 150 pixels come marked as turned.
  platform::ui::ImagePickerController::setCameraImageOrientation(platform::ui::ImageOrientation::Right);
  auto p = openCalls("call('Image', 'multipleImage', [{}]);");
  choose("相机拍照");
  // The camera is presented directly, unlike the album, which sits inside a navigation controller.
  auto* camera = dynamic_cast<platform::ui::ImagePickerController*>(p->presentedViewController());
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(camera->allowsEditing);
  camera->takePicture();
  ASSERT_TRUE(pumpUntil([&] { return !answers(*p).empty(); }));
  auto a = answers(*p);
  ASSERT_EQ(a[0][0], 1);
  ASSERT_EQ(a[0][1].size(), 1u);
  const std::string url = a[0][1][0]["imageUrl"];
  platform::ui::ImagePickerController::setCameraImageOrientation(platform::ui::ImageOrientation::Up);
  auto stored = platform::ui::Image::fromFile(url.substr(7));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pixelWidth(), 150);  // stored upright
  EXPECT_EQ(stored->pixelHeight(), 200);

  js(*p, "call('Image', 'multipleImage', [{}]);");
  choose("相机拍照");
  dynamic_cast<platform::ui::ImagePickerController*>(p->presentedViewController())->cancel();
  ASSERT_TRUE(pumpUntil([&] { return answers(*p).size() == 2; }));
  EXPECT_EQ(answers(*p)[1], nlohmann::json({9, "用户取消操作"}));

  // An album that cannot take the picture: the page hears so, nothing stored.
  const std::string folder = fs::path(url.substr(7)).parent_path().string();
  // With the error_code a folder that cannot be read gives an empty set instead of an exception;
  // the check that `before` is not empty then catches a wrong folder.
  auto storedFiles = [&] {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
  };
  const auto before = storedFiles();
  ASSERT_FALSE(before.empty());
  const auto album = platform::ui::AssetsLibrary::libraryFolder();
  // This folder is never created, which is what makes the save fail. The real one is put back as
  // soon as the answer is in.
  platform::ui::AssetsLibrary::setLibraryFolder(home_.path() / "no-album");
  js(*p, "call('Image', 'multipleImage', [{}]);");
  choose("相机拍照");
  auto* again = dynamic_cast<platform::ui::ImagePickerController*>(p->presentedViewController());
  ASSERT_NE(again, nullptr);
  again->takePicture();
  ASSERT_TRUE(pumpUntil([&] { return answers(*p).size() == 3; }));
  platform::ui::AssetsLibrary::setLibraryFolder(album);
  EXPECT_EQ(answers(*p)[2], nlohmann::json({9, "图片写入失败"}));
  EXPECT_EQ(storedFiles(), before);
}

}  // namespace
