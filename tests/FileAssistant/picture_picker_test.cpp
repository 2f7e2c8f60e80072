// The photo library's requests (scanned off the main thread, numbered,
// the managers' own errors, saving into the album) and the picture grid
// (rows by device, starting ticks, video durations, the hand-back order);
// the chat's picture picker on it (its two buttons, the order it hands the
// ticked pictures over in, a send from a preview with nothing ticked).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <thread>

#include "FileAssistant/elc_image_picker_controller.h"
#include "FileAssistant/krv_share_thumb_controller.h"
#include "FileAssistant/photos_library_manager.h"
#include "FileAssistant/zelm_image_pre_view_view_controller.h"
#include "FileAssistant/zelm_asset_table_picker.h"
#include "platform/atomic_file.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/button.h"
#include "platform/ui/screen.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// Runs photo requests and picker screens against a temporary album folder. Answers records what a
// manager delivers, and the tests wait on its count through waitFor, which serves the main loop
// that the deliveries come in on. records() writes real PNG files and wraps each in a record;
// these shared records carry the ticks from the grid to the hand-over, so the tests compare them
// by pointer. Screens are shown as root or presented over a host, and settle() runs before their
// state is read.
struct Answers : fileassistant::photosLibraryManagerDelegate {
  std::vector<std::vector<fileassistant::WoALAssetPtr>> lists;
  std::vector<MediaError> errors;
  void photosLibraryManagerPictureInfo(fileassistant::photosLibraryManager&,
                                       const std::vector<fileassistant::WoALAssetPtr>& items) override {
    lists.push_back(items);
  }
  void photosLibraryManagerError(fileassistant::photosLibraryManager&, const MediaError& e) override {
    errors.push_back(e);
  }
  // Lists and errors count alike, so a test can wait for the next answer without knowing its kind
  // and then check which vector grew.
  size_t count() const { return lists.size() + errors.size(); }
};

// The album folder and the authorization are set through static calls and Device::current() is
// shared, so whatever a test changes there would reach the next one unless TearDown puts it back.
class PicturePicker : public testsupport::ScreenFixture {
 protected:
  // Read when the fixture object is constructed, before a test body can change the model, so
  // TearDown has the original to restore.
  const std::string savedModel = Device::current().model;
  void SetUp() override {
    ScreenFixture::SetUp();
    library = home.path() / "photos";
    // The folder exists before the library is pointed at it, so a test that adds nothing scans an
    // empty album and not a missing one.
    fs::create_directories(library);
    AssetsLibrary::setLibraryFolder(library);
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
  }
  void TearDown() override {
    // TearDown also runs when a fatal assertion leaves a test early, so the resets belong here
    // even though the row test makes two of them itself.
    Device::current().model = savedModel;
    Device::current().respondsToUserInterfaceIdiom = true;
    ImagePickerController::setCameraImageFile({});
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
    AssetsLibrary::setLibraryFolder({});
    ScreenFixture::TearDown();
  }
  void addPicture(const std::string& name) {
    // A fatal assertion in a helper returns only from the helper: the test is marked as failed but
    // runs on, and its later picture counts may fail as a consequence.
    ASSERT_TRUE(platform::writeFileAtomically(library / name, *Image::filled(Color::gray(), Size{40, 30})->pngData()));
  }
  // The library answers through a thread of its own.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // The limit is measured in real time on a steady clock, so a change of the system time cannot
    // stretch or cut the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // The test occupies the main thread, so answers queued for the main loop run only if it is
      // served here. The short sleep then leaves time to the scanning thread.
      platform::RunLoop::main().runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more turn runs whatever the last answer queued. It also happens after a timeout, and the
    // condition is then asked afresh, so an answer landing right at the deadline still counts.
    platform::RunLoop::main().runUntilIdle();
    return done();
  }
  // Names start at 100 so that they keep three digits and sort in index order for up to 900
  // records: i = 0 gives r100.png, i = 12 gives r112.png. A repeated call rewrites the same files
  // but returns new record objects, so ticks do not pass from one call to the next.
  std::vector<fileassistant::WoALAssetPtr> records(int n) {
    std::vector<fileassistant::WoALAssetPtr> out;
    for (int i = 0; i < n; ++i) {
      const std::string name = "r" + std::to_string(100 + i) + ".png";
      addPicture(name);
      // The record is built straight from the file, without a library scan, so the grid tests have
      // no scan to wait for.
      out.push_back(std::make_shared<fileassistant::WoALAsset>(std::make_shared<Asset>(library / name, AssetType::Photo)));
    }
    return out;
  }
  fs::path library;
};

