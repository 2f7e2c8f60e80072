// Rounding, the tilt effect, frame and transition animations, the image
// view's fade, image cuts and turns, pictures of views and views made from
// interface files.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Utils/controls/image_operations.h"
#include "Utils/controls/view_animations.h"
#include "Utils/controls/view_rounding.h"
#include "Utils/controls/view_snapshot.h"
#include "Utils/controls/view_tilt.h"
#include "Utils/controls/xib_views.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"
#include "render/screen_picture.h"

using namespace platform::ui;

namespace {

// Rounding can come from a mask layer or from the layer's corner radius, and isRounded answers yes
// for both. The first half follows the mask from its creation to its removal, the second the
// circular border.
TEST(ViewDecorationsTest, RoundingByMaskAndTheCircularBorder) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 80));
  EXPECT_FALSE(utils::isRounded(*v));
  // The mask takes the view's size at the moment of this call, which is why the later resize
  // leaves it at 100 by 80.
  utils::setIsRounded(*v, true);
  ASSERT_TRUE(utils::layerMask(*v));
  EXPECT_EQ(utils::layerMask(*v)->frame, Rect(0, 0, 100, 80));
  ASSERT_TRUE(utils::layerMask(*v)->contents);
  EXPECT_NE(utils::layerMask(*v)->contents->name.find("img_mask"), std::string::npos);
  v->setFrame(Rect(0, 0, 200, 200));  // the mask does not follow
  EXPECT_EQ(utils::layerMask(*v)->frame, Rect(0, 0, 100, 80));
  utils::setIsRounded(*v, false);
  EXPECT_FALSE(utils::isRounded(*v));
  EXPECT_FALSE(utils::layerMask(*v));

  // For width 3 the radius is 40, half the view's height of 80, and the border is white although
  // red was passed. Width 0 leaves radius and border at 0 and keeps the red, and the view still
  // reports itself as rounded.
  struct Case {
    double width;
    double radius, border;
    Color colour;
  } cases[] = {{0, 0, 0, Color::rgb255(255, 0, 0)}, {3, 40, 3.52, Color::white()}};
  for (const Case& c : cases) {
    auto round = std::make_shared<View>(Rect(0, 0, 100, 80));
    utils::setRoundBorderWidthBorderColor(*round, c.width, Color::rgb255(255, 0, 0));
    EXPECT_TRUE(utils::isRounded(*round)) << c.width;
    EXPECT_DOUBLE_EQ(round->cornerRadius, c.radius) << c.width;
    EXPECT_DOUBLE_EQ(round->borderWidth, c.border) << c.width;
    EXPECT_EQ(round->borderColor, c.colour) << c.width;
  }
}

// The order of calls matters: a group has to be attached with setEffectGroup before amounts are
// given, because the amounts are stored as effects inside that group.
TEST(ViewDecorationsTest, TheTiltEffectFillsTheAttachedGroup) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  utils::addXAxisWithValueYAxisWithValue(*v, 10, 20);  // no group yet: nothing
  EXPECT_TRUE(utils::motionEffects(*v).empty());
  auto group = std::make_shared<utils::MotionEffectGroup>();
  utils::setEffectGroup(*v, group);
  utils::addXAxisWithValueYAxisWithValue(*v, -1, 20);  // a negative amount: nothing
  EXPECT_TRUE(utils::motionEffects(*v).empty());
  utils::addXAxisWithValueYAxisWithValue(*v, 10, 20);
  utils::addXAxisWithValueYAxisWithValue(*v, 10, 20);  // again: the group is added once
  ASSERT_EQ(utils::motionEffects(*v).size(), 1u);
  EXPECT_EQ(utils::effectGroup(*v), group);
  // Two effects after two equal calls, one for each axis: a repeated call does not pile up further
  // pairs.
  ASSERT_EQ(group->motionEffects.size(), 2u);
  EXPECT_EQ(group->motionEffects[0].keyPath, "center.x");
  EXPECT_EQ(group->motionEffects[0].axis, utils::MotionEffect::Axis::Horizontal);
  // An amount becomes a range around zero, so 10 runs from -10 to 10 and the 20 of the vertical
  // axis from -20 to 20.
  EXPECT_EQ(group->motionEffects[0].minimumRelativeValue, -10);
  EXPECT_EQ(group->motionEffects[0].maximumRelativeValue, 10);
  EXPECT_EQ(group->motionEffects[1].keyPath, "center.y");
  EXPECT_EQ(group->motionEffects[1].minimumRelativeValue, -20);
  utils::removeSelfMotionEffect(*v);
  EXPECT_TRUE(utils::motionEffects(*v).empty());
}

