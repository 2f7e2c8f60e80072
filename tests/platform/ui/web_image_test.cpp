#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/web_image_cache.h"
#include "platform/ui/web_image_manager.h"
#include "platform/ui/web_image_view.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

std::string pngOf(Color color, int side = 8) { return *Image::filled(color, Size{double(side), double(side)})->pngData(); }

// A fetcher that holds every request until the test answers it, and counts
// how many fetches of each address ran at the same time.
class HeldFetcher {
 public:
  using Done = std::function<void(std::optional<WebImageManager::FetchAnswer>)>;
  // The returned function captures this object, which must therefore outlive the manager using it.
  // It ignores the two limits it is given, so an oversized body gets through and has to be refused
  // on the manager's side.
  WebImageManager::Fetcher fetcher() {
    return [this](const std::string& url, double, size_t, Done done) {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(url);
      // A count above one means that a second fetch of the address began before the first was
      // answered.
      if (++running_[url] > 1) ++overlapping_;
      ++runningAll_;
      maxAll_ = std::max(maxAll_, runningAll_);
      held_.push_back({url, std::move(done)});
    };
  }
  // Answers the oldest held request of the address (from another thread, as
  // the network does).
  bool answer(const std::string& url, long status, std::string body) {
    // The callback is moved out under the lock but called after its release. Were it to start
    // another fetch on the same thread, the fetcher would lock this mutex again and hang.
    Done done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first != url) continue;
        done = std::move(it->second);
        held_.erase(it);
        // The counts go down before the callback runs, so a fetch started by the answer is not
        // taken for an overlapping one.
        --running_[url];
        --runningAll_;
        break;
      }
    }
    // False means that nothing was held for the address, so callers may try addresses that have
    // not been requested yet.
    if (!done) return false;
    // Joining means the callback has returned before answer does, but work it queued for the main
    // loop still needs pumping.
    std::thread([done, status, body] { done(WebImageManager::FetchAnswer{status, body}); }).join();
    return true;
  }
  size_t calls(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::count(calls_.begin(), calls_.end(), url);
  }
  size_t held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
  }
  int maxAtOnce() {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxAll_;
  }
  int overlapping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return overlapping_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
  // Kept in order of arrival, which makes the first match the oldest request.
  std::vector<std::pair<std::string, Done>> held_;
  std::map<std::string, int> running_;
  int runningAll_ = 0, maxAll_ = 0, overlapping_ = 0;
};

// Runs the main loop until the condition holds, or gives up after ten seconds of real time. The
// condition is checked first, so one that is already true returns without pumping. The short sleep
// gives worker threads time to run.
bool pumpUntil(const std::function<bool()>& done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    platform::RunLoop::main().runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What one request came to. The flag tells a failed answer from none at all, since both leave the
// image null; the source means something only once it is set, because None also marks a picture
// from the network.
struct Outcome {
  bool called = false;
  ImagePtr image;
  WebImageCacheType from = WebImageCacheType::None;
  std::string error;
};

class WebImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart, and the removal below clears what an
    // earlier run left under the same name.
    folder_ = fs::temp_directory_path() / ("web-image-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    makeManager();
  }
  void TearDown() override {
    // The manager goes first, then the main loop runs what is still queued, and only then is the
    // folder removed.
    manager_.reset();
    platform::RunLoop::main().runUntilIdle();
    fs::remove_all(folder_);
  }
  void makeManager(size_t memoryBytes = 1 << 20, int workers = 4, size_t maxPicture = 1 << 16) {
    // The old manager is destroyed before the new one is built, so the two never share the disk
    // folder.
    manager_.reset();
    WebImageManager::Config c;
    c.memoryLimitBytes = memoryBytes;
    c.workers = workers;
    c.maxPictureBytes = maxPicture;
    c.diskFolder = folder_ / "cache";
    c.scale = 1;
    manager_ = std::make_unique<WebImageManager>(c);
    manager_->setOwnFetcher(fetcher_.fetcher());
  }
  std::shared_ptr<Outcome> ask(const std::string& url, WebImageOptions options = {}) {
    // The callback shares ownership of the outcome, so a late answer writes to a live object even
    // after the test has dropped its own pointer.
    auto o = std::make_shared<Outcome>();
    manager_->downloadWithURL(url, options, [o](ImagePtr image, WebImageCacheType from, const std::string& error) {
      o->called = true;
      o->image = image;
      o->from = from;
      o->error = error;
    });
    return o;
  }
  // Waits for at least n held requests. A failed assertion here ends only this helper, not the
  // test that called it.
  void waitHeld(size_t n) { ASSERT_TRUE(pumpUntil([&] { return fetcher_.held() >= n; })); }

  fs::path folder_;
  HeldFetcher fetcher_;
  std::unique_ptr<WebImageManager> manager_;
};

