// Avatar downloads against a file service on loopback: which files appear,
// when nothing is fetched, and that a broken picture never replaces a good
// one.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <thread>

#include "support/bounded_wait.h"
#include "util/StringUtil.h"
#include "util/background_tasks.h"
#include "util/image_codec.h"
#include "util/tunables.h"
#include "util_fixture.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace utiltest {

namespace {
std::string pictureJpeg(int w, int h, unsigned char shade) {
  util::Image image;
  image.width = w;
  image.height = h;
  image.rgb.assign(static_cast<size_t>(w * h * 3), shade);
  return util::encodeJpeg(image, 0.9);
}
}  // namespace

class AvatarTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    server_.Get("/headdown", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits_;
      {
        std::unique_lock<std::mutex> lock(gate_mutex_);
        most_at_once_ = std::max(most_at_once_, ++at_once_);
        gate_changed_.notify_all();
        gate_changed_.wait(lock, [this] { return !held_; });
        --at_once_;
      }
      const std::string type = req.get_param_value("type");
      if (type == "0") ++bigHits_;
      if (broken_) {
        res.set_content("<html>not a picture</html>", "text/html");
      } else if (missing_) {
        res.status = 404;
      } else {
        res.set_content(type == "0" ? big_ : normal_, "image/jpeg");
      }
    });
    // Threads enough to take every request of a burst at once.
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = testsupport::TestThread("serves the avatar requests", [this] { server_.listen_after_bind(); });
    // stop() before the loop runs would be lost: wait until it listens.
    const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_TRUE(server_.is_running()) << "the file service did not start listening";
    services_->logoUrlBase = "http://127.0.0.1:" + std::to_string(port_);
  }
  void TearDown() override {
    release();
    downloaded();
    server_.stop();
    thread_.join();
    UtilTest::TearDown();
  }
  // Waits until the downloads started so far have ended.
  static void downloaded() {
    EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(testsupport::kWaitLimit))
        << "the avatar downloads did not end";
  }
  std::string logo(const std::string& name) { return (userDir() / "logo" / name).string(); }

  void release() {
    {
      std::lock_guard<std::mutex> lock(gate_mutex_);
      held_ = false;
    }
    gate_changed_.notify_all();
  }

  httplib::Server server_;
  std::mutex gate_mutex_;
  std::condition_variable gate_changed_;
  bool held_ = false;  // requests wait while set
  int at_once_ = 0, most_at_once_ = 0;
  testsupport::TestThread thread_;
  int port_ = 0;
  std::atomic<int> hits_{0}, bigHits_{0};
  std::atomic<bool> broken_{false}, missing_{false};
  const std::string normal_ = pictureJpeg(60, 80, 120);
  const std::string big_ = pictureJpeg(300, 400, 200);
};

TEST_F(AvatarTest, AnotherEmployeeGetsNormalAndMicroAndOneNotice) {
  EXPECT_FALSE(StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl("12", "5", true));
  downloaded();
  auto normal = util::loadImageFile(logo("12_0.png"));
  auto micro = util::loadImageFile(logo("12_micro_0.png"));
  ASSERT_TRUE(normal);
  ASSERT_TRUE(micro);
  EXPECT_EQ(normal->width, 60);
  EXPECT_EQ(micro->width, 30);
  EXPECT_EQ(micro->height, 40);
  EXPECT_FALSE(fs::exists(logo("12_big_0.png")));
  EXPECT_EQ(services_->logoUpdateTimes, 0);
  ASSERT_EQ(services_->notices.size(), 1u);
  EXPECT_EQ(services_->notices[0]["cmd"], 16);
  EXPECT_EQ(services_->notices[0]["info"], (nlohmann::json{{"emp_id", "12"}, {"emp_logo", "0"}}));
  // Marked once: not fetched again in this login, even with the file gone.
  fs::remove(logo("12_0.png"));
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl("12", "0", false);
  downloaded();
  EXPECT_EQ(hits_, 1);
}

// A directory's worth of missing avatars asks the service a few at a time:
// the downloads share a small pool, the rest wait their turn and all come.
TEST_F(AvatarTest, ABurstOfAvatarsIsFetchedAFewAtATime) {
  constexpr int kEmployees = 16;
  {
    std::lock_guard<std::mutex> lock(gate_mutex_);
    held_ = true;
  }
  // Twice, as two redraws of a list while the service is slow: each avatar
  // is queued once.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kEmployees; ++i) StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl(std::to_string(500 + i), "0", false);
  }
  {
    std::unique_lock<std::mutex> lock(gate_mutex_);
    EXPECT_TRUE(gate_changed_.wait_for(lock, testsupport::kWaitLimit, [this] { return at_once_ > 0; }));
    // A thread per download would have asked for them all by now.
    gate_changed_.wait_for(lock, std::chrono::milliseconds(300), [this] { return at_once_ > static_cast<int>(util::kAvatarDownloadWorkers); });
    EXPECT_LE(most_at_once_, static_cast<int>(util::kAvatarDownloadWorkers));
  }
  release();
  downloaded();
  EXPECT_EQ(hits_, kEmployees);
  for (int i = 0; i < kEmployees; ++i) EXPECT_TRUE(util::loadImageFile(logo(std::to_string(500 + i) + "_0.png"))) << i;
}