// Covers the animated helpers. In each of them the final state is in place as soon as the call
// returns, while the animation is still pending; callers can read the new frame, superview or
// image without waiting.
TEST(ViewDecorationsTest, FrameAnimationsTransitionsAndTheImageFade) {
  platform::ScopedManualClock clock;
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto child = std::make_shared<View>(Rect(0, 0, 10, 10));
  // Animations are counted for the whole process, so the test compares with this starting value
  // and not with zero.
  const int before = pendingAnimationCount();
  utils::setFrameDuration(*child, Rect(5, 5, 20, 20), 0.3);
  EXPECT_EQ(child->frame(), Rect(5, 5, 20, 20));
  EXPECT_EQ(pendingAnimationCount(), before + 1);
  // 400 ms go past the 0.3 s of the animation, so its entry must be gone.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(400));
  EXPECT_EQ(pendingAnimationCount(), before);

  utils::addSubviewWithTransitionDuration(*parent, child, kAnimationOptionTransitionFlipFromLeft, 0.5);
  EXPECT_EQ(child->superview(), parent.get());
  EXPECT_EQ(lastViewTransition().transition, kAnimationOptionTransitionFlipFromLeft);
  EXPECT_EQ(lastViewTransition().container, parent.get());
  // The transition runs on the parent, not on the child. The helper therefore depends on the
  // superview that the child has before it is removed, and the record still names the parent
  // afterwards.
  utils::removeWithTransitionDuration(*child, kAnimationOptionTransitionCurlUp, 0.5);
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(lastViewTransition().transition, kAnimationOptionTransitionCurlUp);
  EXPECT_EQ(lastViewTransition().container, parent.get());
  utils::removeWithTransitionDuration(*child, kAnimationOptionTransitionCurlUp, 0.5);  // no superview: nothing

  auto iv = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
  auto picture = Image::filled(Color::white(), {4, 4});
  utils::imageViewEaseOutAndInAnimationWithEaseInImage(*iv, picture);
  // The new picture is set at once; the cross dissolve of 0.35 s affects how the change is shown,
  // not when the property changes.
  EXPECT_EQ(iv->image, picture);
  EXPECT_EQ(lastViewTransition().transition, kAnimationOptionTransitionCrossDissolve);
  EXPECT_DOUBLE_EQ(lastViewTransition().seconds, 0.35);
  // One second outlasts both the half-second transitions and the fade, so no pending entry is left
  // behind for other tests.
  platform::RunLoop::main().runFor(std::chrono::milliseconds(1000));
  EXPECT_EQ(pendingAnimationCount(), before);
}

// A 3 x 2 bitmap whose pixels are told apart by their red value (10 * index).
ImagePtr numbered() {
  // Pixel i gets red 10 * i with full opacity, so the six pixels carry 0, 10, 20, 30, 40 and 50
  // and their places can be followed after a turn.
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 6; ++i) rgba.insert(rgba.end(), {static_cast<uint8_t>(10 * i), 0, 0, 255});
  return std::make_shared<Image>(3, 2, 2, rgba);
}

// Reads the indices back row by row from the top. Colours are fractions, so index 3 is stored as
// 30/255, and 30/255 * 255 / 10 gives 3 again; rounding absorbs the floating-point error.
std::vector<int> reds(const ImagePtr& image) {
  std::vector<int> out;
  for (int y = 0; y < image->pixelHeight(); ++y)
    for (int x = 0; x < image->pixelWidth(); ++x) out.push_back(static_cast<int>(std::lround(image->pixelAt(x, y).red * 255 / 10)));
  return out;
}

