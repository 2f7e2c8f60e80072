// Tells a delegate whenever the entries of one folder change (a file added,
// removed or renamed; not a change of a file's content, nor anything inside
// a sub-folder). Linux inotify on the folder, read by a small thread that
// hands each change to the run loop of the thread that started the watch;
// several quick changes arrive as one call.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace platform {
class RunLoop;
}

class DirectoryWatcher;

class DirectoryWatcherDelegate {
 public:
  virtual ~DirectoryWatcherDelegate() = default;
  virtual void directoryDidChange(DirectoryWatcher& watcher) { (void)watcher; }
};

class DirectoryWatcher {
 public:
  DirectoryWatcher();
  ~DirectoryWatcher();  // invalidates
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // Starts watching; changes reach the delegate on the run loop of the
  // calling thread. This watcher on success, nullptr when the path is
  // empty, the delegate is missing, the folder cannot be watched or a watch
  // already runs. The delegate is not owned; it outlives the watch.
  DirectoryWatcher* watchFolderWithPathWitchDelegate(const std::string& path, DirectoryWatcherDelegate* delegate);
  // Stops watching; again, or before any start, it does nothing.
  void invalidate();
  bool isWatching() const { return dir_fd_ >= 0; }

  DirectoryWatcherDelegate* delegate = nullptr;

 private:
  struct Shared;
  bool startMonitoringDirectory(const std::string& path);

  int dir_fd_ = -1;   // the inotify descriptor
  int wake_fd_ = -1;  // an eventfd that ends the reading thread
  std::shared_ptr<Shared> shared_;
  std::thread reader_;
};
