// The received-files folder watcher: entries added, removed or renamed reach
// the delegate on the run loop of the thread that started the watch; a
// file's content or a sub-folder's entries do not; wrong arguments start
// nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "util/DirectoryWatcher.h"
#include "platform/run_loop.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Counter : DirectoryWatcherDelegate {
  int calls = 0;
  void directoryDidChange(DirectoryWatcher&) override { ++calls; }
};

bool pumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    platform::RunLoop::main().runUntilIdle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(DirectoryWatcherTest, EntriesAddedRemovedOrRenamedAreReported) {
  testsupport::TempDir dir;
  Counter counter;
  DirectoryWatcher watcher;
  ASSERT_EQ(watcher.watchFolderWithPathWitchDelegate(dir.str(), &counter), &watcher);
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"added", [&] { testsupport::writeFile(dir / "a.txt", "x"); }},
      {"renamed", [&] { fs::rename(dir / "a.txt", dir / "b.txt"); }},
      {"removed", [&] { fs::remove(dir / "b.txt"); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = counter.calls;
    step.change();
    EXPECT_TRUE(pumpUntil([&] { return counter.calls > before; }));
  }
  // A second watcher of the folder shows when a change has been reported.
  Counter witness;
  DirectoryWatcher other;
  ASSERT_EQ(other.watchFolderWithPathWitchDelegate(dir.str(), &witness), &other);
  const int after = counter.calls;
  // A change seen before the invalidate, whose call waits on the run loop
  // (the reader has had time to post it), and one after it: neither
  // reaches the delegate.
  testsupport::writeFile(dir / "c.txt", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  watcher.invalidate();
  ASSERT_TRUE(pumpUntil([&] { return witness.calls == 1; })) << "the other watcher did not see the change";
  EXPECT_EQ(counter.calls, after);
  testsupport::writeFile(dir / "d.txt", "x");
  ASSERT_TRUE(pumpUntil([&] { return witness.calls == 2; })) << "the other watcher did not see the second change";
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(counter.calls, after);
}

TEST(DirectoryWatcherTest, BadArgumentsOrASecondStartWatchNothingNew) {
  testsupport::TempDir dir;
  Counter counter;
  DirectoryWatcher watcher;
  EXPECT_EQ(watcher.watchFolderWithPathWitchDelegate("", &counter), nullptr);
  EXPECT_EQ(watcher.watchFolderWithPathWitchDelegate(dir.str(), nullptr), nullptr);
  EXPECT_EQ(watcher.watchFolderWithPathWitchDelegate((dir / "missing").string(), &counter), nullptr);
  EXPECT_FALSE(watcher.isWatching());
  watcher.invalidate();
  ASSERT_EQ(watcher.watchFolderWithPathWitchDelegate(dir.str(), &counter), &watcher);
  EXPECT_EQ(watcher.watchFolderWithPathWitchDelegate(dir.str(), &counter), nullptr);
  EXPECT_TRUE(watcher.isWatching());
  watcher.invalidate();
  watcher.invalidate();
  EXPECT_FALSE(watcher.isWatching());
}

TEST(DirectoryWatcherTest, ContentChangesAndSubFolderEntriesAreNotReported) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "kept.txt", "x");
  fs::create_directory(dir / "sub");
  Counter counter;
  DirectoryWatcher watcher;
  ASSERT_EQ(watcher.watchFolderWithPathWitchDelegate(dir.str(), &counter), &watcher);
  {
    std::ofstream out(dir / "kept.txt", std::ios::app);
    out << "more";
  }
  testsupport::writeFile(dir / "sub" / "inner.txt", "y");
  // A later entry of the folder itself proves the earlier changes had their
  // chance to be reported: the queue delivers in order.
  testsupport::writeFile(dir / "marker.txt", "z");
  ASSERT_TRUE(pumpUntil([&] { return counter.calls > 0; })) << "waited for the marker file's change";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(counter.calls, 1);
}

TEST(DirectoryWatcherTest, ChangesReachTheLoopOfTheThreadThatStartedTheWatch) {
  testsupport::TempDir dir;
  struct OnThread : DirectoryWatcherDelegate {
    std::atomic<int> calls{0};
    std::thread::id seenOn;
    void directoryDidChange(DirectoryWatcher&) override {
      seenOn = std::this_thread::get_id();
      ++calls;
    }
  } delegate;
  std::promise<std::thread::id> started;
  std::atomic<bool> quit{false};
  std::atomic<bool> mainRan{false};
  std::thread worker([&] {
    platform::RunLoop loop;
    loop.runUntilIdle();  // makes this loop the thread's own
    DirectoryWatcher watcher;
    const bool ok = watcher.watchFolderWithPathWitchDelegate(dir.str(), &delegate) == &watcher;
    started.set_value(ok ? std::this_thread::get_id() : std::thread::id());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!quit && std::chrono::steady_clock::now() < deadline) {
      loop.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    watcher.invalidate();
  });
  const std::thread::id workerId = started.get_future().get();
  ASSERT_NE(workerId, std::thread::id()) << "the watch did not start on the worker";
  platform::RunLoop::main().post([&] { mainRan = true; });
  testsupport::writeFile(dir / "a.txt", "x");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (delegate.calls == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  quit = true;
  worker.join();
  platform::RunLoop::main().runUntilIdle();
  ASSERT_GT(delegate.calls.load(), 0) << "waited for the worker's loop to report the new file";
  EXPECT_EQ(delegate.seenOn, workerId);
  EXPECT_TRUE(mainRan);
}

}  // namespace
