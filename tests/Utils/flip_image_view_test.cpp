// The picture that turns over when a download arrives, on the manual clock.
#include "Utils/flip_image_view.h"

#include <thread>

#include "control_window.h"
#include "platform/ui/image.h"
#include "platform/ui/web_image_manager.h"

namespace {

using platform::ui::Color;
using platform::ui::Image;

class Flip : public controltest::ControlWindow {};

TEST_F(Flip, ANewDownloadTurnsOverACachedOneIsSimplySet) {
  auto view = std::make_shared<FlipImageView>(platform::ui::Rect(0, 0, 60, 60));
  auto first = Image::filled(Color::white(), {60, 60});
  auto second = Image::filled(Color::black(), {60, 60});
  view->webImageManagerDidFinishWithImageFromCache(first, false);
  EXPECT_EQ(view->image, first);  // no flip asked for
  view->showFlipAnimation = true;
  view->webImageManagerDidFinishWithImageFromCache(second, true);
  EXPECT_EQ(view->image, second);  // from the cache: no flip
  EXPECT_FALSE(view->isFlipping());

  view->webImageManagerDidFinishWithImageFromCache(first, false);
  EXPECT_TRUE(view->isFlipping());
  EXPECT_EQ(view->image, second);  // still the old picture while it turns out
  advance(std::chrono::milliseconds(400));
  EXPECT_EQ(view->image, first);
  EXPECT_TRUE(view->isFlipping());
  advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(view->isFlipping());
  EXPECT_EQ(view->transform, platform::ui::AffineTransform::identity());
  view->webImageManagerDidFinishWithImageFromCache(first, false);  // the same picture: nothing to turn
  EXPECT_FALSE(view->isFlipping());
}

TEST_F(Flip, APictureOfAnAddressTurnsOverWhenFetchedAndIsSetFromTheCache) {
  using platform::ui::WebImageManager;
  WebImageManager::resetShared();
  const std::string red = *Image::filled(Color::rgb255(255, 0, 0), {60, 60})->pngData();
  WebImageManager::setFetcher([red](const std::string&, double, size_t,
                                    std::function<void(std::optional<WebImageManager::FetchAnswer>)> done) {
    done(WebImageManager::FetchAnswer{200, red});
  });
  auto placeholder = Image::filled(Color::white(), {60, 60});
  auto fetched = std::make_shared<FlipImageView>(platform::ui::Rect(0, 0, 60, 60));
  fetched->showFlipAnimation = true;
  fetched->setImageWithURL("http://127.0.0.1:9/flip/red.png", placeholder);
  EXPECT_EQ(fetched->image, placeholder);
  // The picture is decoded off the main thread: up to 10 s of real time on
  // a busy machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fetched->isFlipping() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    advance(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(fetched->isFlipping());
  advance(std::chrono::milliseconds(900));
  ASSERT_TRUE(fetched->image);
  EXPECT_EQ(fetched->image->name, "red.png");
  // Another view asks for the cached address: no turn.
  auto cached = std::make_shared<FlipImageView>(platform::ui::Rect(0, 0, 60, 60));
  cached->showFlipAnimation = true;
  cached->setImageWithURL("http://127.0.0.1:9/flip/red.png", placeholder);
  EXPECT_FALSE(cached->isFlipping());
  EXPECT_EQ(cached->image->name, "red.png");
  WebImageManager::setFetcher(nullptr);
  WebImageManager::resetShared();
}

}  // namespace