TEST_F(PicturePicker, APictureRequestNumbersTheRollAndTheOthersAnswerTheirErrors) {
  for (const char* name : {"a.png", "b.png", "c.png"}) addPicture(name);
  fileassistant::PictureManager pictures;
  Answers answers;
  pictures.obtainPicturesFrom(1, &answers);
  ASSERT_TRUE(waitFor([&] { return answers.count() == 1; })) << "waited for the scan";
  ASSERT_EQ(answers.lists.size(), 1u);
  ASSERT_EQ(answers.lists[0].size(), 3u);
  // The positions 0, 1 and 2 must be stored in the records themselves; the order of the vector
  // alone would not satisfy this.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(answers.lists[0][static_cast<size_t>(i)]->index.load(), i);
  EXPECT_EQ(pictures.items().size(), 3u);

  // A second request scans again: a picture added meanwhile shows.
  addPicture("d.png");
  pictures.obtainPicturesFrom(1, &answers);
  ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
  EXPECT_EQ(answers.lists.back().size(), 4u);

  struct Case {
    int source;
    const char* domain;  // "" for no answer at all
    int code;
  } cases[] = {{2, "", 0}, {5, "图片源未知", 11}, {0, "输入源不可用", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Answers pile up over the whole test, so each case measures from its own starting count.
    const size_t before = answers.count();
    pictures.obtainPicturesFrom(c.source, &answers);
    // The result is ignored because for the silent source running out the 300 ms is the passing
    // path. The error cases may take up to 10 s but return as soon as their answer is in.
    waitFor([&] { return answers.count() > before; }, std::chrono::milliseconds(std::string(c.domain).empty() ? 300 : 10000));
    if (std::string(c.domain).empty()) {
      EXPECT_EQ(answers.count(), before);
    } else {
      ASSERT_EQ(answers.errors.size(), 1u);
      EXPECT_EQ(answers.errors.back().domain, c.domain);
      EXPECT_EQ(answers.errors.back().code, c.code);
      // Emptied so that the next case can again expect exactly one error. This lowers count() too,
      // which is why the starting count is taken anew in every round.
      answers.errors.clear();
    }
  }

  // The other managers scan without numbering.
  fileassistant::KRVAllPhotoLibraryManager all;
  Answers allAnswers;
  all.obtainAllPhotoLibraryWithdelegate(&allAnswers);
  ASSERT_TRUE(waitFor([&] { return allAnswers.count() == 1; }));
  ASSERT_EQ(allAnswers.lists.at(0).size(), 4u);
  // The fourth record still holds 0, where the numbering checked above for PictureManager would
  // have made it 3.
  EXPECT_EQ(allAnswers.lists[0][3]->index.load(), 0);
}

TEST_F(PicturePicker, ShowingThumbnailsOpensTheGridAboveTheScreenUnlessThereAreNone) {
  // One object plays both parts: the controller the grid is presented over and the delegate the
  // new container must point to.
  struct Screen : ViewController, fileassistant::ELCImagePickerControllerDelegate {};
  auto screen = std::make_shared<Screen>();
  showRoot(screen);
  fileassistant::photosLibraryManager::showThumbnailAboveController({}, *screen);
  settle();
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  // The same screen is used again, so the empty call before must not have left it in a state that
  // blocks a real presentation.
  fileassistant::photosLibraryManager::showThumbnailAboveController(records(3), *screen);
  settle();
  // The cast gives null both when nothing is presented and when something else is, so the one
  // check after it covers both.
  auto* container = dynamic_cast<fileassistant::ELCImagePickerController*>(screen->presentedViewController());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->delegate, screen.get());
  auto* grid = dynamic_cast<fileassistant::ZelmAssetTablePicker*>(container->topViewController());
  ASSERT_NE(grid, nullptr);
  // Grid to container, container to screen: this is the chain along which the ticked records are
  // later handed back.
  EXPECT_EQ(grid->parent, container);
  EXPECT_EQ(grid->zelmAssets().size(), 3u);
}

