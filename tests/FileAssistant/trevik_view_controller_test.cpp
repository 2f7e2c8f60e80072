// The picture viewer over local files: its titles, the save button that
// copies the shown picture into the photo album (or says the picture is not
// there), the chat-background mode that confirms a picture with "使用", the
// pull to the right on the first picture that closes it; its zooming pages
// and their download progress; the cache size of a downloaded picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "FileAssistant/elc_image_pre_view.h"
#include "FileAssistant/trevik_photo.h"
#include "FileAssistant/pager_container_view.h"
#include "FileAssistant/trevik_view_controller.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/touch.h"
#include "platform/ui/view_transition.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"
#include "util/StringUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

class LocalPictures : public fileassistant::TrevikViewControllerDelegate {
 public:
  std::vector<std::string> files;
  int backs = 0;
  int numberOfPhotosForPhotoGallery(fileassistant::TrevikViewController&) override {
    return static_cast<int>(files.size());
  }
  int photoGallerySourceTypeForPhotoAtIndex(fileassistant::TrevikViewController&, int) override {
    return fileassistant::kTrevikPhotoSourceLocal;
  }
  std::string photoGalleryFilePathForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int, int index) override {
    return files.at(static_cast<size_t>(index));
  }
  std::string photoGalleryClickOnBackBtn(fileassistant::TrevikViewController&) override {
    ++backs;
    return "";
  }
};

class LocalGallery : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    album = home.path() / "album";
    fs::create_directories(album);
    AssetsLibrary::setLibraryFolder(album);
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
  }
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(0);
    Application::shared().statusBarHidden = false;
    AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);
    AssetsLibrary::setLibraryFolder({});
    ScreenFixture::TearDown();
  }
  std::string picture(const std::string& name, Color color) {
    const fs::path path = home.path() / name;
    std::ofstream(path, std::ios::binary) << *Image::filled(color, Size{120, 80})->pngData();
    return path.string();
  }
  size_t albumSize() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(album), fs::directory_iterator()));
  }
  // Local pictures are read on a thread of their own.
  bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    settle();
    return done();
  }
  std::string alertTitle() {
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::frontPanel());
    return alert ? alert->title : "(no alert)";
  }
  // The viewer keeps its source unowned, as a screen beneath it does in the
  // application; a source outlives every screen the test leaves behind,
  // whose late picture reads still ask it.
  LocalPictures& newSource() { return *sources_.emplace_back(std::make_unique<LocalPictures>()); }
  fs::path album;

 private:
  std::vector<std::unique_ptr<LocalPictures>> sources_;
};

TEST_F(LocalGallery, SavesTheShownPictureOrSaysItIsNotThere) {
  LocalPictures& source = newSource();
  source.files = {picture("head.png", Color::rgb255(200, 40, 40))};
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&source, 0);
  showRoot(gallery);
  ASSERT_TRUE(waitFor([&] { return gallery->isLoaded(0); })) << "waited for the local picture";
  EXPECT_EQ(gallery->title(), StringUtil::getLocalizableString("chats_talksession_message_photo_preview"));
  ASSERT_TRUE(gallery->navigationItem().rightBarButtonItem());
  EXPECT_EQ(gallery->navigationItem().rightBarButtonItem()->title,
            StringUtil::getLocalizableString("chats_talksession_message_photo_save"));
  gallery->navigationItem().rightBarButtonItem()->press();
  settle();
  EXPECT_EQ(alertTitle(), StringUtil::getLocalizableString("chats_talksession_message_photo_save_success"));
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  EXPECT_EQ(albumSize(), 1u);

  // An album the viewer may not write says so, never "saved".
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Denied);
  gallery->handleSaveTouch();
  settle();
  EXPECT_EQ(alertTitle(), StringUtil::getLocalizableString("save_fail"));
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  EXPECT_EQ(albumSize(), 1u);
  AssetsLibrary::setAuthorizationStatus(AuthorizationStatus::Authorized);

  // A picture whose file is gone has nothing to save.
  source.files = {source.files[0], (home.path() / "gone.png").string()};
  auto two = std::make_shared<fileassistant::TrevikViewController>(&source, 1);
  showRoot(two);
  waitFor([&] { return two->photoLoaders().count(1) && two->photoLoaders().at(1)->hasFullsizeLoaded(); });
  EXPECT_EQ(two->title(), "2 / 2");
  EXPECT_FALSE(two->isLoaded(1));
  two->handleSaveTouch();
  settle();
  EXPECT_EQ(alertTitle(), "图片未下载,保存失败");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  EXPECT_EQ(albumSize(), 1u);
}