TEST_F(AvatarTest, CurrentUserAlsoGetsTheBigAvatar) {
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl("10025", "0", false);
  downloaded();
  EXPECT_TRUE(util::loadImageFile(logo("10025_0.png")));
  EXPECT_TRUE(util::loadImageFile(logo("10025_micro_0.png")));
  EXPECT_EQ(readFile(logo("10025_big_0.png")), big_);  // kept as received
  EXPECT_EQ(services_->notices.size(), 1u);
  EXPECT_EQ(services_->logoUpdateTimes, 1);
}

TEST_F(AvatarTest, ExistingAvatarIsNotFetched) {
  fs::create_directories(userDir() / "logo");
  writeFile(logo("12_0.png"), normal_);
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl("12", "0", false);
  downloaded();
  EXPECT_EQ(hits_, 0);
  EXPECT_TRUE(services_->failed.empty());
}

TEST_F(AvatarTest, BrokenPictureOrErrorKeepsTheOldFiles) {
  fs::create_directories(userDir() / "logo");
  const std::string old = "old bytes that are not a picture";  // so a fetch starts
  writeFile(logo("12_0.png"), old);
  writeFile(logo("12_micro_0.png"), "old micro");
  broken_ = true;
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl("12", "0", false);
  downloaded();
  EXPECT_EQ(hits_, 1);
  EXPECT_EQ(readFile(logo("12_0.png")), old);
  EXPECT_EQ(readFile(logo("12_micro_0.png")), "old micro");
  EXPECT_TRUE(services_->notices.empty());

  broken_ = false;
  missing_ = true;
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl("13", "0", false);
  StringUtil::downloadBigUserLogoByEmpIdAndEmpLogo("14", "0");
  downloaded();
  EXPECT_FALSE(fs::exists(logo("13_0.png")));
  EXPECT_FALSE(fs::exists(logo("14_big_0.png")));
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(userDir() / "logo")) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
  }
}

TEST_F(AvatarTest, CurrentUserFetchOverwritesAndDerivedSizes) {
  fs::create_directories(userDir() / "logo");
  writeFile(logo("10025_big_0.png"), big_);
  StringUtil::downloadCurUserLogo();
  downloaded();
  EXPECT_EQ(bigHits_, 0);  // the big file exists already
  EXPECT_TRUE(util::loadImageFile(logo("10025_0.png")));
  EXPECT_EQ(services_->notices.size(), 1u);

  auto big = util::decodeImage(big_);
  ASSERT_TRUE(big);
  ASSERT_TRUE(StringUtil::createAndSaveSmallLogoAndEmpIdAndLogo(*big, "20", "0"));
  auto small = util::loadImageFile(logo("20_0.png"));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 90);
  EXPECT_EQ(small->height, 120);
  EXPECT_FALSE(StringUtil::createAndSaveMicroLogoAndEmpIdAndLogo(util::Image{}, "20", "0"));
  EXPECT_FALSE(fs::exists(logo("20_micro_0.png")));
}

// A received picture whose JPEG Huffman table holds more than 256 codes is
// no picture (the decoder would write past its tables).
TEST(AvatarPictures, AJpegWithAnOverfullHuffmanTableIsNoPicture) {
  util::Image red;
  red.width = red.height = 8;
  red.rgb.assign(8 * 8 * 3, 200);
  const std::string jpeg = util::encodeJpeg(red, 0.8);
  ASSERT_TRUE(util::decodeImage(jpeg));
  const std::string table = std::string("\xFF\xC4\x00\x13\x10", 5) + std::string(16, '\x20');
  EXPECT_FALSE(util::decodeImage(jpeg.substr(0, 2) + table + jpeg.substr(2)));
  EXPECT_FALSE(util::isDecodableImage(jpeg.substr(0, 2) + table + jpeg.substr(2)));
}

// A GIF header that declares 65280 x 65535 pixels is no picture: nothing
// is allocated for it.
TEST(AvatarPictures, AHugeDeclaredSizeIsNoPicture) {
  const std::string gif("GIF89a\x00\xFF\xFF\xFF\x80\x00\x00\xFF\x00\x00\x00\x00\x00\x2C\x00\x00\x00\x00"
                        "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 35);
  EXPECT_FALSE(util::decodeImage(gif));
}

}  // namespace utiltest
