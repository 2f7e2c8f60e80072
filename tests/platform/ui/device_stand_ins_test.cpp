// The device stand-ins that tests feed: the photo library from a folder, the
// picture picker and camera, file preview and the open-in menu, the date
// picker and the picker view.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <string>
#include <vector>

#include "platform/ui/assets_library.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/pickers.h"
#include "platform/ui/preview_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "support/test_support.h"
#include "ui_fixture.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
using Log = std::vector<std::string>;

// Fills one flat colour and picks the encoding by extension: exactly ".png" gives PNG data,
// anything else JPEG at quality 0.9. Missing parent folders are made first, which is how "Trip"
// comes to exist.
void writePicture(const fs::path& path, int w, int h, Color c = Color::rgb255(200, 30, 30)) {
  fs::create_directories(path.parent_path());
  auto image = Image::filled(c, Size{static_cast<double>(w), static_cast<double>(h)});
  std::string ext = path.extension().string();
  testsupport::writeFile(path, ext == ".png" ? *image->pngData() : *image->jpegData(0.9));
}

// With nullptr as the target the point comes out in window coordinates, the ones window_->tap
// works in.
Point centerOf(View& v) { return v.convertPointToView(Point{v.bounds().midX(), v.bounds().midY()}, nullptr); }
}  // namespace

// Gives each test its own photo folder and a root controller to present from. The library folder,
// access status, camera file and application list are set through static calls and outlast a test,
// so TearDown puts them back.
class DeviceTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // b.png is written before a.jpg, yet the tests expect a.jpg first, so the listing must not
    // follow the order of writing.
    writePicture(dir_ / "b.png", 40, 20);
    writePicture(dir_ / "a.jpg", 30, 60);
    testsupport::writeFile(dir_ / "clip.mp4", "not really a film");
    // The number in this file is what the library reports as the duration of clip.mp4.
    testsupport::writeFile(dir_ / "clip.mp4.duration", "12.5");
    testsupport::writeFile(dir_ / "notes.txt", "not a picture");
    // A subfolder becomes a group of its own, so this picture is not counted in the Camera Roll.
    writePicture(dir_ / "Trip" / "beach.png", 10, 10);
    AssetsLibrary::setLibraryFolder(dir_.path());
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
    host_ = std::make_shared<ViewController>();
    window_->setRootViewController(host_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    AssetsLibrary::setLibraryFolder({});
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
    ImagePickerController::setCameraImageFile({});
    DocumentInteractionController::setInstalledApplications({});
    // A test that stops at a failed ASSERT can leave a controller on show; it is closed while the
    // window fixture is still up.
    if (host_->presentedViewController()) host_->dismissViewControllerAnimated(false);
    UiTest::TearDown();
  }
  testsupport::TempDir dir_;
  std::shared_ptr<ViewController> host_;
};

namespace {
// The library answers from its own thread onto the main loop.
bool pumpUntilTrue(const std::function<bool()>& done) {
  // Polls done() for at most ten seconds, running the main loop between checks and sleeping a
  // millisecond so that the library's thread can get on. The steady clock keeps the limit right
  // even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    platform::RunLoop::main().runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Drains what is still queued, so a caller that waited for the first entry of a log can compare
  // the whole log.
  platform::RunLoop::main().runUntilIdle();
  return done();
}
}  // namespace