// The thumbnail grid: under a black translucent bar it starts below the
// bar, it uncurls down over the pages and curls up off them in 0.666 s when
// animated, the save button reads "Close" meanwhile, and a tapped thumbnail
// closes the grid on its picture.
TEST_F(LocalGallery, TheGridCurlsInBelowABlackBarAndATappedThumbnailShowsItsPicture) {
  LocalPictures& source = newSource();
  for (int i = 0; i < 3; ++i) source.files.push_back(picture("g" + std::to_string(i) + ".png", Color::rgb255(60 * i, 0, 0)));
  showRoot(std::make_shared<ViewController>());
  NavigationBar& bar = navigation().navigationBar();
  bar.barStyle = BarStyle::Black;
  bar.translucent = true;
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&source, 0);
  navigation().pushViewController(gallery, false);
  settle();
  gallery->view()->window()->layoutIfNeeded();
  ScrollView& grid = *gallery->thumbsView();
  const double top = bar.frame().height();
  ASSERT_GT(top, 0);
  EXPECT_EQ(grid.frame(), Rect(0, top, gallery->view()->bounds().width(), gallery->view()->bounds().height() - top));

  gallery->toggleThumbnailViewWithAnimation(true);
  EXPECT_TRUE(gallery->isThumbViewShowing());
  EXPECT_FALSE(grid.hidden);
  ViewTransitionRecord shown = lastViewTransition();
  EXPECT_EQ(shown.transition, static_cast<unsigned>(kAnimationOptionTransitionCurlDown));
  EXPECT_DOUBLE_EQ(shown.seconds, 0.666);
  EXPECT_EQ(shown.container, &grid);
  EXPECT_EQ(gallery->navigationItem().rightBarButtonItem()->title, StringUtil::getLocalizableString("Close"));
  settle();

  gallery->toggleThumbnailViewWithAnimation(true);
  EXPECT_TRUE(grid.hidden);
  EXPECT_EQ(lastViewTransition().transition, static_cast<unsigned>(kAnimationOptionTransitionCurlUp));
  EXPECT_EQ(gallery->navigationItem().rightBarButtonItem()->title, "保存");
  settle();

  // Without animation the grid simply shows; a thumbnail's tap closes it.
  gallery->toggleThumbnailViewWithAnimation(false);
  EXPECT_FALSE(grid.hidden);
  fileassistant::TrevikPhotoView* third = nullptr;
  for (const auto& v : grid.subviews()) {
    if (auto* thumb = dynamic_cast<fileassistant::TrevikPhotoView*>(v.get()); thumb && thumb->tag == 2) third = thumb;
  }
  ASSERT_TRUE(third);
  ASSERT_TRUE(third->button());
  third->button()->sendActionsForControlEvents(kTouchUpInside);
  settle();
  EXPECT_FALSE(gallery->isThumbViewShowing());
  EXPECT_TRUE(grid.hidden);
  EXPECT_EQ(gallery->currentIndex(), 2);
  EXPECT_EQ(gallery->title(), "3 / 3");
  bar.barStyle = BarStyle::Default;
}

