// The image downloader over the portal's HTTP stack against the test
// portal: a picture arrives decoded, with the shared store's cookies for its
// host, and the demo's own pictures and portraits are served.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/image_fetcher.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/web_image_manager.h"
#include "portal-server/portal_server.h"
#include "support/test_support.h"

namespace {

using platform::ui::ImagePtr;
using platform::ui::WebImageManager;

class ImageFetcher : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(home_.path());
    ASSERT_GT(server_.start(), 0);
    networks::installImageFetcher();
    WebImageManager::resetShared();
  }
  void TearDown() override {
    WebImageManager::resetShared();
    networks::uninstallImageFetcher();
    networks::HttpQueue::shared().clearCookies();
    server_.stop();
  }
  ImagePtr fetch(const std::string& url) {
    ImagePtr got;
    bool done = false;
    WebImageManager::shared().downloadWithURL(url, {}, [&](ImagePtr image, platform::ui::WebImageCacheType, const std::string&) {
      got = image;
      done = true;
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < limit) {
      platform::RunLoop::main().runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done) << url;
    return got;
  }

  testsupport::TempDir home_;
  portalserver::PortalServer server_;
};

TEST_F(ImageFetcher, APictureComesWithTheCookiesOfItsHostOnly) {
  server_.setFile("/pics/a.png", *platform::ui::Image::filled(platform::ui::Color::rgb255(9, 99, 199), {4, 4})->pngData());
  networks::HttpQueue::shared().setCookie("127.0.0.1", "/", "JSESSIONID", "s1");
  networks::HttpQueue::shared().setCookie("127.0.0.1", "/other", "elsewhere", "x");
  networks::HttpQueue::shared().setCookie("portal.example", "/", "foreign", "y");
  ImagePtr image = fetch(server_.baseUrl() + "/pics/a.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(0, 0), platform::ui::Color::rgb255(9, 99, 199));
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  const auto& cookies = requests.back().cookies;
  EXPECT_EQ(cookies.count("JSESSIONID"), 1u);
  EXPECT_EQ(cookies.count("elsewhere"), 0u);
  EXPECT_EQ(cookies.count("foreign"), 0u);
}

TEST_F(ImageFetcher, TheDemoPortalServesItsIconsAndPortraits) {
  for (const std::string path : {"/pictures/icon_mail.png", "/pictures/news_n1.png", "/pictures/heads/10001.jpg",
                                 "/tormi3v/m/headPortrait.do?userInfo=lisi"}) {
    EXPECT_TRUE(fetch(server_.baseUrl() + path)) << path;
  }
  // Nothing outside the picture folder.
  EXPECT_FALSE(fetch(server_.baseUrl() + "/pictures/..%2Froutes.json"));
  EXPECT_FALSE(fetch(server_.baseUrl() + "/pictures/missing.png"));
}

}  // namespace
