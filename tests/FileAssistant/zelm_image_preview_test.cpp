// The picked-picture preview on its own, over a photo source of library
// pictures: the tick button only with a source, a zoomed page reset by a
// turn of the phone but not by a plain layout, and a memory warning that
// drops the pictures off screen and lets the screen's view go while it is
// covered; the console lines of a tick and of a memory warning; a page taken
// out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "FileAssistant/elc_image_pre_view.h"
#include "FileAssistant/photos_library_manager.h"
#include "FileAssistant/zelm_asset_table_picker.h"
#include "FileAssistant/zelm_image_pre_view_view_controller.h"
#include "platform/console_log.h"
#include "platform/ui/application.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;
namespace fs = std::filesystem;
using fileassistant::ZelmImagePreViewViewController;

namespace {

// The picker's part: its thumbnails and their ticks.
class PreviewSource : public fileassistant::ZelmImagePreViewViewControllerDelegate {
 public:
  std::vector<std::shared_ptr<fileassistant::ZelmAsset>> thumbs;
  int numberOfPhotosForZelmImagePreViewViewController(ZelmImagePreViewViewController&) override {
    return static_cast<int>(thumbs.size());
  }
  fileassistant::ZelmAsset* imagePreViewViewControllerZelmAssetAtIndex(ZelmImagePreViewViewController&,
                                                                        int index) override {
    return index >= 0 && index < static_cast<int>(thumbs.size()) ? thumbs[static_cast<size_t>(index)].get() : nullptr;
  }
  bool imagePreViewViewControllerDidSelectAtIndex(ZelmImagePreViewViewController&, int index) override {
    auto& thumb = *thumbs.at(static_cast<size_t>(index));
    thumb.setSelected(!thumb.selected());
    return thumb.selected();
  }
};

// A preview that lets its view go on a memory warning while it is covered,
// as a screen of the system does by default.
class UnloadingPreview : public ZelmImagePreViewViewController {
 public:
  explicit UnloadingPreview(int index) : ZelmImagePreViewViewController(index) { unloadsViewOnMemoryWarning = true; }
};

class ZelmPreview : public testsupport::ScreenFixture {
 protected:
  void TearDown() override {
    Application::shared().statusBarHidden = false;
    if (window().isLandscape()) window().deviceDidRotateTo(InterfaceOrientation::Portrait);
    ScreenFixture::TearDown();
  }
  void addPictures(int n) {
    for (int i = 0; i < n; ++i) {
      const fs::path path = home.path() / ("pick" + std::to_string(i) + ".png");
      std::ofstream(path, std::ios::binary) << *Image::filled(Color::rgb255(30 * i, 90, 160), Size{200, 150})->pngData();
      auto record = std::make_shared<fileassistant::WoALAsset>(std::make_shared<Asset>(path, AssetType::Photo));
      source.thumbs.push_back(std::make_shared<fileassistant::ZelmAsset>(record));
    }
  }
  // The preview on top of a plain screen, at the picture given.
  template <class Preview = ZelmImagePreViewViewController>
  std::shared_ptr<Preview> show(int index, bool withSource = true) {
    showRoot(std::make_shared<ViewController>());
    auto preview = std::make_shared<Preview>(index);
    if (withSource) preview->photoSource = &source;
    navigation().pushViewController(preview, false);
    settle();
    preview->view()->window()->layoutIfNeeded();
    return preview;
  }
  PreviewSource source;
};

TEST_F(ZelmPreview, TheTickButtonShowsOnlyWithASource) {
  addPictures(2);
  {
    auto preview = show(0, false);
    EXPECT_TRUE(preview->navigationItem().rightBarButtonItems.empty());
    navigation().popViewControllerAnimated(false);
    settle();
  }
  auto preview = show(1);
  auto tick = preview->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(tick);
  EXPECT_EQ(tick->customView.get(), preview->selectBtn());
  EXPECT_EQ(preview->selectBtn()->accessibilityLabel, "photo_Selection");
  ASSERT_TRUE(tick->press());
  EXPECT_TRUE(source.thumbs[1]->selected());
  EXPECT_FALSE(source.thumbs[0]->selected());
  EXPECT_EQ(preview->selectBtn()->accessibilityLabel, "photo_Selection_ok");
}

TEST_F(ZelmPreview, ATurnResetsTheZoomOfEveryPageAndAPlainLayoutKeepsIt) {
  addPictures(3);
  auto preview = show(1);
  ASSERT_EQ(preview->photoViews().size(), 3u);
  fileassistant::ELCImagePreView& page = *preview->photoViews()[1];
  ASSERT_TRUE(page.imageView().image);
  page.doubleTapAt(Point{40, 40});
  settle();
  ASSERT_GT(page.zoomScale(), 1.0);
  preview->view()->setNeedsLayout();
  preview->view()->layoutIfNeeded();
  EXPECT_GT(page.zoomScale(), 1.0);
  // The preview on show lets its containers turn; each page is back at 1x.
  const Size screen = Screen::size();
  ASSERT_TRUE(window().deviceDidRotateTo(InterfaceOrientation::LandscapeLeft));
  settle();
  EXPECT_DOUBLE_EQ(page.zoomScale(), 1.0);
  EXPECT_EQ(preview->scroller()->frame(), Rect(0, 0, screen.height, screen.width));
  EXPECT_EQ(preview->scroller()->contentOffset().x, screen.height);  // still the second picture
  ASSERT_TRUE(window().deviceDidRotateTo(InterfaceOrientation::Portrait));
  settle();
  EXPECT_EQ(preview->scroller()->frame(), Rect(0, 0, screen.width, screen.height));
}

TEST_F(ZelmPreview, AMemoryWarningDropsThePicturesOffScreenAndTheViewWhileCovered) {
  addPictures(3);
  auto preview = show<UnloadingPreview>(1);
  ASSERT_EQ(preview->photoViews().size(), 3u);
  for (const auto& page : preview->photoViews()) ASSERT_TRUE(page->imageView().image);
  // On show: only the pictures beside the shown one go; the view stays.
  ViewController::sendMemoryWarning();
  EXPECT_TRUE(preview->isViewLoaded());
  EXPECT_TRUE(preview->photoViews()[1]->imageView().image);
  EXPECT_FALSE(preview->photoViews()[0]->imageView().image);
  EXPECT_FALSE(preview->photoViews()[2]->imageView().image);
  // Covered by another screen, the preview lets its view go too, and builds
  // it again when it shows once more, on the same picture.
  navigation().pushViewController(std::make_shared<ViewController>(), false);
  settle();
  ViewController::sendMemoryWarning();
  EXPECT_FALSE(preview->isViewLoaded());
  navigation().popViewControllerAnimated(false);
  settle();
  ASSERT_TRUE(preview->isViewLoaded());
  EXPECT_EQ(preview->currentIndex(), 1);
  EXPECT_EQ(preview->title(), "2 / 3");
  ASSERT_EQ(preview->photoViews().size(), 3u);
  EXPECT_TRUE(preview->photoViews()[1]->imageView().image);
  EXPECT_EQ(preview->photoViews()[1]->superview(), preview->scroller());
}

// A tick writes the source's answer to the console, a memory warning its
// notice; neither goes to the application's own log only.
TEST_F(ZelmPreview, TheTickAndTheMemoryWarningWriteTheirConsoleLines) {
  addPictures(2);
  auto preview = show(0);
  std::vector<std::string> lines;
  platform::Console::setSink([&lines](const std::string& line) { lines.push_back(line); });
  preview->selectCurrentImage();
  preview->selectCurrentImage();
  ViewController::sendMemoryWarning();
  platform::Console::setSink(nullptr);
  const std::vector<std::string> expected{"isSelect-----------1", "isSelect-----------0",
                                          "[TrevikViewController] didReceiveMemoryWarning! clearing out cached images..."};
  EXPECT_EQ(lines, expected);
}

// A page taken out leaves the pager; the others close up behind it, and the
// title and the tick follow the picture now under the current index.
TEST_F(ZelmPreview, APageTakenOutLeavesThePagerAndTheOthersCloseUp) {
  addPictures(3);
  source.thumbs[2]->setSelected(true);
  auto preview = show(1);
  ASSERT_EQ(preview->photoViews().size(), 3u);
  std::shared_ptr<fileassistant::ELCImagePreView> removed = preview->photoViews()[1];
  std::shared_ptr<fileassistant::ELCImagePreView> last = preview->photoViews()[2];
  // The source lets the picture go first, as a caller of this would.
  source.thumbs.erase(source.thumbs.begin() + 1);
  preview->removeImageAtIndex(1);
  EXPECT_EQ(removed->superview(), nullptr);
  ASSERT_EQ(preview->photoViews().size(), 2u);
  EXPECT_EQ(preview->photoViews()[1], last);
  const double width = preview->scroller()->frame().width();
  EXPECT_EQ(last->frame().minX(), width);
  EXPECT_EQ(preview->scroller()->contentSize().width, width * 2);
  EXPECT_EQ(preview->title(), "2 / 2");
  EXPECT_EQ(preview->selectBtn()->accessibilityLabel, "photo_Selection_ok");
  // Out of range: nothing changes.
  preview->removeImageAtIndex(5);
  preview->removeImageAtIndex(-1);
  EXPECT_EQ(preview->photoViews().size(), 2u);
}

// The page being left returns to its
// smallest zoom when paging ends on another picture.
TEST_F(ZelmPreview, PagingAwayResetsTheZoomOfThePageLeft) {
  addPictures(3);
  auto preview = show(0);
  fileassistant::ELCImagePreView& first = *preview->photoViews()[0];
  first.doubleTapAt(Point{40, 40});
  settle();
  ASSERT_GT(first.zoomScale(), 1.0);
  ScrollView& pager = *preview->scroller();
  pager.setContentOffset(Point{pager.frame().width(), 0}, false);
  preview->scrollViewDidEndDecelerating(pager);
  EXPECT_EQ(preview->currentIndex(), 1);
  EXPECT_EQ(preview->title(), "2 / 3");
  EXPECT_DOUBLE_EQ(first.zoomScale(), 1.0);
}

}  // namespace