TEST_F(DeviceTest, PhotoLibraryListsTheFolderOnTheMainLoop) {
  AssetsLibrary library;
  Log seen;
  std::vector<AssetPtr> photos;
  library.enumerateGroupsWithTypes(
      kAssetsGroupAll,
      [&](const AssetsGroupPtr& g, bool&) {
        // A null group marks the end of the list; it is logged and must not be dereferenced.
        if (!g) {
          seen.push_back("done");
          return;
        }
        // The filter has to go on before the count: with it the roll counts 2, a.jpg and b.png,
        // although clip.mp4 lies in the same folder.
        g->setAssetsFilter(AssetsFilter::AllPhotos);
        seen.push_back(g->name() + " " + std::to_string(g->numberOfAssets()));
        if (g->type() == kAssetsGroupSavedPhotos) {
          g->enumerateAssets([&](const AssetPtr& a, int, bool&) {
            if (a) photos.push_back(a);
          });
        }
      },
      {});
  EXPECT_TRUE(seen.empty());  // the answer comes on the main loop
  ASSERT_TRUE(pumpUntilTrue([&] { return !seen.empty(); })) << "waited for the library's groups";
  EXPECT_EQ(seen, (Log{"Camera Roll 2", "Trip 1", "done"}));
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[0]->fileName(), "a.jpg");
  EXPECT_EQ(photos[0]->fullResolutionImage()->pixelWidth(), 30);
  EXPECT_EQ(photos[0]->thumbnail()->size(), (Size{75, 75}));
  // The longer side is brought to 75 and the other follows: 40 x 20 gives 75 x 37.5. The plain
  // thumbnail above is square whatever the picture's shape.
  EXPECT_EQ(photos[1]->aspectRatioThumbnail()->size(), (Size{75, 37.5}));
  auto roll = AssetsLibrary::readGroups(kAssetsGroupSavedPhotos);
  ASSERT_EQ(roll.size(), 1u);
  roll[0]->setAssetsFilter(AssetsFilter::AllVideos);
  roll[0]->enumerateAssets([&](const AssetPtr& a, int, bool&) {
    if (a) {
      EXPECT_EQ(a->duration(), 12.5);
    }
  });
  // A URL leads back to its asset; one outside the library to nothing.
  AssetPtr back;
  bool answered = false;
  library.assetForURL(photos[1]->url(), [&](const AssetPtr& a) { back = a; }, {});
  // The id steps up out of the library folder. The callback must still come, with a null asset,
  // and the answered flag tells that apart from no callback at all.
  library.assetForURL("assets-library://asset/asset.PNG?id=../b.png", [&](const AssetPtr& a) {
    answered = true;
    EXPECT_EQ(a, nullptr);
  }, {});
  pump();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->path(), photos[1]->path());
  EXPECT_TRUE(answered);
}

TEST_F(DeviceTest, SavedPictureJoinsTheRollAndDeniedAccessFails) {
  AssetsLibrary library;
  std::string url;
  library.writeImageFileToSavedPhotosAlbum(dir_ / "Trip" / "beach.png",
                                           [&](const std::string& u, const MediaError* e) {
                                             EXPECT_EQ(e, nullptr);
                                             url = u;
                                           });
  int failures = 0;
  library.writeImageFileToSavedPhotosAlbum(dir_ / "notes.txt", [&](const std::string& u, const MediaError* e) {
    EXPECT_TRUE(u.empty());
    // The comparison adds 1 for a call that brings an error. A file that is not a picture gets an
    // error and an empty URL.
    failures += e != nullptr;
  });
  std::string taken;
  library.writeImageToSavedPhotosAlbum(Image::filled(Color::white(), Size{8, 8}),
                                       [&](const std::string& u, const MediaError*) { taken = u; });
  pump();
  EXPECT_EQ(failures, 1);
  auto roll = AssetsLibrary::readGroups(kAssetsGroupSavedPhotos);
  roll[0]->setAssetsFilter(AssetsFilter::AllPhotos);
  std::vector<std::string> urls;
  roll[0]->enumerateAssets([&](const AssetPtr& a, int, bool&) {
    if (a) urls.push_back(a->url());
  });
  // Two pictures from SetUp plus the two saved here; the refused notes.txt adds nothing. New
  // pictures go to the end in the order they were written, so beach.png is at 2 and the drawn one
  // at 3.
  ASSERT_EQ(urls.size(), 4u);
  EXPECT_EQ(urls[2], url);
  EXPECT_EQ(urls[3], taken);

  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Denied);
  std::vector<int> codes;
  bool listed = false;
  library.enumerateGroupsWithTypes(kAssetsGroupSavedPhotos, [&](const AssetsGroupPtr&, bool&) { listed = true; },
                                   [&](const MediaError& e) { codes.push_back(e.code); });
  // Waits for either callback, so a listing that should not come ends the wait at once instead of
  // using up the ten seconds.
  ASSERT_TRUE(pumpUntilTrue([&] { return listed || !codes.empty(); })) << "waited for the library's refusal";
  EXPECT_FALSE(listed);
  EXPECT_EQ(codes, (std::vector<int>{kAssetsLibraryAccessUserDeniedError}));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
}