TEST(ViewDecorationsTest, ImagesAreCutStretchedAndTurnedUpright) {
  // Bitmap:  0 1 2
  //          3 4 5
  struct Case {
    // Orientations 2, 3, 6 and 7 exchange width and height. For 2 the rows read 2 5, 1 4, 0 3: the
    // right column has become the top row, a quarter turn anticlockwise. For 3 the left column,
    // read upwards, becomes the top row, a quarter turn clockwise. 1 is a half turn, 4 swaps left
    // and right, 5 swaps top and bottom.
    int orientation;
    int width, height;
    std::vector<int> pixels;
  } cases[] = {
      {0, 3, 2, {0, 1, 2, 3, 4, 5}}, {1, 3, 2, {5, 4, 3, 2, 1, 0}}, {2, 2, 3, {2, 5, 1, 4, 0, 3}},
      {3, 2, 3, {3, 0, 4, 1, 5, 2}}, {4, 3, 2, {2, 1, 0, 5, 4, 3}}, {5, 3, 2, {3, 4, 5, 0, 1, 2}},
      // Left mirrored is the bitmap's transpose, right mirrored its transverse.
      {6, 2, 3, {0, 3, 1, 4, 2, 5}}, {7, 2, 3, {5, 2, 4, 1, 3, 0}},
  };
  for (const Case& c : cases) {
    ImagePtr upright = utils::rotateWithimageOrientation(numbered(), c.orientation);
    ASSERT_TRUE(upright) << c.orientation;
    EXPECT_EQ(upright->pixelWidth(), c.width) << c.orientation;
    EXPECT_EQ(upright->pixelHeight(), c.height) << c.orientation;
    EXPECT_EQ(upright->scale(), 1) << c.orientation;
    EXPECT_EQ(reds(upright), c.pixels) << c.orientation;
  }
  // The accepted values run from 0 to 7, and these two lie just outside on either side.
  for (int bad : {-1, 8}) {
    try {
      utils::rotateWithimageOrientation(numbered(), bad);
      // Reached when nothing was thrown; without it a silently accepted orientation would pass the
      // test.
      ADD_FAILURE() << "no error for orientation " << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid image orientation");
    }
  }

  // The rectangle counts bitmap pixels: columns 1 and 2 of rows 0 and 1 hold 1, 2, 4 and 5.
  ImagePtr part = utils::imageWithImageAndRect(numbered(), Rect(1, 0, 2, 2));
  ASSERT_TRUE(part);
  EXPECT_EQ(reds(part), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(part->scale(), 1);
  // A rectangle wholly outside the bitmap gives no image, so callers must check the result for
  // null.
  EXPECT_FALSE(utils::imageWithImageAndRect(numbered(), Rect(10, 10, 2, 2)));

  // The target size is met exactly, without keeping the proportions: a square of 2 by 2 becomes 8
  // by 4.
  ImagePtr stretched = utils::originImageScaleToSize(Image::filled(Color::white(), {2, 2}), {8, 4});
  ASSERT_TRUE(stretched);
  EXPECT_EQ(stretched->pixelWidth(), 8);
  EXPECT_EQ(stretched->pixelHeight(), 4);
  EXPECT_EQ(stretched->scale(), 1);

  ImagePtr same = numbered();
  // Both calls hand back the very same image object, not a copy, so the pointers are compared.
  EXPECT_EQ(utils::normalizeSize(same), same);
  EXPECT_EQ(utils::setDPI(same, 72), same);
}

TEST(ViewDecorationsTest, APictureOfAViewShowsItsBackgroundsAndPictures) {
  // The view sits at (50, 50) in its parent, yet its picture starts at its own corner: pixel (2,
  // 5) is its blue background.
  auto v = std::make_shared<View>(Rect(50, 50, 20, 10));
  v->backgroundColor = Color::rgb255(0, 0, 255);
  auto red = std::make_shared<View>(Rect(10, 0, 10, 10));
  red->backgroundColor = Color::rgb255(255, 0, 0);
  v->addSubview(red);
  // This view is the topmost and covers the whole area, so if hidden views were drawn both sampled
  // pixels would be green.
  auto hidden = std::make_shared<View>(Rect(0, 0, 20, 10));
  hidden->backgroundColor = Color::rgb255(0, 255, 0);
  hidden->hidden = true;
  v->addSubview(hidden);
  ImagePtr picture = utils::imageFromView(*v);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 20);
  EXPECT_EQ(picture->scale(), 1);
  EXPECT_EQ(picture->pixelAt(2, 5), Color::rgb255(0, 0, 255));
  EXPECT_EQ(picture->pixelAt(15, 5), Color::rgb255(255, 0, 0));
  // A view without area has no picture, and the result is null.
  EXPECT_FALSE(utils::imageFromView(View(Rect(0, 0, 0, 0))));
  // With the screen's renderer installed, its drawing (texts and all) is
  // the view's image.
  auto drawn = std::make_shared<platform::ui::Image>(20, 10, 1, std::vector<uint8_t>(20 * 10 * 4, 200));
  // Remembers which view the renderer was handed, to show that imageFromView passes on the
  // caller's own view.
  const View* asked = nullptr;
  platform::ui::setViewImageRenderer([&](const View& view) {
    asked = &view;
    return drawn;
  });
  EXPECT_EQ(utils::imageFromView(*v), drawn);
  // The renderer is global and its function refers to locals of this test, so it must be removed
  // before they go out of scope.
  platform::ui::setViewImageRenderer({});
  EXPECT_EQ(asked, v.get());
}