const std::string kA = "http://127.0.0.1:1/pictures/a.png";
const std::string kB = "http://127.0.0.1:1/pictures/b.png";

TEST_F(WebImageTest, MissThenMemoryHitThenDiskHitAfterRestart) {
  auto first = ask(kA);
  waitHeld(1);
  EXPECT_FALSE(first->called);
  ASSERT_TRUE(fetcher_.answer(kA, 200, pngOf(Color::rgb255(255, 0, 0))));
  ASSERT_TRUE(pumpUntil([&] { return first->called; }));
  ASSERT_TRUE(first->image);
  EXPECT_EQ(first->from, WebImageCacheType::None);
  EXPECT_EQ(first->image->name, "a.png");
  EXPECT_EQ(first->image->pixelAt(1, 1), Color::rgb255(255, 0, 0));

  auto second = ask(kA);  // on the main thread: at once
  EXPECT_TRUE(second->called);
  EXPECT_EQ(second->from, WebImageCacheType::Memory);

  makeManager();  // a new process: the memory is empty, the disk is not
  auto third = ask(kA);
  ASSERT_TRUE(pumpUntil([&] { return third->called; }));
  EXPECT_EQ(third->from, WebImageCacheType::Disk);
  ASSERT_TRUE(third->image);
  // Still the single fetch from the start: neither the memory hit nor the disk hit went to the
  // network.
  EXPECT_EQ(fetcher_.calls(kA), 1u);

  // The disk entry is a private file inside the cache folder.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(folder_ / "cache")) {
    ++files;
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(WebImageTest, MemoryEvictsTheLeastRecentlyUsed) {
  // Room for two 8x8 pictures, not three.
  size_t cost = WebImageMemoryCache::costOf(*Image::filled(Color::white(), Size{8, 8}));
  makeManager(cost * 2 + cost / 2);
  for (const auto& url : {kA, kB}) manager_->storeImage(url, pngOf(Color::white()));
  // The loop stored kB last, so without this lookup kA would be the one to go. A lookup counts as
  // a use and leaves kB the oldest when the third picture arrives.
  ASSERT_TRUE(manager_->imageFromMemoryCache(kA));  // a is now the more recent
  const std::string c = "http://127.0.0.1:1/pictures/c.png";
  manager_->storeImage(c, pngOf(Color::white()));
  EXPECT_TRUE(manager_->imageFromMemoryCache(kA));
  EXPECT_FALSE(manager_->imageFromMemoryCache(kB));
  EXPECT_TRUE(manager_->imageFromMemoryCache(c));
  EXPECT_LE(manager_->stats().memoryBytes, cost * 2 + cost / 2);
  // What left the memory is still on the disk.
  auto again = ask(kB);
  ASSERT_TRUE(pumpUntil([&] { return again->called; }));
  EXPECT_EQ(again->from, WebImageCacheType::Disk);
}

TEST_F(WebImageTest, OneFetchForManyCallersOfOneAddress) {
  std::vector<std::shared_ptr<Outcome>> outcomes;
  for (int i = 0; i < 6; ++i) outcomes.push_back(ask(kA));
  waitHeld(1);
  // Gives a wrongly started second fetch a chance to show up before the calls are counted.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(fetcher_.calls(kA), 1u);
  ASSERT_TRUE(fetcher_.answer(kA, 200, pngOf(Color::white())));
  ASSERT_TRUE(pumpUntil([&] {
    return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->called; });
  }));
  for (auto& o : outcomes) EXPECT_TRUE(o->image);
  EXPECT_EQ(fetcher_.overlapping(), 0);
}

TEST_F(WebImageTest, FetchesRunAtMostTheWorkersWidth) {
  makeManager(1 << 20, 2);
  std::vector<std::string> urls;
  std::vector<std::shared_ptr<Outcome>> outcomes;
  for (int i = 0; i < 7; ++i) {
    urls.push_back("http://127.0.0.1:1/p/" + std::to_string(i) + ".png");
    outcomes.push_back(ask(urls.back()));
  }
  // Each round waits for a held request and then tries all the addresses; answer returns false for
  // those not held, so each is counted once and the loop ends at seven.
  for (int answered = 0; answered < 7;) {
    waitHeld(1);
    EXPECT_LE(fetcher_.held(), 2u);
    for (const auto& u : urls) {
      if (fetcher_.answer(u, 200, pngOf(Color::white()))) ++answered;
    }
  }
  ASSERT_TRUE(pumpUntil([&] {
    return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o->called && o->image; });
  }));
  // The recorded peak also covers moments between the checks in the loop.
  EXPECT_LE(fetcher_.maxAtOnce(), 2);
}

