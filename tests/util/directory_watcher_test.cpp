// The received-files folder watcher: entries added, removed or renamed reach
// the delegate on the run loop of the thread that started the watch, several
// quick ones as one call; a file's content or a sub-folder's entries do not;
// wrong arguments or a second start start nothing; a removed folder is
// reported once and then the watch is quiet.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "util/DirectoryWatcher.h"
#include "platform/run_loop.h"
#include "support/bounded_wait.h"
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

TEST(DirectoryWatcherTest, BadArgumentsStartNothing) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "plain.txt", "x");
  Counter counter;
  struct Case {
    const char* what;
    std::string path;
    DirectoryWatcherDelegate* delegate;
    DirectoryWatcherDelegate* delegateAfter;  // a failed start keeps the one it was given
  } cases[] = {
      {"empty path", "", &counter, nullptr},
      {"no delegate", dir.str(), nullptr, nullptr},
      {"missing folder", (dir / "missing").string(), &counter, &counter},
      {"a file, not a folder", (dir / "plain.txt").string(), &counter, &counter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DirectoryWatcher watcher;
    EXPECT_EQ(watcher.watchFolderWithPathWitchDelegate(c.path, c.delegate), nullptr);
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(watcher.delegate, c.delegateAfter);
    watcher.invalidate();
    EXPECT_FALSE(watcher.isWatching());
  }
  // Nothing of the failed starts is heard later.
  testsupport::writeFile(dir / "later.txt", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(counter.calls, 0);
}

TEST(DirectoryWatcherTest, ASecondStartKeepsTheRunningWatch) {
  testsupport::TempDir first;
  testsupport::TempDir second;
  Counter counter;
  DirectoryWatcher watcher;
  ASSERT_EQ(watcher.watchFolderWithPathWitchDelegate(first.str(), &counter), &watcher);
  EXPECT_EQ(watcher.watchFolderWithPathWitchDelegate(second.str(), &counter), nullptr);
  EXPECT_TRUE(watcher.isWatching());
  // The second folder is not watched: its change is followed by one of the
  // first folder, and that one call is all there is.
  testsupport::writeFile(second / "a.txt", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(counter.calls, 0);
  testsupport::writeFile(first / "a.txt", "x");
  EXPECT_TRUE(pumpUntil([&] { return counter.calls > 0; })) << "waited for the first folder's change";
  watcher.invalidate();
  watcher.invalidate();
  EXPECT_FALSE(watcher.isWatching());
}

TEST(DirectoryWatcherTest, SeveralQuickChangesComeAsOneCall) {
  testsupport::TempDir dir;
  Counter counter;
  DirectoryWatcher watcher;
  ASSERT_EQ(watcher.watchFolderWithPathWitchDelegate(dir.str(), &counter), &watcher);
  // Changes made while the loop is busy elsewhere: the call that waits on
  // it covers them all.
  for (int i = 0; i < 20; ++i) testsupport::writeFile(dir / ("f" + std::to_string(i)), "x");
  fs::remove(dir / "f3");
  fs::rename(dir / "f4", dir / "g4");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(pumpUntil([&] { return counter.calls > 0; })) << "waited for the changes";
  EXPECT_EQ(counter.calls, 1);
  // A change after that call has a call of its own.
  testsupport::writeFile(dir / "late.txt", "x");
  EXPECT_TRUE(pumpUntil([&] { return counter.calls > 1; })) << "waited for the later change";
}

TEST(DirectoryWatcherTest, AWatchedFolderThatIsRemovedIsReportedAndThenQuiet) {
  testsupport::TempDir dir;
  const fs::path folder = dir / "receiveFile";
  fs::create_directory(folder);
  testsupport::writeFile(folder / "a.txt", "x");
  Counter counter;
  DirectoryWatcher watcher;
  ASSERT_EQ(watcher.watchFolderWithPathWitchDelegate(folder.string(), &counter), &watcher);
  fs::remove_all(folder);
  ASSERT_TRUE(pumpUntil([&] { return counter.calls > 0; })) << "waited for the removal";
  // A folder made again under the same name is another folder: the watch
  // does not follow it. A watcher of the parent shows when its change has
  // been reported.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  platform::RunLoop::main().runUntilIdle();
  const int afterRemoval = counter.calls;
  Counter witness;
  DirectoryWatcher parent;
  ASSERT_EQ(parent.watchFolderWithPathWitchDelegate(dir.str(), &witness), &parent);
  fs::create_directory(folder);
  testsupport::writeFile(folder / "b.txt", "x");
  testsupport::writeFile(dir / "marker.txt", "x");
  ASSERT_TRUE(pumpUntil([&] { return witness.calls > 0; })) << "the parent's watcher did not see the change";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(counter.calls, afterRemoval);
  // The watch still holds its descriptors until it is ended.
  EXPECT_TRUE(watcher.isWatching());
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
    std::atomic<std::thread::id> seenOn{};
    void directoryDidChange(DirectoryWatcher&) override {
      seenOn = std::this_thread::get_id();
      ++calls;
    }
  } delegate;
  std::promise<std::thread::id> started;
  std::future<std::thread::id> startedOn = started.get_future();
  std::atomic<bool> quit{false};
  std::atomic<bool> mainRan{false};
  testsupport::TestThread worker("runs the watcher's loop", [&] {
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
  worker.unblockWith([&] { quit = true; });
  ASSERT_EQ(startedOn.wait_for(testsupport::kWaitLimit), std::future_status::ready) << "the worker did not start";
  const std::thread::id workerId = startedOn.get();
  ASSERT_NE(workerId, std::thread::id()) << "the watch did not start on the worker";
  platform::RunLoop::main().post([&] { mainRan = true; });
  testsupport::writeFile(dir / "a.txt", "x");
  const bool reported = testsupport::spinUntil([&] { return delegate.calls > 0; });
  quit = true;
  worker.join();
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(reported) << "waited for the worker's loop to report the new file";
  EXPECT_EQ(delegate.seenOn.load(), workerId);
  EXPECT_TRUE(mainRan);
}

}  // namespace