// A viewer that lets its view go on a memory warning while it is covered,
// as a screen of the system does by default.
class UnloadingGallery : public fileassistant::TrevikViewController {
 public:
  UnloadingGallery(fileassistant::TrevikViewControllerDelegate* source, std::vector<BarButtonItemPtr> items)
      : TrevikViewController(source, std::move(items)) {
    unloadsViewOnMemoryWarning = true;
  }
};

// A viewer covered by another screen lets its view go on a memory warning
// and builds it again on its return: the same picture, its pages and
// loaders made anew, the arrows once before the caller's item.
// The viewer's root view may outlive it (held by whatever laid it out): a
// size change then calls no viewer that is gone.
TEST_F(LocalGallery, TheRootViewOutlivingItsViewerCallsNothing) {
  LocalPictures& source = newSource();
  source.files.push_back(picture("r0.png", Color::rgb255(0, 0, 90)));
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&source, std::vector<BarButtonItemPtr>{});
  showRoot(std::make_shared<ViewController>());
  navigation().pushViewController(gallery, false);
  settle();
  auto root = std::dynamic_pointer_cast<fileassistant::PagerContainerView>(gallery->view());
  ASSERT_TRUE(root);
  ASSERT_TRUE(root->onResize);
  navigation().popViewControllerAnimated(false);
  settle();
  gallery.reset();
  EXPECT_FALSE(root->onResize) << "the view still calls the viewer that is gone";
  root->setFrame(Rect(0, 0, 200, 300));
  root->layoutIfNeeded();
}

TEST_F(LocalGallery, AViewLetGoWhileCoveredIsBuiltAgainOnTheSamePicture) {
  LocalPictures& source = newSource();
  for (int i = 0; i < 3; ++i) source.files.push_back(picture("u" + std::to_string(i) + ".png", Color::rgb255(0, 60 * i, 0)));
  auto extra = BarButtonItem::withTitle("extra", BarButtonItemStyle::Plain, [](BarButtonItem&) {});
  auto gallery = std::make_shared<UnloadingGallery>(&source, std::vector<BarButtonItemPtr>{extra});
  showRoot(std::make_shared<ViewController>());
  navigation().pushViewController(gallery, false);
  settle();
  gallery->gotoImageByIndex(1, false);
  ASSERT_TRUE(waitFor([&] { return gallery->isLoaded(1); }));
  navigation().pushViewController(std::make_shared<ViewController>(), false);
  settle();
  ViewController::sendMemoryWarning();
  ASSERT_FALSE(gallery->isViewLoaded());
  EXPECT_TRUE(gallery->photoLoaders().empty());
  EXPECT_EQ(gallery->pageView(0), nullptr);
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_TRUE(gallery->isViewLoaded());
  EXPECT_EQ(gallery->currentIndex(), 1);
  EXPECT_EQ(gallery->title(), "2 / 3");
  ASSERT_TRUE(waitFor([&] { return gallery->isLoaded(1); }));
  EXPECT_EQ(gallery->pageView(1)->superview(), gallery->scroller());
  ASSERT_EQ(gallery->barItems().size(), 3u);
  EXPECT_EQ(gallery->barItems()[0].get(), gallery->prevButton());
  EXPECT_EQ(gallery->barItems()[1].get(), gallery->nextButton());
  EXPECT_EQ(gallery->barItems()[2], extra);
}