TEST_F(WebImageTest, RefusedAddressesAndOversizedOrBrokenAnswers) {
  for (const std::string url : {"", "ftp://127.0.0.1/a.png", "file:///etc/passwd", "http://", "http:///a.png",
                                "javascript:alert(1)", "/pictures/a.png", "http://host/a b.png"}) {
    auto o = ask(url);
    ASSERT_TRUE(pumpUntil([&] { return o->called; })) << url;
    EXPECT_FALSE(o->image) << url;
  }
  EXPECT_EQ(fetcher_.held(), 0u);

  makeManager(1 << 20, 4, 2000);
  std::string big = *Image::filled(Color::rgb255(10, 200, 30), Size{300, 300})->jpegData(1.0);
  // Makes sure the picture really exceeds the limit set above, or the first case below would not
  // test the size.
  ASSERT_GT(big.size(), 2000u);
  struct Case {
    long status;
    std::string body;
  };
  // Each case breaks one thing: a valid picture that is too big, a valid picture with an error
  // status, and a good status without a picture. All use the same address, so the wait for a new
  // request also shows that a failure is not remembered.
  for (const Case& k : {Case{200, big}, Case{404, pngOf(Color::white())}, Case{200, "<html>not a picture</html>"}}) {
    auto o = ask(kA);
    waitHeld(1);
    ASSERT_TRUE(fetcher_.answer(kA, k.status, k.body));
    ASSERT_TRUE(pumpUntil([&] { return o->called; }));
    EXPECT_FALSE(o->image) << k.status;
    EXPECT_FALSE(o->error.empty());
    EXPECT_FALSE(manager_->imageFromMemoryCache(kA));
    EXPECT_FALSE(manager_->imageFromDiskCache(kA));
  }
}

TEST_F(WebImageTest, CorruptDiskEntryIsAMissAndIsReplaced) {
  manager_->storeImage(kA, pngOf(Color::white()));
  // The new manager has an empty memory cache, which would otherwise answer and hide the damaged
  // file.
  makeManager();
  // Takes the first entry found, which relies on the store above having left exactly one file.
  fs::path entry = *fs::directory_iterator(folder_ / "cache");
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the request. They begin like a PNG, so a glance at the start is not enough to reject them.
  std::ofstream(entry, std::ios::binary | std::ios::trunc) << "\x89PNG broken";
  auto o = ask(kA);
  waitHeld(1);  // went to the network
  ASSERT_TRUE(fetcher_.answer(kA, 200, pngOf(Color::rgb255(0, 0, 255))));
  ASSERT_TRUE(pumpUntil([&] { return o->called; }));
  ASSERT_TRUE(o->image);
  makeManager();
  auto fromDisk = manager_->imageFromDiskCache(kA);
  ASSERT_TRUE(fromDisk);
  EXPECT_EQ(fromDisk->pixelAt(0, 0), Color::rgb255(0, 0, 255));
}

TEST_F(WebImageTest, RefreshFetchesAgainAndReplacesTheCachedCopy) {
  manager_->storeImage(kA, pngOf(Color::rgb255(255, 0, 0)));
  auto o = ask(kA, WebImageOptions{true});
  // Both caches hold the red picture, yet a request arrives: the option passes them by.
  waitHeld(1);
  ASSERT_TRUE(fetcher_.answer(kA, 200, pngOf(Color::rgb255(0, 255, 0))));
  ASSERT_TRUE(pumpUntil([&] { return o->called; }));
  EXPECT_EQ(o->image->pixelAt(0, 0), Color::rgb255(0, 255, 0));
  EXPECT_EQ(manager_->imageFromMemoryCache(kA)->pixelAt(0, 0), Color::rgb255(0, 255, 0));
  EXPECT_EQ(manager_->imageFromDiskCache(kA)->pixelAt(0, 0), Color::rgb255(0, 255, 0));

  // A refresh that fails keeps what was cached.
  auto failed = ask(kA, WebImageOptions{true});
  waitHeld(1);
  ASSERT_TRUE(fetcher_.answer(kA, 500, ""));
  ASSERT_TRUE(pumpUntil([&] { return failed->called; }));
  EXPECT_FALSE(failed->image);
  EXPECT_EQ(manager_->imageFromDiskCache(kA)->pixelAt(0, 0), Color::rgb255(0, 255, 0));
}

