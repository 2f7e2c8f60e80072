// The image downloader over the portal's HTTP stack against the test
// portal: a picture arrives decoded, with the shared store's cookies for its
// host, and the demo's own pictures and portraits are served.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// A picture over the bound is refused while it streams: an answer in chunks
// (no length announced) is not read to its end, and one that announces its
// length over the bound is refused at its headers; a picture under the
// bound comes in chunks as whole.
TEST_F(ImageFetcher, APictureOverTheBoundIsRefusedWhileItStreams) {
  constexpr size_t kBound = 256 * 1024;
  platform::ui::WebImageManager::Config config;
  config.maxPictureBytes = kBound;
  config.diskFolder = home_.path() / "bounded";
  WebImageManager downloader(config);
  // Far more than the bound and than what the sockets between can hold.
  std::string huge = *platform::ui::Image::filled(platform::ui::Color::rgb255(1, 2, 3), {8, 8})->pngData();
  huge.resize(48u << 20, '\0');
  server_.setFile("/pics/huge.png", huge);
  server_.setFile("/pics/small.png", *platform::ui::Image::filled(platform::ui::Color::rgb255(9, 9, 9), {40, 40})->pngData());
  portalserver::Behavior chunked;
  chunked.chunked = true;
  server_.setBehavior("/pics/huge.png", chunked);
  server_.setBehavior("/pics/small.png", chunked);
  auto fetchWith = [&](const std::string& url, std::string& error) {
    ImagePtr got;
    bool done = false;
    downloader.downloadWithURL(url, {}, [&](ImagePtr image, platform::ui::WebImageCacheType, const std::string& e) {
      got = image;
      error = e;
      done = true;
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < limit) {
      platform::RunLoop::main().runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done) << url;
    return got;
  };
  std::string error;
  EXPECT_FALSE(fetchWith(server_.baseUrl() + "/pics/huge.png", error));
  EXPECT_NE(error.find("not read to its end"), std::string::npos) << error;
  EXPECT_LT(server_.fileBytesSent("/pics/huge.png"), huge.size() / 3);
  EXPECT_FALSE(downloader.imageFromDiskCache(server_.baseUrl() + "/pics/huge.png"));
  EXPECT_TRUE(fetchWith(server_.baseUrl() + "/pics/small.png", error)) << error;
  EXPECT_GT(server_.fileBytesSent("/pics/small.png"), 0u);

  // Announced over the bound: refused the same way.
  server_.setFile("/pics/announced.png", huge);
  EXPECT_FALSE(fetchWith(server_.baseUrl() + "/pics/announced.png", error));
  EXPECT_NE(error.find("not read to its end"), std::string::npos) << error;
}

// Every picture the demo's service messages and function list name is a
// real picture the demo portal serves.
TEST_F(ImageFetcher, TheDemoServiceMessagesAndFunctionsNamePicturesItServes) {
  std::vector<std::string> named;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (const auto& [key, value] : j.items()) {
        if ((key == "imgPath" || key == "picurl") && value.is_string()) named.push_back(value.get<std::string>());
        walk(value);
      }
    } else if (j.is_array()) {
      for (const auto& v : j) walk(v);
    }
  };
  walk(server_.fixture("content/list.html"));
  walk(server_.fixture("funlist.html"));
  ASSERT_GE(named.size(), 5u);
  const std::string shipped = "http://127.0.0.1:8180";
  for (std::string url : named) {
    ASSERT_EQ(url.rfind(shipped + "/pictures/", 0), 0u) << url;
    url = server_.baseUrl() + url.substr(shipped.size());
    EXPECT_TRUE(fetch(url)) << url;
  }
}

}  // namespace