TEST_F(LocalGallery, TitlesPagingEndsAndThePullOnTheFirstPicture) {
  LocalPictures& source = newSource();
  for (int i = 0; i < 7; ++i) source.files.push_back(picture("p" + std::to_string(i) + ".png", Color::rgb255(30 * i, 0, 0)));
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&source, 2);
  navigation().pushViewController(gallery, false);
  settle();
  EXPECT_EQ(gallery->title(), "3 / 7");
  // The pages cover the whole screen, also under the bars, for the frame the
  // navigation container gave the viewer once it was pushed.
  gallery->view()->window()->layoutIfNeeded();  // as the screen is drawn
  ScrollView& shown = *gallery->scroller();
  EXPECT_EQ(shown.superview()->convertRectToView(shown.frame(), nullptr), Screen::bounds());
  // The shown picture and two on each side: five loaders, no more.
  EXPECT_EQ(gallery->photoLoaders().size(), 5u);
  struct Step {
    int to;
    int shown;
  } steps[] = {{6, 6}, {7, 6}, {-1, 6}, {0, 0}};
  // The toolbar's arrows come first and follow the shown picture.
  ASSERT_GE(gallery->barItems().size(), 2u);
  EXPECT_EQ(gallery->barItems()[0].get(), gallery->prevButton());
  EXPECT_EQ(gallery->barItems()[1].get(), gallery->nextButton());
  for (const auto& s : steps) {
    gallery->gotoImageByIndex(s.to, false);
    EXPECT_EQ(gallery->currentIndex(), s.shown) << s.to;
    EXPECT_EQ(gallery->prevButton()->enabled, s.shown > 0) << s.to;
    EXPECT_EQ(gallery->nextButton()->enabled, s.shown < 6) << s.to;
  }
  gallery->previous();  // from the first: the last
  EXPECT_EQ(gallery->currentIndex(), 6);
  gallery->gotoImageByIndex(0, false);
  // A zoomed page left behind is reset.
  gallery->pageView(0)->doubleTapAt(Point{10, 10});
  settle();
  ScrollView& pager = *gallery->scroller();
  pager.beginDragging();
  pager.dragBy(-400, 0);
  pager.endDragging();
  settle();
  EXPECT_EQ(gallery->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(gallery->pageView(0)->zoomScale(), 1.0);
  gallery->gotoImageByIndex(0, false);
  settle();
  // Pulling right on the first picture closes the viewer, after the source
  // heard the back button.
  pager.beginDragging();
  pager.dragBy(60, 0);
  pager.endDragging();
  settle();
  EXPECT_EQ(source.backs, 1);
  EXPECT_EQ(topScreen(), root.get());
}

TEST_F(LocalGallery, TurnedSidewaysThePagesLieAcrossTheScreenAndEveryZoomIsResetFirst) {
  LocalPictures& source = newSource();
  for (int i = 0; i < 3; ++i) source.files.push_back(picture("r" + std::to_string(i) + ".png", Color::rgb255(0, 60 * i, 0)));
  showRoot(std::make_shared<ViewController>());
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&source, 1);
  navigation().pushViewController(gallery, false);
  settle();
  Window& window = *gallery->view()->window();
  window.layoutIfNeeded();
  gallery->pageView(1)->doubleTapAt(Point{10, 10});
  settle();
  ASSERT_GT(gallery->pageView(1)->zoomScale(), 1.0);
  // A plain layout keeps the zoom; the turn resets it.
  gallery->view()->setNeedsLayout();
  gallery->view()->layoutIfNeeded();
  EXPECT_GT(gallery->pageView(1)->zoomScale(), 1.0);
  const Size screen = Screen::size();
  ASSERT_TRUE(window.deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  settle();
  EXPECT_DOUBLE_EQ(gallery->pageView(1)->zoomScale(), 1.0);
  ScrollView& pager = *gallery->scroller();
  EXPECT_EQ(pager.frame(), Rect(0, 0, screen.height, screen.width));
  EXPECT_EQ(pager.superview()->convertRectToView(pager.frame(), nullptr), Rect(0, 0, screen.height, screen.width));
  EXPECT_EQ(gallery->pageView(2)->frame(), Rect(2 * screen.height, 0, screen.height, screen.width));
  EXPECT_EQ(pager.contentOffset().x, screen.height);  // still the second picture
  ASSERT_TRUE(window.deviceDidRotateTo(InterfaceOrientation::Portrait));
  settle();
  EXPECT_EQ(pager.frame(), Rect(0, 0, screen.width, screen.height));
  EXPECT_EQ(window.bounds().size, screen);
}