TEST(ViewDecorationsTest, ViewsFromInterfaceFilesByName) {
  const void* seenOwner = nullptr;
  auto first = std::make_shared<View>();
  // A registered file is a function that receives the owner and returns the file's top-level
  // views. Loading calls it and returns the first of them; the second view here is present to show
  // that it is ignored.
  utils::XibViewUtils::registerXib("TestCell", [&](const void* owner) {
    seenOwner = owner;
    return std::vector<std::shared_ptr<View>>{first, std::make_shared<View>()};
  });
  utils::XibViewUtils::registerXib("EmptyFile", [](const void*) { return std::vector<std::shared_ptr<View>>{}; });
  int owner = 0;
  EXPECT_EQ(utils::XibViewUtils::loadViewFromXibNamedWithFileOwner("TestCell", &owner), first);
  EXPECT_EQ(seenOwner, &owner);
  // The type argument decides the owner passed in, the address of its type_info, and does not
  // filter the result: a plain View comes back although ImageView was asked for.
  EXPECT_EQ(utils::XibViewUtils::loadViewFromXibNamed<ImageView>("TestCell"), first);
  EXPECT_EQ(seenOwner, &typeid(ImageView));
  // A file without views and an unknown name both end in null, so a caller cannot tell them apart.
  EXPECT_EQ(utils::XibViewUtils::loadViewFromXibNamedWithFileOwner("EmptyFile", nullptr), nullptr);
  EXPECT_EQ(utils::XibViewUtils::loadViewFromXibNamedWithFileOwner("NoSuchFile", nullptr), nullptr);
  // The registry outlasts the test, and the first function refers to its locals, so both names are
  // taken out again.
  utils::XibViewUtils::unregisterXib("TestCell");
  utils::XibViewUtils::unregisterXib("EmptyFile");
}

// Passing the class itself to the base lets loadFromXib know which class to expect; kXibName gives
// the name under which the file is looked up.
class NoticeBanner : public utils::XibView<NoticeBanner> {
 public:
  static constexpr const char* kXibName = "NoticeBanner";
};

TEST(ViewDecorations, AXibViewLoadsTheFirstViewOfTheFileNamedAfterItsClass) {
  EXPECT_EQ(NoticeBanner::loadFromXib(), nullptr);  // no such file
  auto banner = std::make_shared<NoticeBanner>();
  const void* seenOwner = nullptr;
  utils::XibViewUtils::registerXib("NoticeBanner", [&](const void* owner) {
    seenOwner = owner;
    return std::vector<std::shared_ptr<View>>{banner, std::make_shared<NoticeBanner>()};
  });
  // The pointers are compared because the file holds two banners, and the first must be the one
  // returned.
  EXPECT_EQ(NoticeBanner::loadFromXib(), banner);
  EXPECT_EQ(seenOwner, &typeid(NoticeBanner));
  // A file that starts with a view of another class gives nothing.
  utils::XibViewUtils::registerXib("NoticeBanner", [](const void*) {
    // Registering the name again replaces the earlier function. Here the base checks the class of
    // the first view, unlike loadViewFromXibNamed, and a plain View yields null.
    return std::vector<std::shared_ptr<View>>{std::make_shared<View>()};
  });
  EXPECT_EQ(NoticeBanner::loadFromXib(), nullptr);
  utils::XibViewUtils::unregisterXib("NoticeBanner");
}

}  // namespace

namespace {

// The rounding mask as drawn: the corners of a rounded view are cut away
// and its middle and edges' centres stay; taking the mask off squares it.
TEST(ViewDecorationsPicture, ARoundedViewShowsWithItsCornersCut) {
  // The application object is shared by the whole process; resetting it before and after keeps
  // windows of other tests out of this one and this window out of theirs.
  platform::ui::Application::shared().reset();
  auto window = std::make_shared<Window>();
  auto page = std::make_shared<ViewController>();
  page->view()->backgroundColor = Color::white();
  window->setRootViewController(page);
  window->makeKeyAndVisible();
  // The view covers 20 to 80 across and 100 to 160 down. On the white page green is 1 and in the
  // red view it is 0, so the green value alone tells which of the two is seen.
  auto red = std::make_shared<View>(Rect(20, 100, 60, 60));
  red->backgroundColor = Color::rgb255(255, 0, 0);
  page->view()->addSubview(red);
  utils::setIsRounded(*red, true);
  ASSERT_FALSE(utils::layerMask(*red)->contents->isPlaceholder);  // the shipped picture
  // Draws the window afresh for each sample, so a mask put on or taken off between samples takes
  // effect. At scale 2 the point (21, 101) is pixel (42, 202).
  auto at = [&](double x, double y) {
    render::PictureOptions o;
    o.scale = 2;
    o.statusBar = false;
    return render::drawWindow(*window, o)->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
  };
  // This point lies one unit inside the top left corner, and the next one equally far inside the
  // bottom right, where a square view would still be red.
  EXPECT_NEAR(at(21, 101).green, 1, 0.05);  // the corner shows the page
  EXPECT_NEAR(at(79, 159).green, 1, 0.05);
  EXPECT_NEAR(at(50, 130).green, 0, 0.05);  // the middle is the view's
  EXPECT_NEAR(at(50, 101).green, 0, 0.05);  // so is the middle of an edge
  utils::setIsRounded(*red, false);
  EXPECT_NEAR(at(21, 101).green, 0, 0.05);
  platform::ui::Application::shared().reset();
}

}  // namespace
