#include "session/received_files_watcher.h"

#include <cstdint>
#include <memory>

#include "platform/run_loop.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "util/DirectoryWatcher.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/folder_size_and_list.h"

namespace session {

namespace {

constexpr int64_t kReceivedBytesPerMiB = 1048576;

class ReceivedFilesWatch : public DirectoryWatcherDelegate {
 public:
  void directoryDidChange(DirectoryWatcher&) override { checkReceivedFilesSize(); }
};

// Main run loop only.
struct WatchState {
  ReceivedFilesWatch delegate;
  std::unique_ptr<DirectoryWatcher> watcher;
};

WatchState& watchState() {
  static WatchState* state = new WatchState();  // lives until exit, like the main loop
  return *state;
}

void onMain(void (*fn)()) {
  if (platform::isMainThread()) {
    fn();
  } else {
    platform::RunLoop::main().post(fn);
  }
}

}  // namespace

void checkReceivedFilesSize() {
  // Thumbnails and voice clips are not counted, nor what lies in a
  // sub-folder: the same measure as the cache page's sizes.
  const int64_t total = folderSizeAndList().getALLFileSizeLong(StringUtil::newRcvFilePath());
  // Larger than the limit, not equal, warns.
  if (total > UserDefaults::getMaxBufferSize() * kReceivedBytesPerMiB)
    postNotification("com_tormi_orvix_im_storewarm");
}

void restartReceivedFilesWatcher() {
  // The caller (the login chain on the message thread) waits: the watcher
  // and its first size check are in place before the chain goes on.
  platform::performOnMain([] {
    WatchState& s = watchState();
    if (s.watcher) s.watcher->invalidate();
    s.watcher = std::make_unique<DirectoryWatcher>();
    const std::string folder = StringUtil::newRcvFilePath();
    if (!s.watcher->watchFolderWithPathWitchDelegate(folder, &s.delegate))
      logf("received-files folder %s cannot be watched", folder.c_str());
    s.delegate.directoryDidChange(*s.watcher);
  }, /*wait=*/true);
}

void stopReceivedFilesWatcher() {
  onMain([] {
    WatchState& s = watchState();
    if (s.watcher) s.watcher->invalidate();
    s.watcher.reset();
  });
}

}  // namespace session