// Before system 6 the window's root answers for a turn: the navigation and
// tab containers let the viewer turn every way, and other pages upright only.
TEST_F(LocalGallery, OnOlderSystemsTheContainersLetOnlyTheViewerTurn) {
  Device& device = Device::current();
  const std::string kept = device.systemVersion;
  device.systemVersion = "5.1";
  LocalPictures& source = newSource();
  source.files.push_back(picture("o.png", Color::rgb255(9, 9, 9)));
  auto plain = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(plain);
  EXPECT_FALSE(nav->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
  EXPECT_TRUE(nav->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav});
  EXPECT_FALSE(tabs->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
  nav->pushViewController(std::make_shared<fileassistant::TrevikViewController>(&source, 0), false);
  for (auto turn : {InterfaceOrientation::LandscapeLeft, InterfaceOrientation::LandscapeRight,
                    InterfaceOrientation::PortraitUpsideDown}) {
    EXPECT_TRUE(nav->shouldAutorotateToInterfaceOrientation(turn));
    EXPECT_TRUE(tabs->shouldAutorotateToInterfaceOrientation(turn));
  }
  // Through the window: the plain page at the root stays upright, the
  // viewer on show turns.
  auto window = std::make_shared<Window>();
  window->setRootViewController(std::make_shared<NavigationController>(std::make_shared<ViewController>()));
  window->makeKeyAndVisible();
  EXPECT_FALSE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  window->setRootViewController(tabs);
  EXPECT_TRUE(window->deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  window->setRootViewController(nullptr);
  device.systemVersion = kept;
}

TEST_F(LocalGallery, ChatBackgroundModeUsesThePictureWithoutATitle) {
  const fs::path folder = StringUtil::newChatBackgroudPath();
  struct Case {
    const char* name;
    fs::path picked;
    bool moves;
  } cases[] = {
      {"waiting in the folder", folder / "TempChatBackground.jpg", true},
      {"elsewhere", home.path() / "elsewhere.jpg", false},
      {"through the parent", folder / ".." / "chatBackgroud" / ".." / "outside.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / "ChatBackground.jpg");
    std::ofstream(c.picked, std::ios::binary) << *Image::filled(Color::rgb255(10, 200, 10), Size{40, 40})->pngData();
    LocalPictures& source = newSource();
    source.files = {c.picked.string()};
    auto gallery = std::make_shared<fileassistant::TrevikViewController>(&source, 0);
    gallery->setIs_from_chatbackgroud(true);
    gallery->setImagePath(c.picked.string());
    showRoot(gallery);
    settle();
    EXPECT_EQ(gallery->title(), "");
    ASSERT_TRUE(gallery->navigationItem().rightBarButtonItem());
    EXPECT_EQ(gallery->navigationItem().rightBarButtonItem()->title, "使用");
    gallery->navigationItem().rightBarButtonItem()->press();
    settle();
    EXPECT_EQ(fs::exists(folder / "ChatBackground.jpg"), c.moves);
    EXPECT_EQ(fs::exists(c.picked), !c.moves);
    EXPECT_EQ(albumSize(), 0u);
  }
}

// ----- the zooming pages -----

class ZoomingPages : public testsupport::ScreenFixture {
 protected:
  struct Taps : fileassistant::ELCImagePreViewDelegate {
    int taps = 0;
    void didTapELCImagePreView(fileassistant::ELCImagePreView&) override { ++taps; }
  };
  std::shared_ptr<fileassistant::ELCImagePreView> page(Taps* taps) {
    auto root = std::make_shared<ViewController>();
    showRoot(root);
    auto p = std::make_shared<fileassistant::ELCImagePreView>(Rect(0, 0, 320, 480));
    p->photoDelegate = taps;
    p->imageView().image = Image::filled(Color::rgb255(90, 90, 200), Size{320, 480});
    root->view()->addSubview(p);
    settle();
    return p;
  }
};

TEST_F(ZoomingPages, ADoubleTapZoomsIntoTheTappedCornerAndBackOut) {
  Taps taps;
  auto p = page(&taps);
  struct Case {
    Point at;
    Rect expected;
  } cases[] = {{{0, 0}, Rect(0, 0, 320.0 / 3, 160)},
               {{320, 480}, Rect(320 - 320.0 / 3, 320, 320.0 / 3, 160)},
               {{160, 240}, Rect(160 - 160.0 / 3, 160, 320.0 / 3, 160)}};
  for (const auto& c : cases) {
    const Rect r = p->zoomRectForDoubleTapAt(c.at);
    EXPECT_NEAR(r.minX(), c.expected.minX(), 0.01);
    EXPECT_NEAR(r.minY(), c.expected.minY(), 0.01);
    EXPECT_NEAR(r.width(), c.expected.width(), 0.01);
    EXPECT_NEAR(r.height(), c.expected.height(), 0.01);
  }
  p->doubleTapAt(Point{0, 0});
  settle();
  EXPECT_TRUE(p->isZoomed());
  EXPECT_DOUBLE_EQ(p->zoomScale(), 3.0);
  EXPECT_GE(p->contentOffset().x, 0);
  EXPECT_GE(p->contentOffset().y, 0);
  p->doubleTapAt(Point{0, 0});
  settle();
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1.0);
  // A pinch back to 1x clears the mark: the next double tap zooms in again.
  ASSERT_TRUE(window().pinch(Point{160, 240}, 2.0));
  settle();
  EXPECT_TRUE(p->isZoomed());
  p->doubleTapAt(Point{100, 100});
  settle();
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1.0);
  EXPECT_FALSE(p->isZoomed());
  ASSERT_TRUE(window().pinch(Point{160, 240}, 0.5));
  settle();
  EXPECT_FALSE(p->isZoomed());
  EXPECT_EQ(taps.taps, 0);
}

TEST_F(ZoomingPages, AFlickOverAZoomedPictureCoastsOnlyALittle) {
  Taps taps;
  auto p = page(&taps);
  p->doubleTapAt(Point{0, 0});
  settle();
  ASSERT_DOUBLE_EQ(p->zoomScale(), 3.0);
  p->setContentOffset(Point{100, 100});
  // A finger lifting at 1,200 points a second to the left and up: the
  // picture goes on by 1.2 × 0.85 / 0.15 points on each axis.
  p->beginDragging();
  p->endDragging(Point{-1200, -1200});
  const double coast = 1.2 * 0.85 / 0.15;
  EXPECT_NEAR(p->contentOffset().x, 100 + coast, 1e-9);
  EXPECT_NEAR(p->contentOffset().y, 100 + coast, 1e-9);
  EXPECT_EQ(taps.taps, 0);
}

TEST_F(ZoomingPages, ASingleTapArrivesHalfASecondLaterAndADoubleTapNever) {
  Taps taps;
  auto p = page(&taps);
  Touch single;
  single.tapCount = 1;
  p->touchesEnded(single);
  advance(std::chrono::milliseconds(400));
  EXPECT_EQ(taps.taps, 0);
  advance(std::chrono::milliseconds(150));
  EXPECT_EQ(taps.taps, 1);
  // The first tap of a double tap is cancelled by the second.
  p->touchesEnded(single);
  Touch second;
  second.tapCount = 2;
  second.location = Point{160, 240};
  p->touchesBegan(second);
  advance(std::chrono::seconds(1));
  EXPECT_EQ(taps.taps, 1);
  EXPECT_TRUE(p->isZoomed());
  // resetZoom drops a pending tap and returns to 1x at once.
  p->touchesEnded(single);
  EXPECT_TRUE(p->hasPendingTap());
  p->resetZoom();
  advance(std::chrono::seconds(1));
  EXPECT_EQ(taps.taps, 1);
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1.0);
  EXPECT_FALSE(p->isZoomed());
  // Without a delegate a single tap does nothing, a double tap still zooms.
  p->photoDelegate = nullptr;
  p->touchesEnded(single);
  advance(std::chrono::seconds(1));
  p->touchesBegan(second);
  settle();
  EXPECT_DOUBLE_EQ(p->zoomScale(), 3.0);
  // A new frame keeps the zoom.
  p->setFrame(Rect(0, 0, 200, 300));
  EXPECT_DOUBLE_EQ(p->contentSize().width, 600);
  EXPECT_DOUBLE_EQ(p->imageView().frame().height(), 900);
  p->resetZoom();
}

