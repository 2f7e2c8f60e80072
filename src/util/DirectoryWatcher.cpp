#include "util/DirectoryWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include "platform/current_run_loop.h"

// What the reading thread shares with the watcher: whether the watch still
// stands, whether a call already waits on the run loop, and whom to tell.
struct DirectoryWatcher::Shared {
  std::atomic<bool> alive{true};
  std::atomic<bool> pending{false};
  DirectoryWatcher* owner = nullptr;  // touched on the run loop's thread only
};

namespace {

// The entries of the folder: added, removed, renamed in or out, or the
// folder itself moved or removed.
constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                  IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

DirectoryWatcher::DirectoryWatcher() = default;

DirectoryWatcher::~DirectoryWatcher() {
  invalidate();
  delegate = nullptr;
}

DirectoryWatcher* DirectoryWatcher::watchFolderWithPathWitchDelegate(const std::string& path,
                                                                     DirectoryWatcherDelegate* d) {
  if (path.empty() || !d) return nullptr;
  delegate = d;
  return startMonitoringDirectory(path) ? this : nullptr;
}

bool DirectoryWatcher::startMonitoringDirectory(const std::string& path) {
  if (dir_fd_ >= 0) return false;
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return false;
  if (::inotify_add_watch(fd, path.c_str(), kEntryEvents) < 0) {
    ::close(fd);
    return false;
  }
  int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    ::close(fd);
    return false;
  }
  dir_fd_ = fd;
  wake_fd_ = wake;
  shared_ = std::make_shared<Shared>();
  shared_->owner = this;
  std::shared_ptr<Shared> s = shared_;
  platform::RunLoop* loop = &platform::currentRunLoop();
  reader_ = std::thread([s, fd, wake, loop] {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (fds[1].revents & POLLIN)) return;
      if (!(fds[0].revents & POLLIN)) continue;
      // Drain what is pending: one call covers all of it.
      while (::read(fd, buffer, sizeof buffer) > 0) {
      }
      if (!s->alive || s->pending.exchange(true)) continue;
      loop->post([s] {
        s->pending = false;
        if (!s->alive || !s->owner) return;
        DirectoryWatcher* w = s->owner;
        if (w->delegate) w->delegate->directoryDidChange(*w);
      });
    }
  });
  return true;
}

void DirectoryWatcher::invalidate() {
  if (dir_fd_ < 0) return;
  shared_->alive = false;
  shared_->owner = nullptr;
  uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
    // The thread also ends when its descriptors close below.
  }
  if (reader_.joinable()) reader_.join();
  ::close(dir_fd_);
  ::close(wake_fd_);
  dir_fd_ = -1;
  wake_fd_ = -1;
  shared_.reset();
}
