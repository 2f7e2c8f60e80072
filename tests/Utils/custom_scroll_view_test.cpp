// The picture strip of the forms: thumbnails added from files, deleted in
// edit mode with the later ones sliding back, and the full-screen viewer
// opened by a tap and paged by a swipe.
#include "Utils/custom_scroll_view.h"

#include <filesystem>

#include "control_window.h"
#include "platform/atomic_file.h"
#include "platform/ui/image.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Rect;

// Each test gets four pictures on disk and an empty strip already placed in a navigation
// controller's page, so only the adding, deleting and tapping are left to the test body.
class PictureStrip : public controltest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    for (int i = 0; i < 4; ++i) {
      const fs::path p = dir_.path() / ("p" + std::to_string(i) + ".png");
      // The greys run 0.2, 0.4, 0.6, 0.8, so no two files hold the same picture.
      const double shade = 0.2 * (i + 1);
      platform::writeFileAtomically(
          p, platform::ui::Image::filled(platform::ui::Color{shade, shade, shade, 1}, {60, 40})->pngData().value_or(""));
      paths_.push_back(p.string());
    }
    page_ = std::make_shared<platform::ui::ViewController>();
    nav_ = std::make_shared<platform::ui::NavigationController>(page_);
    show(nav_);
    // The form's layout: page view > form > row > strip.
    auto form = std::make_shared<platform::ui::View>(Rect(0, 64, 320, 300));
    auto row = std::make_shared<platform::ui::View>(Rect(0, 0, 320, 110));
    strip_ = std::make_shared<CustomScrollView>(Rect(0, 0, 320, 110));
    // The strip is handed a raw pointer; nav_ keeps the controller alive as a member of the
    // fixture while the test body runs.
    strip_->setNavigator(nav_.get());
    page_->view()->addSubview(form);
    form->addSubview(row);
    row->addSubview(strip_);
  }
  // at() throws on an index past the last thumbnail, so a missing one fails the test instead of
  // reading beyond the vector.
  double xOf(size_t i) { return strip_->thumbnails().at(i)->frame().origin.x; }

  testsupport::TempDir dir_;
  std::vector<std::string> paths_;
  std::shared_ptr<platform::ui::ViewController> page_;
  std::shared_ptr<platform::ui::NavigationController> nav_;
  std::shared_ptr<CustomScrollView> strip_;
};

TEST_F(PictureStrip, DeletingSlidesTheLaterThumbnailsBack) {
  strip_->addImagePath((dir_.path() / "missing.png").string());  // unreadable: skipped
  for (int i = 0; i < 3; ++i) strip_->addImagePath(paths_[i]);
  ASSERT_EQ(strip_->thumbnails().size(), 3u);
  // Thumbnail i starts at 25 + 100 * i, and three of them make the content 25 + 3 * 100 = 325
  // wide. The unreadable file must use up neither a place nor an index.
  EXPECT_EQ(xOf(0), 25);
  EXPECT_EQ(xOf(1), 125);
  EXPECT_EQ(xOf(2), 225);
  EXPECT_EQ(strip_->contentSize().width, 325);

  std::vector<std::string> deleted;
  strip_->setDeleteImagePath([&deleted](const std::string& p) { deleted.push_back(p); });
  strip_->setIsEdit(true);
  auto middle = strip_->thumbnails()[1];
  // The delete button is reached by position, as the overlay's second subview. If that order
  // changes, the cast gives null and the next line stops the test.
  auto* remove = dynamic_cast<platform::ui::Button*>(middle->viewWithTag(CustomScrollView::kOverlayTag)->subviews()[1].get());
  ASSERT_TRUE(remove);
  ASSERT_TRUE(tap(*remove));
  settle();
  EXPECT_EQ(deleted, std::vector<std::string>{paths_[1]});
  ASSERT_EQ(strip_->thumbnails().size(), 2u);
  // The third picture has moved from 225 to 125 and its tag from 2 to 1. Tags have to follow the
  // index after a deletion, and the width drops by one step, 325 - 100 = 225.
  EXPECT_EQ(xOf(1), 125);
  EXPECT_EQ(strip_->thumbnails()[1]->tag, 1);
  EXPECT_EQ(strip_->contentSize().width, 225);
  EXPECT_EQ(strip_->images().size(), 2u);
  // A picture added after a deletion takes the next free place, 25 + 2 * 100 = 225, and the next
  // tag, 2.
  strip_->addImagePath(paths_[3]);
  EXPECT_EQ(xOf(2), 225);
  EXPECT_EQ(strip_->thumbnails()[2]->tag, 2);
  // A thumbnail's own tag is its index, so the overlay's tag must not be one that an index can
  // reach, or the lookup would return the thumbnail itself.
  EXPECT_NE(strip_->thumbnails()[2]->viewWithTag(CustomScrollView::kOverlayTag), strip_->thumbnails()[2].get());

  strip_->setIsEdit(false);  // the sizes and delete buttons go again
  EXPECT_EQ(strip_->thumbnails()[0]->viewWithTag(CustomScrollView::kOverlayTag), nullptr);
  // Anything as small as 500 bytes is shown as a plain 1KB. Above that the size is divided by 1024
  // or 1048576 and keeps one decimal: 3145728 / 1048576 = 3.0.
  EXPECT_EQ(CustomScrollView::getSizeStr(500), "1KB");
  EXPECT_EQ(CustomScrollView::getSizeStr(2048), "2.0KB");
  EXPECT_EQ(CustomScrollView::getSizeStr(3145728), "3.0MB");
}

TEST_F(PictureStrip, TheViewerOpensOnTheTappedPictureAndPagesBySwipes) {
  for (int i = 0; i < 3; ++i) strip_->addImagePathWithBigImageView(paths_[i], true);
  strip_->setIsEdit(true);
  ASSERT_TRUE(tap(*strip_->thumbnails()[2]));
  EXPECT_EQ(strip_->viewer(), nullptr);  // no viewer in edit mode
  strip_->setIsEdit(false);

  ASSERT_TRUE(tap(*strip_->thumbnails()[2]));
  auto viewer = strip_->viewer();
  ASSERT_TRUE(viewer);
  // The offset is the page index times the page width of 320, so the third picture lies at 640.
  EXPECT_EQ(viewer->contentOffset().x, 2 * 320);
  EXPECT_EQ(strip_->_pageControl->currentPage(), 2);
  EXPECT_TRUE(nav_->navigationBar().hidden);
  // Two swipes to the right bring the first picture back.
  for (int i = 0; i < 2; ++i) {
    // Each swipe goes back one page, 640 to 320 to 0. Settling in between lets the second swipe
    // start from a page at rest.
    ASSERT_TRUE(window_->pan({100, 300}, {300, 300}));
    settle();
  }
  EXPECT_EQ(viewer->contentOffset().x, 0);
  EXPECT_EQ(strip_->_pageControl->currentPage(), 0);
  // A tap on the picture closes the viewer: the strip forgets it, it leaves its superview, and the
  // navigation bar hidden on opening comes back.
  ASSERT_TRUE(tap(*viewer->subviews()[0]));
  settle();
  EXPECT_EQ(strip_->viewer(), nullptr);
  EXPECT_EQ(viewer->superview(), nullptr);
  EXPECT_FALSE(nav_->navigationBar().hidden);
}

}  // namespace