TEST_F(ZoomingPages, ASingleTapWaitsWhileAFingerDragsAScrollViewAndArrivesAfterTheDrag) {
  Taps taps;
  auto p = page(&taps);
  // The pages' strip, which a finger starts to drag just after the tap.
  auto strip = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
  strip->setContentSize(Size{960, 480});
  Touch single;
  single.tapCount = 1;
  p->touchesEnded(single);
  strip->beginDragging();
  advance(std::chrono::seconds(1));
  EXPECT_EQ(taps.taps, 0);
  EXPECT_TRUE(p->hasPendingTap());
  strip->endDragging();
  advance(std::chrono::milliseconds(100));
  EXPECT_EQ(taps.taps, 1);
  // A double tap during the wait still cancels it.
  p->touchesEnded(single);
  strip->beginDragging();
  advance(std::chrono::seconds(1));
  Touch second;
  second.tapCount = 2;
  second.location = Point{160, 240};
  p->touchesBegan(second);
  strip->endDragging();
  advance(std::chrono::seconds(1));
  EXPECT_EQ(taps.taps, 1);
  p->resetZoom();
}

TEST_F(ZoomingPages, TheViewersPageShowsTheDownloadAndReturnsToRest) {
  fileassistant::TrevikPhotoView page(Rect(0, 0, 320, 480));
  EXPECT_EQ(page.progressLab().center(), (Point{160, 220}));
  EXPECT_EQ(page.nailImageView().center(), (Point{160, 130}));
  EXPECT_EQ(page.progressLab().text, "正在下载0k/0k");
  page.showProgrossView();
  EXPECT_FALSE(page.progressView().hidden);
  page.progressView().setProgress(0.5);
  page.progressLab().text = fileassistant::downloadProgressText(0, 1572864);
  EXPECT_EQ(page.progressLab().text, "正在下载0B/1.50M");
  page.hideProgrossView();
  EXPECT_TRUE(page.progressView().hidden);
  EXPECT_EQ(page.progressView().progress(), 0);
  EXPECT_EQ(page.progressLab().text, "正在下载0k/0k");
  Label percent(Rect(0, 0, 50, 20));
  fileassistant::setProgressOfLabel(percent, 0.999);
  EXPECT_EQ(percent.text, "99%");
  EXPECT_EQ(fileassistant::TrevikPhotoView::createHighlightImageWithFrame(Rect(0, 0, 0, 10)), nullptr);
  EXPECT_NE(fileassistant::TrevikPhotoView::createHighlightImageWithFrame(Rect(0, 0, 75, 75)), nullptr);
}

TEST(TrevikPhotoCache, TheFullSizeIsCachedWithItsLongerSideAtMost1280) {
  struct Case {
    Size picture;
    Size cached;
  } cases[] = {{{3000, 2000}, {1280, 853.333}}, {{1000, 800}, {1000, 800}}, {{900, 2560}, {450, 1280}}};
  for (const auto& c : cases) {
    const Size s = fileassistant::TrevikPhoto::cachedSizeFor(c.picture);
    EXPECT_NEAR(s.width, c.cached.width, 0.01);
    EXPECT_NEAR(s.height, c.cached.height, 0.01);
  }
}

}  // namespace