namespace {
// Keeps a copy of each pick and closes the picker itself, since a picker that has a delegate
// leaves the closing to it. Without animation the controller is gone by the time the tap returns.
class PickerWatcher : public ImagePickerControllerDelegate {
 public:
  std::vector<PickedMedia> picked;
  int cancelled = 0;
  void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& p, const PickedMedia& m) override {
    picked.push_back(m);
    p.dismissViewControllerAnimated(false);
  }
  void imagePickerControllerDidCancel(ImagePickerController& p) override {
    ++cancelled;
    p.dismissViewControllerAnimated(false);
  }
};
}  // namespace

TEST_F(DeviceTest, LibraryPickerPicksTheTappedPicture) {
  PickerWatcher watcher;
  auto picker = std::make_shared<ImagePickerController>();
  picker->pickerDelegate = &watcher;
  host_->presentViewController(picker, false);
  ASSERT_EQ(picker->listedAssets().size(), 2u);  // pictures only
  // The cast gives null if the first subview is not a table, and the ASSERT below stops the test
  // before the pointer is used.
  auto* list = dynamic_cast<TableView*>(picker->topViewController()->view()->subviews().front().get());
  ASSERT_NE(list, nullptr);
  // Row 1 is the second picture in the list, b.png, which is 40 pixels wide.
  window_->tap(centerOf(*list->cellForRowAtIndexPath(IndexPath{0, 1})));
  ASSERT_EQ(watcher.picked.size(), 1u);
  EXPECT_EQ(watcher.picked[0].file.filename(), "b.png");
  EXPECT_EQ(watcher.picked[0].originalImage->pixelWidth(), 40);
  // A picture from the library carries the URL of its asset. There is no edited image, because
  // allowsEditing was not turned on.
  EXPECT_FALSE(watcher.picked[0].referenceURL.empty());
  EXPECT_EQ(watcher.picked[0].editedImage, nullptr);
  EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(DeviceTest, CameraTakesTheGivenPictureFile) {
  // The camera counts as available only once it has a picture file to "take".
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  ImagePickerController::setCameraImageFile(dir_ / "a.jpg");
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  PickerWatcher watcher;
  auto camera = std::make_shared<ImagePickerController>();
  camera->sourceType = ImagePickerSourceType::Camera;
  camera->allowsEditing = true;
  camera->pickerDelegate = &watcher;
  host_->presentViewController(camera, false);
  // The button is found by its accessibility label, so the test does not depend on its place among
  // the subviews.
  View* shutter = nullptr;
  for (auto& v : camera->topViewController()->view()->subviews()) {
    if (v->accessibilityLabel == "Take Picture") shutter = v.get();
  }
  ASSERT_NE(shutter, nullptr);
  window_->tap(centerOf(*shutter));
  ASSERT_EQ(watcher.picked.size(), 1u);
  EXPECT_TRUE(watcher.picked[0].referenceURL.empty());
  EXPECT_EQ(watcher.picked[0].originalImage->pixelHeight(), 60);
  // a.jpg is 30 x 60, so equal sides here show that editing cuts a square, while the original
  // above keeps its height of 60.
  EXPECT_EQ(watcher.picked[0].editedImage->pixelWidth(), watcher.picked[0].editedImage->pixelHeight());
  // Without a delegate the picker closes itself on cancel.
  auto again = std::make_shared<ImagePickerController>();
  host_->presentViewController(again, false);
  again->topViewController()->navigationItem().rightBarButtonItem()->press();
  EXPECT_EQ(host_->presentedViewController(), nullptr);
}

namespace {
// Serves as data source and delegate at once. The index is not checked against paths, so the
// preview must ask only for 0 up to the count it was given.
class Files : public PreviewControllerDataSource, public PreviewControllerDelegate {
 public:
  struct Item : PreviewItem {
    fs::path path;
    fs::path previewItemURL() const override { return path; }
  };
  std::vector<fs::path> paths;
  Log log;
  int numberOfPreviewItemsInPreviewController(PreviewController&) override { return static_cast<int>(paths.size()); }
  PreviewItemPtr previewControllerPreviewItemAtIndex(PreviewController&, int i) override {
    auto item = std::make_shared<Item>();
    item->path = paths[static_cast<size_t>(i)];
    return item;
  }
  void previewControllerWillDismiss(PreviewController&) override { log.push_back("will"); }
  void previewControllerDidDismiss(PreviewController&) override { log.push_back("did"); }
};

// Both callbacks write to one log, so their order can be checked as well as their number.
class OpenIn : public DocumentInteractionControllerDelegate {
 public:
  Log log;
  void documentInteractionControllerWillBeginSendingToApplication(DocumentInteractionController&,
                                                                  const std::string& app) override {
    log.push_back("send " + app);
  }
  void documentInteractionControllerDidDismissOptionsMenu(DocumentInteractionController&) override {
    log.push_back("dismissed");
  }
};
}  // namespace

TEST_F(DeviceTest, PreviewShowsEachKindOfFile) {
  testsupport::writeFile(dir_ / "report.doc", std::string(1234, 'x'));
  Files files;
  // gone.pdf is never written, so the last entry stands for a file that does not exist.
  files.paths = {dir_ / "b.png", dir_ / "notes.txt", dir_ / "report.doc", dir_ / "gone.pdf"};
  auto preview = std::make_shared<PreviewController>();
  preview->dataSource = &files;
  preview->delegate = &files;
  // Set before the preview is presented, so it opens on notes.txt and not on the first file.
  preview->setCurrentPreviewItemIndex(1);
  host_->presentViewController(preview, false);
  EXPECT_EQ(preview->shownKind(), PreviewKind::Text);
  EXPECT_EQ(preview->textView()->text(), "not a picture");
  EXPECT_EQ(preview->title(), "notes.txt");
  struct Case {
    int index;
    PreviewKind kind;
    std::string info;
  };
  // Other files show their name and size, and a missing one counts as 0 bytes. An empty info means
  // the label is not checked for that row.
  for (const Case& c : {Case{0, PreviewKind::Picture, ""}, Case{2, PreviewKind::Other, "report.doc\n1234 bytes"},
                        Case{3, PreviewKind::Other, "gone.pdf\n0 bytes"}}) {
    preview->setCurrentPreviewItemIndex(c.index);
    EXPECT_EQ(preview->shownKind(), c.kind) << c.index;
    if (!c.info.empty()) {
      EXPECT_EQ(preview->infoLabel().text, c.info);
    }
  }
  // The loop ended on index 3, so the current item is the missing gone.pdf.
  EXPECT_FALSE(PreviewController::canPreviewItem(*preview->currentPreviewItem()));
  preview->navigationItem().rightBarButtonItem()->press();
  EXPECT_EQ(files.log, (Log{"will", "did"}));
  EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(DeviceTest, OpenInMenuListsTheApplicationsThatCanOpen) {
  OpenIn watcher;
  auto doc = DocumentInteractionController::interactionControllerWithURL(dir_ / "notes.txt");
  doc->delegate = &watcher;
  // With no applications installed there is nothing to offer: the call returns false.
  EXPECT_FALSE(doc->presentOptionsMenuFromRectInView(Rect(0, 0, 10, 10), host_->view().get(), true));
  DocumentInteractionController::setInstalledApplications({"Reader", "Mail"});
  ASSERT_TRUE(doc->presentOptionsMenuFromRectInView(Rect(0, 0, 10, 10), host_->view().get(), true));
  auto sheet = ModalPanel::frontPanel();
  ASSERT_NE(sheet, nullptr);
  // The applications keep the order they were given in, and Cancel comes last, so button 1 is
  // "Mail".
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Reader", "Mail", "Cancel"}));
  sheet->tapButtonAtIndex(1);
  EXPECT_EQ(doc->sentToApplication(), "Mail");
  EXPECT_EQ(watcher.log, (Log{"send Mail", "dismissed"}));
  EXPECT_FALSE(doc->isMenuVisible());
}

TEST_F(DeviceTest, DatePickerKeepsToItsRangeAndSteps) {
  DatePicker picker;
  picker.timeZone = "UTC";
  // Taking off the remainder of a day of 86400000 ms leaves midnight: 1700000000000 - 80000000 =
  // 1699920000000. Twelve hours more make noon.
  const int64_t noon = 1700000000000 - 1700000000000 % 86400000 + 12 * 3600000;  // 12:00 UTC
  picker.minimumDate = noon;
  picker.maximumDate = noon + 6 * 3600000;
  // One millisecond before the minimum is pulled up to the minimum.
  picker.setDate(noon - 1);
  EXPECT_EQ(picker.date(), noon);
  int changes = 0;
  picker.addTarget([&](Control&) { ++changes; }, kValueChanged);
  picker.minuteInterval = 5;
  picker.setDatePickerMode(DatePickerMode::Time);
  struct Case {
    int64_t spin, lands;
  };
  // With steps of five minutes 12:07 goes down to 12:05 and 12:08 up to 12:10. A day later is held
  // to the maximum, 18:00, and an hour early to the minimum, 12:00. Each row moves the date, hence
  // four changes.
  for (const Case& c : {Case{noon + 7 * 60000, noon + 5 * 60000}, Case{noon + 8 * 60000, noon + 10 * 60000},
                        Case{noon + 24 * 3600000, noon + 6 * 3600000}, Case{noon - 3600000, noon}}) {
    picker.spinToDate(c.spin);
    EXPECT_EQ(picker.date(), c.lands);
  }
  EXPECT_EQ(changes, 4);
  // 12:01 rounds to 12:00, where the last row left the picker, so no change is reported.
  picker.spinToDate(noon + 60000);  // rounds to where it already is
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(picker.valueLabel().text, "12:00");
}

namespace {
// Feeds the picker from rows, where each inner vector is one component. The callbacks take the row
// before the component, but the log writes "component:row".
class Wheels : public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::vector<std::vector<std::string>> rows{{"2025", "2026", "2027"}, {"Jan", "Feb"}};
  Log picked;
  int numberOfComponentsInPickerView(PickerView&) override { return static_cast<int>(rows.size()); }
  int pickerViewNumberOfRowsInComponent(PickerView&, int c) override {
    return static_cast<int>(rows[static_cast<size_t>(c)].size());
  }
  std::string pickerViewTitleForRowForComponent(PickerView&, int r, int c) override {
    return rows[static_cast<size_t>(c)][static_cast<size_t>(r)];
  }
  void pickerViewDidSelectRowInComponent(PickerView&, int r, int c) override {
    picked.push_back(std::to_string(c) + ":" + std::to_string(r));
  }
};
}  // namespace

TEST_F(DeviceTest, PickerViewSpinsWithinItsRowsAndShowsTheChoice) {
  Wheels wheels;
  PickerView picker;
  picker.dataSource = &wheels;
  picker.delegate = &wheels;
  picker.selectRowInComponent(1, 0);
  EXPECT_TRUE(wheels.picked.empty());  // from code: quiet
  // Component 1 has two rows, so row 5 is held to the last one, 1. A spin stands for the user's
  // hand and is reported, unlike the selection above.
  picker.spinToRowInComponent(5, 1);
  EXPECT_EQ(wheels.picked, (Log{"1:1"}));
  EXPECT_EQ(picker.selectedRowInComponent(0), 1);
  ASSERT_EQ(picker.componentLabels().size(), 2u);
  EXPECT_EQ(picker.componentLabels()[0]->text, "2026");
  EXPECT_EQ(picker.componentLabels()[1]->text, "Feb");
  EXPECT_LT(picker.componentLabels()[0]->frame().maxX(), picker.componentLabels()[1]->frame().maxX());
  // Row 1 of component 0 no longer exists after the reload, so its selection falls back to 0.
  // Component 1 is gone altogether and answers -1.
  wheels.rows = {{"2025"}};
  picker.reloadAllComponents();
  EXPECT_EQ(picker.numberOfComponents(), 1);
  EXPECT_EQ(picker.selectedRowInComponent(0), 0);
  EXPECT_EQ(picker.selectedRowInComponent(1), -1);
  EXPECT_EQ(picker.componentLabels()[0]->text, "2025");
}
