// The received-files folder watcher: entries added, removed or renamed reach
// the delegate on the main run loop; wrong arguments start nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "FileAssistant/directory_watcher.h"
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

}  // namespace