TEST_F(WebImageTest, DiskCacheKeepsToItsBound) {
  WebImageManager::Config c;
  c.diskFolder = folder_ / "bounded";
  c.diskLimitBytes = 4000;
  WebImageManager bounded(c);
  // The same bytes are stored under 40 names. Eviction needs them to exceed 4000 bytes together,
  // which is more than 100 bytes a picture.
  std::string picture = *Image::filled(Color::rgb255(1, 2, 3), Size{40, 40})->jpegData(0.9);
  for (int i = 0; i < 40; ++i) bounded.storeImage("http://h/p" + std::to_string(i) + ".jpg", picture);
  uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(c.diskFolder)) total += e.file_size();
  EXPECT_LE(total, 4000u);
  EXPECT_TRUE(bounded.imageFromDiskCache("http://h/p39.jpg"));  // the newest stays
  EXPECT_FALSE(bounded.imageFromDiskCache("http://h/p0.jpg"));
}

// Views use the shared downloader.
class WebImageViewTest : public WebImageTest {
 protected:
  fs::path home_;
  void SetUp() override {
    // The base set-up comes first because it chooses folder_, from which the temporary home is
    // made.
    WebImageTest::SetUp();
    WebImageManager::resetShared();
    WebImageManager::setFetcher(fetcher_.fetcher());
    home_ = platform::Paths::homeFolder();
    platform::Paths::setHomeFolder(folder_ / "home");
  }
  void TearDown() override {
    platform::Paths::setHomeFolder(home_);
    WebImageManager::resetShared();
    // The installed function refers to this fixture's fetcher, so it must be removed before the
    // fixture is destroyed.
    WebImageManager::setFetcher(nullptr);
    WebImageTest::TearDown();
  }
};

TEST_F(WebImageViewTest, ReusedViewNeverShowsTheEarlierAddressesPicture) {
  auto view = std::make_shared<ImageView>();
  auto placeholder = Image::pictureNamed("default_icon");
  setImageWithURL(*view, kA, placeholder);
  EXPECT_EQ(view->image, placeholder);
  waitHeld(1);
  setImageWithURL(*view, kB, placeholder);  // the cell now shows another row
  EXPECT_EQ(imageURLOf(*view), kB);
  // Both requests are now held, so the test can answer the newer address first and the older one
  // late.
  waitHeld(2);
  ASSERT_TRUE(fetcher_.answer(kB, 200, pngOf(Color::rgb255(0, 0, 255))));
  ASSERT_TRUE(pumpUntil([&] { return view->image != placeholder; }));
  EXPECT_EQ(view->image->name, "b.png");
  ASSERT_TRUE(fetcher_.answer(kA, 200, pngOf(Color::rgb255(255, 0, 0))));  // late
  // The picture in the memory cache shows that the late answer was processed. The extra pump then
  // runs any callback still queued for the view; without it the name check could pass too early.
  ASSERT_TRUE(pumpUntil([&] { return WebImageManager::shared().imageFromMemoryCache(kA) != nullptr; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(view->image->name, "b.png");

  // Asked again for a cached address, the view shows it at once.
  setImageWithURL(*view, kA, placeholder);
  EXPECT_EQ(view->image->name, "a.png");
  // An empty address shows the placeholder and forgets the earlier one.
  setImageWithURL(*view, "", placeholder);
  EXPECT_EQ(view->image, placeholder);
}

TEST_F(WebImageViewTest, ButtonsAndFailuresKeepThePlaceholder) {
  auto button = std::make_shared<Button>();
  auto placeholder = Image::pictureNamed("default_icon");
  bool done = false;
  // A failure still calls back, with a null image, which gives the test something to wait for when
  // the button's picture does not change.
  setImageWithURL(*button, kA, placeholder, kStateNormal, {}, [&](ImagePtr image, WebImageCacheType) {
    done = true;
    EXPECT_FALSE(image);
  });
  waitHeld(1);
  ASSERT_TRUE(fetcher_.answer(kA, 404, ""));
  ASSERT_TRUE(pumpUntil([&] { return done; }));
  EXPECT_EQ(button->imageForState(kStateNormal), placeholder);

  setBackgroundImageWithURL(*button, kB, placeholder);
  waitHeld(1);
  ASSERT_TRUE(fetcher_.answer(kB, 200, pngOf(Color::white())));
  ASSERT_TRUE(pumpUntil([&] { return button->backgroundImageForState(kStateNormal) != placeholder; }));
  EXPECT_EQ(button->backgroundImageForState(kStateNormal)->name, "b.png");
}

TEST_F(WebImageViewTest, SharedDiskCacheLivesInTheCachesFolder) {
  // Both sides follow the temporary home set by the fixture, so the shared cache stays out of the
  // user's real folder.
  EXPECT_EQ(WebImageManager::shared().diskFolder(), platform::Paths::cachesFolder() / "WebImageCache");
}

}  // namespace