TEST_F(PicturePicker, AnEmptyRollOrARefusedLibraryAnswerOnTheMainLoop) {
  fileassistant::PictureManager pictures;
  Answers answers;
  pictures.obtainPicturesFrom(1, &answers);
  ASSERT_TRUE(waitFor([&] { return answers.count() == 1; }));
  ASSERT_EQ(answers.lists.size(), 1u);
  EXPECT_TRUE(answers.lists[0].empty());

  // A picture is in the album before access is refused, so the error that follows cannot be put
  // down to an empty roll.
  addPicture("kept.png");
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Denied);
  pictures.obtainPicturesFrom(1, &answers);
  ASSERT_TRUE(waitFor([&] { return answers.count() == 2; }));
  ASSERT_EQ(answers.errors.size(), 1u);
  EXPECT_EQ(answers.errors[0].code, kAssetsLibraryAccessUserDeniedError);
  // Access is given back before the last part, so a scan there could succeed and its silence has
  // to come from the manager's end.
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);

  // A manager gone before its scan ended tells nobody.
  {
    fileassistant::PictureManager shortLived;
    shortLived.obtainPicturesFrom(1, &answers);
  }
  // The condition never holds, so this serves the main loop for the full 300 ms and gives a stray
  // answer time to show up.
  waitFor([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(answers.count(), 2u);
}

TEST_F(PicturePicker, SavingAPictureOrAVideoAnswersItsNewUrl) {
  // Both source files lie in the home folder, outside the album, so a save has to bring them in.
  const fs::path picture = home.path() / "to-save.png";
  ASSERT_TRUE(platform::writeFileAtomically(picture, *Image::filled(Color::white(), Size{10, 10})->pngData()));
  const fs::path video = home.path() / "clip.mov";
  // These bytes are no playable movie, yet the save is expected to succeed, so this case does not
  // depend on the content being decodable.
  ASSERT_TRUE(platform::writeFileAtomically(video, "not much of a movie"));
  fileassistant::VideoManager manager;
  struct Case {
    const char* name;
    std::function<std::string()> save;
    bool saved;
  } cases[] = {
      {"picture", [&] { return manager.saveImageFromFile(picture.string()); }, true},
      {"video", [&] { return manager.saveVideoFromFile(video.string()); }, true},
      {"no path", [&] { return manager.saveImageFromFile(""); }, false},
      {"not a video", [&] { return manager.saveVideoFromFile(picture.string()); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The saves wait for the main loop: they run on a thread of their own.
    auto result = std::async(std::launch::async, c.save);
    // Waiting for zero seconds only polls. Calling get() first would block the main loop the save
    // waits for, and neither side would finish.
    ASSERT_TRUE(waitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const std::string url = result.get();
    EXPECT_EQ(!url.empty(), c.saved) << url;
    if (c.saved) {
      // With a start position of 0, rfind can match only at the very front, which makes this a
      // prefix check.
      EXPECT_EQ(url.rfind("assets-library://", 0), 0u);
    }
  }
}

TEST_F(PicturePicker, RowsByDeviceStartingTicksAndTheHandBackOrder) {
  struct Case {
    const char* name;
    UserInterfaceIdiom idiom;
    // False means the device does not answer the idiom query. Such a case expects the phone's side
    // of 75 although its model is set to iPad.
    bool answers;
    int pictures;
    int rows;
    double side;
  } cases[] = {{"phone", UserInterfaceIdiom::Phone, true, 9, 3, 75},
               {"tablet", UserInterfaceIdiom::Pad, true, 13, 3, 123},
               {"old device", UserInterfaceIdiom::Pad, false, 5, 2, 75},
               {"nothing", UserInterfaceIdiom::Phone, true, 0, 0, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the grid and its thumbnails are built, so that the sizes checked below are taken
    // for this device.
    Device::current().model = c.idiom == UserInterfaceIdiom::Pad ? "iPad" : "iPhone";
    Device::current().respondsToUserInterfaceIdiom = c.answers;
    auto grid = std::make_shared<fileassistant::ZelmAssetTablePicker>();
    auto list = records(c.pictures);
    // Ticked before preparePhotos, so the grid has to pick the starting tick up from the record
    // itself.
    if (c.pictures > 2) list[2]->isSelected = true;
    grid->preparePhotos(list);
    showRoot(grid);
    settle();
    EXPECT_EQ(grid->title(), "选择图片");
    EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), c.rows);
    EXPECT_EQ(grid->totalSelectedAssets(), c.pictures > 2 ? 1 : 0);
    // The empty case ends here: it has no last row, and there is no first thumbnail to measure.
    if (c.rows == 0) continue;
    const auto last = grid->assetsForIndexPath(IndexPath{0, c.rows - 1});
    // The last row holds what the full rows leave over. For nine pictures in three rows, two full
    // rows come first; at four to a row that leaves one.
    EXPECT_EQ(static_cast<int>(last.size()), c.pictures - (c.rows - 1) * fileassistant::ZelmAsset::perRow());
    // The index just past the last row gives an empty list and does not read beyond the pictures.
    EXPECT_TRUE(grid->assetsForIndexPath(IndexPath{0, c.rows}).empty());
    EXPECT_DOUBLE_EQ(grid->zelmAssets()[0]->pictureView().frame().width(), c.side);
  }
  // The second half runs on the device as the test found it, so the changes are undone here and
  // not only in TearDown.
  Device::current().model = savedModel;
  Device::current().respondsToUserInterfaceIdiom = true;

  // The ticked records go back in grid order, whatever order they were
  // ticked in; a cancel hands nothing over.
  struct Hand : fileassistant::ELCImagePickerControllerDelegate {
    std::vector<fileassistant::WoALAssetPtr> got;
    int cancels = 0;
    void elcImagePickerControllerDidFinishPickingMediaWithInfo(fileassistant::ELCImagePickerController&,
                                                               const std::vector<fileassistant::WoALAssetPtr>& r) override {
      got = r;
    }
    void elcImagePickerControllerDidCancel(fileassistant::ELCImagePickerController&) override { ++cancels; }
  } hand;
  auto grid = std::make_shared<fileassistant::ZelmAssetTablePicker>();
  auto container = std::make_shared<fileassistant::ELCImagePickerController>(grid);
  // The two links that showThumbnailAboveController sets for its callers are made by hand here,
  // with the container reporting to the recording delegate.
  container->delegate = &hand;
  grid->parent = container.get();
  auto list = records(5);
  grid->preparePhotos(list);
  auto host = std::make_shared<ViewController>();
  showRoot(host);
  host->presentViewController(container, false);
  settle();
  // The fourth picture is ticked before the second, so a hand-over in tick order would put list[3]
  // first. The tap goes to the overlay, which toggles the tick.
  for (int i : {3, 1}) ASSERT_TRUE(tap(*grid->zelmAssets()[static_cast<size_t>(i)]->overlayView()));
  grid->cancelAction();
  EXPECT_EQ(hand.cancels, 1);
  // The cancel leaves both ticks in place, so Done can follow on the same grid and still has two
  // records to hand over.
  EXPECT_EQ(grid->totalSelectedAssets(), 2);
  grid->doneAction();
  settle();
  ASSERT_EQ(hand.got.size(), 2u);
  EXPECT_EQ(hand.got[0], list[1]);
  EXPECT_EQ(hand.got[1], list[3]);
  // The delegate's callback only stores the list, so the closing must be the picker's own work.
  EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(PicturePicker, AShortRowLaysOutFromTheLeftAndATapPreviewsOnceHoweverOftenItIsLaidOut) {
  // Counts preview requests only; the tick callback stays empty because the test ticks nothing.
  struct Parent : fileassistant::ZelmAssetParent {
    int details = 0;
    void didSelectedAsset(fileassistant::ZelmAsset&) override {}
    void didSelectedAssetDetail(fileassistant::ZelmAsset&) override { ++details; }
  } parent;
  std::vector<std::shared_ptr<fileassistant::ZelmAsset>> row;
  for (const auto& r : records(3)) {
    row.push_back(std::make_shared<fileassistant::ZelmAsset>(r));
    row.back()->parent = &parent;
  }
  auto cell = std::make_shared<fileassistant::ELCAssetCell>(row, "");
  cell->setFrame(Rect(0, 0, 320, 79));
  auto host = std::make_shared<ViewController>();
  showRoot(host);
  host->view()->addSubview(cell);
  // Three passes over one cell: a layout that added a recognizer each time would leave three where
  // one is expected, and a single tap would preview more than once.
  for (int pass = 0; pass < 3; ++pass) cell->layoutSubviews();
  settle();
  const double side = fileassistant::ZelmAsset::side();
  for (size_t i = 0; i < row.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(row[i]->superview(), cell.get());
    // With a side of 75, for example, the thumbnails start at x = 4, 83 and 162, which is 79
    // points apart.
    EXPECT_DOUBLE_EQ(row[i]->frame().minX(), 4 + static_cast<double>(i) * (side + 4));
    EXPECT_DOUBLE_EQ(row[i]->frame().minY(), 2);
    EXPECT_EQ(row[i]->gestureRecognizers().size(), 1u);
  }
  // The picture, away from its tick: one preview.
  ASSERT_TRUE(tap(*row[1]));
  settle();
  EXPECT_EQ(parent.details, 1);
  // A reused row lets the earlier thumbnails go.
  auto other = std::make_shared<fileassistant::ZelmAsset>(records(1)[0]);
  cell->setAssets({other});
  cell->layoutSubviews();
  // The row vector keeps the old thumbnails alive, so their missing superview can be read after
  // the cell has dropped them.
  EXPECT_EQ(row[0]->superview(), nullptr);
  EXPECT_EQ(other->superview(), cell.get());
}

// The ticked-picture preview turns with the phone over a page that would
// not: every page is back at its smallest zoom before the turn, and the
// pages lie across the screen, the one on show still in front.
TEST_F(PicturePicker, ThePreviewTurnsSidewaysWithItsZoomResetAndItsPagesAcross) {
  // It refuses to turn, so the first rotation fails while it is on show, and the later one can
  // succeed only through the picker presented over it.
  struct Chat : ViewController, fileassistant::ELCImagePickerControllerDelegate {
    bool shouldAutorotate() override { return false; }
    unsigned supportedInterfaceOrientations() override { return kOrientationMaskPortrait; }
  };
  struct Source : fileassistant::ZelmImagePreViewViewControllerDelegate {
    // Ownership stays in this vector: the preview receives raw pointers, so the assets must remain
    // here for as long as it may ask for them.
    std::vector<std::shared_ptr<fileassistant::ZelmAsset>> assets;
    int numberOfPhotosForZelmImagePreViewViewController(fileassistant::ZelmImagePreViewViewController&) override {
      return static_cast<int>(assets.size());
    }
    fileassistant::ZelmAsset* imagePreViewViewControllerZelmAssetAtIndex(
        fileassistant::ZelmImagePreViewViewController&, int index) override {
      return assets[static_cast<size_t>(index)].get();
    }
  } source;
  for (const auto& record : records(3)) source.assets.push_back(std::make_shared<fileassistant::ZelmAsset>(record));
  auto chat = std::make_shared<Chat>();
  showRoot(chat);
  Window& window = *chat->view()->window();
  EXPECT_FALSE(window.deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));  // the chat stays upright
  // These are new records, separate from the preview's source; the grid serves only to bring up a
  // container to push the preview onto.
  fileassistant::photosLibraryManager::showThumbnailAboveController(records(3), *chat);
  settle();
  auto* container = dynamic_cast<fileassistant::ELCImagePickerController*>(chat->presentedViewController());
  ASSERT_NE(container, nullptr);
  // The index counts from zero, so 1 opens the second of three pictures, titled "2 / 3" below.
  auto preview = std::make_shared<fileassistant::ZelmImagePreViewViewController>(1);
  preview->photoSource = &source;
  container->pushViewController(preview, false);
  settle();
  window.layoutIfNeeded();
  ASSERT_EQ(preview->photoViews().size(), 3u);
  fileassistant::ELCImagePreView& page = *preview->photoViews()[1];
  page.doubleTapAt(Point{10, 10});
  settle();
  // Without a real zoom at this point, the check after the turn would pass even if nothing were
  // reset.
  ASSERT_GT(page.zoomScale(), 1.0);

  // Taken upright and used with its sides swapped below. On a 320 by 480 screen a turned page is
  // 480 wide and 320 high, and the third page starts at x = 960.
  const Size screen = Screen::size();
  ASSERT_TRUE(window.deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  settle();
  EXPECT_DOUBLE_EQ(page.zoomScale(), 1.0);
  ScrollView& pager = *preview->scroller();
  const Rect inner = pager.superview()->frame();
  const Rect whole = preview->view()->bounds();
  // The pager's superview is as high as the turned screen and ends at the bottom of the view. If
  // the bar left the view 276 of 320 points, y would be -44, so the pages reach up beneath the
  // bar.
  EXPECT_EQ(inner, Rect(0, whole.height() - screen.width, whole.width(), screen.width));
  EXPECT_EQ(pager.frame(), Rect(0, 0, screen.height, screen.width));
  EXPECT_EQ(preview->photoViews()[2]->frame(), Rect(2 * screen.height, 0, screen.height, screen.width));
  EXPECT_EQ(pager.contentSize(), (Size{3 * screen.height, screen.width}));
  EXPECT_EQ(pager.contentOffset().x, screen.height);  // still the second picture
  EXPECT_EQ(preview->title(), "2 / 3");
  // The bar above spans the turned screen.
  EXPECT_EQ(container->navigationBar().frame().width(), screen.height);

  ASSERT_TRUE(window.deviceDidRotateTo(InterfaceOrientation::Portrait));
  settle();
  EXPECT_EQ(pager.frame(), Rect(0, 0, screen.width, screen.height));
  // The offset has to shrink with the page width, from 480 to 320 on a 320 by 480 screen, or the
  // pager would rest between two pages.
  EXPECT_EQ(pager.contentOffset().x, screen.width);
  EXPECT_EQ(container->navigationBar().frame().width(), screen.width);
  // The picker is closed while source still exists, because the preview holds a pointer to it.
  chat->dismissViewControllerAnimated(false);
  settle();
}

// The chat's picture picker: the buttons follow the ticks, the ticked
// pictures go in grid order whatever order they were ticked in, a preview
// with nothing ticked sends the picture on screen, the grid disables the
// send again on return, the finish notice closes the picker once, and the
// back button hands nothing over.
TEST_F(PicturePicker, TheChatsPickerSendsInGridOrderAndAPreviewSendsThePictureOnScreen) {
  struct Chat : fileassistant::KRVShareThumbDelegate {
    // Shared by all three openings, so the number of sends runs on: one after the first block, two
    // after the second, and still two after the back button.
    std::vector<std::vector<fileassistant::WoALAssetPtr>> sends;
    void uploadManyPics(const std::vector<fileassistant::WoALAssetPtr>& r) override { sends.push_back(r); }
  } chat;
  auto list = records(10);
  // Each opening starts from a library with nothing ticked (the records
  // keep the ticks of the last opening otherwise).
  auto open = [&] {
    for (auto& record : list) record->isSelected = false;
    auto picker = std::make_shared<fileassistant::KRVShareThumbController>();
    auto container = std::make_shared<fileassistant::ELCImagePickerController>(picker);
    picker->pre_delegete = &chat;
    picker->parent = container.get();
    picker->preparePhotos(list);
    auto host = std::make_shared<ViewController>();
    showRoot(host);
    host->presentViewController(container, false);
    settle();
    // The host goes back along with the picker because the tests ask it whether the picker has
    // closed.
    return std::make_pair(host, picker);
  };
  const std::string send = StringUtil::getLocalizableString("send");
  {
    auto [host, picker] = open();
    // Ticked as 5, 2, 9 and expected as 2, 5, 9 in the send.
    for (int i : {5, 2, 9}) ASSERT_TRUE(tap(*picker->zelmAssets()[static_cast<size_t>(i)]->overlayView()));
    EXPECT_EQ(picker->sendbutton()->currentTitle(), send + "(3)");
    EXPECT_TRUE(picker->previewbutton()->enabled());
    picker->next();
    ASSERT_EQ(chat.sends.size(), 1u);
    ASSERT_EQ(chat.sends[0].size(), 3u);
    EXPECT_EQ(chat.sends[0][0], list[2]);
    EXPECT_EQ(chat.sends[0][1], list[5]);
    EXPECT_EQ(chat.sends[0][2], list[9]);
    // The grid shown again after each of two previews: the notice still
    // closes the picker.
    for (int round = 0; round < 2; ++round) {
      picker->clickOnPreviewbutton();
      settle();
      picker->navigationController()->popViewControllerAnimated(false);
      settle();
    }
    // The send alone must not close the picker. It has to be up here, or the null check after the
    // notice would prove nothing.
    ASSERT_TRUE(host->presentedViewController());
    platform::NotificationCenter::defaultCenter().post("UploadPicFinished");
    settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);
  }
  {
    auto [host, picker] = open();
    // The last tick taken away: the plain send, both buttons off.
    ASSERT_TRUE(tap(*picker->zelmAssets()[4]->overlayView()));
    ASSERT_TRUE(tap(*picker->zelmAssets()[4]->overlayView()));
    EXPECT_EQ(picker->sendbutton()->currentTitle(), send);
    EXPECT_FALSE(picker->sendbutton()->enabled());
    EXPECT_FALSE(picker->previewbutton()->enabled());
    // A tap on picture 7 previews every picture from there; the send works.
    picker->didSelectedAssetDetail(*picker->zelmAssets()[7]);
    settle();
    auto* nav = picker->navigationController();
    auto* preview = dynamic_cast<fileassistant::ZelmImagePreViewViewController*>(nav->topViewController());
    ASSERT_TRUE(preview);
    // Index 7 is the eighth picture, and the total of ten shows that the preview covers the whole
    // grid and not just ticked pictures.
    EXPECT_EQ(preview->title(), "8 / 10");
    // Enabled with nothing ticked, because a send from the preview falls back to the picture on
    // screen.
    EXPECT_TRUE(picker->sendbutton()->enabled());
    // A tick and its removal in the preview: "发送", still enabled.
    preview->selectCurrentImage();
    preview->selectCurrentImage();
    // The untick in the preview is compared with this fixed text, the untick in the grid above
    // with the localized string; the two need not agree in every language.
    EXPECT_EQ(picker->sendbutton()->currentTitle(), "发送");
    EXPECT_TRUE(picker->sendbutton()->enabled());
    // Back on the grid with nothing ticked the send is off again.
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(picker->sendbutton()->enabled());
    // Opened again because the fallback needs a preview on show; on the bare grid the send has
    // just been found disabled.
    picker->didSelectedAssetDetail(*picker->zelmAssets()[7]);
    settle();
    // Sent from the preview with nothing ticked: the picture on screen goes.
    picker->next();
    ASSERT_EQ(chat.sends.size(), 2u);
    ASSERT_EQ(chat.sends[1].size(), 1u);
    EXPECT_EQ(chat.sends[1][0], list[7]);
    platform::NotificationCenter::defaultCenter().post("UploadPicFinished");
    settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);
  }
  {
    auto [host, picker] = open();
    // Ticked first, so that there is something back() could hand over by mistake.
    ASSERT_TRUE(tap(*picker->zelmAssets()[0]->overlayView()));
    picker->back();
    settle();
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_EQ(chat.sends.size(), 2u);
  }
}

// Minutes are not carried into hours, so 7200 s reads 120:00, and seconds are padded to two
// digits: 75 s gives 1:15 and 5 s gives 0:05. Negative, infinite and NaN lengths read as zero.
TEST(ZelmAssetDuration, MinutesAndSecondsWithTwoBlanks) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00  "}, {5, "0:05  "}, {42, "0:42  "}, {75, "1:15  "}, {600, "10:00  "}, {7200, "120:00  "},
                 // A side file's length no long holds reads as none (the cast was undefined).
                 {1e300, "0:00  "}, {-5, "0:00  "}, {std::numeric_limits<double>::quiet_NaN(), "0:00  "},
                 {std::numeric_limits<double>::infinity(), "0:00  "}};
  for (const auto& c : cases) EXPECT_EQ(fileassistant::ZelmAsset::durationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
