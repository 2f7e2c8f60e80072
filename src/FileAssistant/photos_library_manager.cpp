/*
 * Scans the saved photos, hands the records to a delegate, and saves files into the album. A
 * request stores its delegate in the shared State and starts a detached thread, which asks the
 * library for the records and sleeps until the library's blocks have stored them on the main loop.
 * The result or the error is then posted to the main loop, where the delegate is called if the
 * manager still exists. Manager, thread and posted work hold the State together, so a scan may end
 * after its manager.
 */
#include "FileAssistant/photos_library_manager.h"

#include <chrono>
#include <semaphore>
#include <thread>

#include "FileAssistant/elc_image_picker_controller.h"
#include "FileAssistant/zelm_asset_table_picker.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/application_notifications.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "util/LogUtil.h"

using namespace platform::ui;

namespace fileassistant {

// The mutex guards the lists, the owner and the delegate, which both the request's thread and the
// main loop reach; the atomics are read without it. The library sits here too, so that it lives as
// long as a running scan.
struct photosLibraryManager::State {
  explicit State(Kind k) : kind(k) {}
  const Kind kind;
  mutable std::mutex mutex;
  std::vector<WoALAssetPtr> items;
  std::vector<WoALAssetPtr> selectedItems;
  std::shared_ptr<std::binary_semaphore> assetSemaphore;
  std::atomic<bool> hasScan{false};
  std::atomic<int> sourceType{1};
  // Main loop only: the manager and its delegate while the manager lives.
  photosLibraryManager* owner = nullptr;
  photosLibraryManagerDelegate* delegate = nullptr;
  AssetsLibrary library;
};

namespace {

// The camera's answers close the camera and deliver nothing: nothing in the
// application takes a picture through this road yet.
class ClosingCameraDelegate : public ImagePickerControllerDelegate {
 public:
  void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMedia&) override {
    picker.dismissViewControllerAnimated(true);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    picker.dismissViewControllerAnimated(true);
  }
};

void launchCameraOnMain() {
  platform::RunLoop::main().post([] {
    // Static because the picker is given a bare pointer to it and is still on screen after this
    // function has returned.
    static ClosingCameraDelegate closing;
    Window* window = Application::shared().keyWindow();
    ViewController* root = window ? window->rootViewController() : nullptr;
    // Without a key window or a root controller there is nothing to present on, and the request
    // ends silently.
    if (!root) return;
    auto picker = std::make_shared<ImagePickerController>();
    picker->sourceType = ImagePickerSourceType::Camera;
    picker->allowsEditing = true;
    picker->pickerDelegate = &closing;
    root->presentViewController(picker, true);
  });
}

constexpr std::chrono::seconds kSaveAnswerLimit{30};

// Waits on the calling thread for an answer the library gives on the main
// loop.
std::string waitForSave(const std::function<void(AssetsLibrary::WriteDone)>& write) {
  // Both objects are shared with the callback, so an answer that comes after the time limit still
  // finds them alive.
  auto done = std::make_shared<std::binary_semaphore>(0);
  auto url = std::make_shared<std::string>();
  write([done, url](const std::string& saved, const MediaError* error) {
    // An error leaves the URL empty, which the caller reads as a failed save.
    if (!error) *url = saved;
    done->release();
  });
  // A main loop that never answers (stopped at exit) must not hold the
  // caller for ever: no answer in time is a failed save.
  if (!done->try_acquire_for(kSaveAnswerLimit)) return "";
  return *url;
}

}  // namespace

photosLibraryManager::photosLibraryManager(Kind kind) : state_(std::make_shared<State>(kind)) {
  state_->owner = this;
  // The observer holds the state weakly, so the notification center does not keep it alive after
  // the manager and its last scan are gone.
  std::weak_ptr<State> weak = state_;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, kApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->hasScan = false;
      });
}

photosLibraryManager::~photosLibraryManager() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // Clearing the owner and the delegate silences work already posted: it finds null and calls
  // nobody. That work calls the owner after letting go of the lock, so the manager must be
  // destroyed on the main loop, where the two cannot overlap.
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->owner = nullptr;
  state_->delegate = nullptr;
  state_->items.clear();
  state_->selectedItems.clear();
}

// The list is copied under the lock, but the records in it are shared: a tick set on one shows in
// the manager's own list as well.
std::vector<WoALAssetPtr> photosLibraryManager::items() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->items;
}

std::vector<WoALAssetPtr> photosLibraryManager::selectedItems() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->selectedItems;
}

bool photosLibraryManager::hasScanPhotoLibrary() const { return state_->hasScan.load(); }

void photosLibraryManager::showThumbnailAboveController(const std::vector<WoALAssetPtr>& records,
                                                       ViewController& screen) {
  if (records.empty()) return;
  auto grid = std::make_shared<ZelmAssetTablePicker>();
  auto container = std::make_shared<ELCImagePickerController>(grid);
  grid->parent = container.get();
  grid->preparePhotos(records);
  // The cast gives null when the screen is not a picker delegate; the grid opens all the same.
  container->delegate = dynamic_cast<ELCImagePickerControllerDelegate*>(&screen);
  screen.presentViewController(container, true);
}

void photosLibraryManager::zelmImagePickerControllerDidFinishPickingMediaWithInfo(
    const std::vector<WoALAssetPtr>& picked) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->selectedItems = picked;
}

// The thread gets the state and not the manager, and obtain is a plain function pointer, so a
// request's steps cannot capture the manager by accident. A second request replaces the delegate,
// and a scan still running then answers the new one.
void photosLibraryManager::startRequest(photosLibraryManagerDelegate* delegate,
                                        void (*obtain)(const std::shared_ptr<State>&)) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->delegate = delegate;
  }
  std::thread([state = state_, obtain] { obtain(state); }).detach();
}

// Runs in two places: the calling thread starts the enumeration and waits, while the blocks fill
// the records on the main loop. Called on the main loop itself, it would wait for blocks that
// could no longer run.
void photosLibraryManager::obtainItemFromPhotoLibraryWithFilter(const std::shared_ptr<State>& state,
                                                                AssetsFilter filter) {
  auto records = std::make_shared<std::vector<WoALAssetPtr>>();
  auto semaphore = std::make_shared<std::binary_semaphore>(0);
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->assetSemaphore = semaphore;
  }
  // The library answers on the main loop; the records are gathered and
  // stored there, and this thread sleeps until then.
  state->library.enumerateGroupsWithTypes(
      kAssetsGroupSavedPhotos,
      [state, records, semaphore, filter](const AssetsGroupPtr& group, bool&) {
        // A group adds its filtered items to the records; the call without a group marks the end
        // and is the one that stores them.
        if (group) {
          group->setAssetsFilter(filter);
          group->enumerateAssets([&](const AssetPtr& item, int, bool&) {
            if (item) records->push_back(std::make_shared<WoALAsset>(item));
          });
          return;
        }
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          // A new scan makes new records, so picks that point at the old ones are dropped together
          // with them.
          state->selectedItems.clear();
          state->items = *records;
          // The numbers follow the library's order from 0; video and mixed scans keep the index 0
          // their records start with.
          if (state->kind == Kind::Pictures) {
            for (size_t i = 0; i < state->items.size(); ++i) state->items[i]->index = static_cast<int>(i);
          }
        }
        // hasScan stays clear: every pick scans again, so that pictures taken
        // meanwhile show and the ticks of the last pick do not come back.
        sendMessageBackToMainThread(state);
        semaphore->release();
      },
      [state, semaphore](const MediaError& error) {
        // The failure block must wake the thread too, or it would sleep for ever. The lists keep
        // what the last completed scan stored.
        semaphore->release();
        failed(state, error);
      });
  semaphore->acquire();
}

// Owner, delegate and items are read when the posted work runs, not when it is posted, so a
// manager destroyed in between is noticed.
void photosLibraryManager::sendMessageBackToMainThread(const std::shared_ptr<State>& state) {
  platform::RunLoop::main().post([state] {
    photosLibraryManager* owner = nullptr;
    photosLibraryManagerDelegate* delegate = nullptr;
    std::vector<WoALAssetPtr> items;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      owner = state->owner;
      delegate = state->delegate;
      items = state->items;
    }
    // Called after the lock is released: a delegate that asks the manager for items() takes the
    // same mutex, which would deadlock if it were still held.
    if (owner && delegate) delegate->photosLibraryManagerPictureInfo(*owner, items);
  });
}

void photosLibraryManager::failed(const std::shared_ptr<State>& state, const MediaError& error) {
  platform::RunLoop::main().post([state, error] {
    photosLibraryManager* owner = nullptr;
    photosLibraryManagerDelegate* delegate = nullptr;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      owner = state->owner;
      delegate = state->delegate;
    }
    // As with a result, the delegate is called outside the lock, since it may turn to the manager
    // at once.
    if (owner && delegate) delegate->photosLibraryManagerError(*owner, error);
  });
}

std::string photosLibraryManager::saveImageFromFile(const std::string& path) {
  if (path.empty()) return "";
  // Capturing by reference is enough, because waitForSave runs this lambda before it returns; only
  // the callback handed on to the library may run later.
  return waitForSave([&](AssetsLibrary::WriteDone done) {
    state_->library.writeImageFileToSavedPhotosAlbum(path, std::move(done));
  });
}

std::string photosLibraryManager::saveVideoFromFile(const std::string& path) {
  // A video the album cannot take is answered at once, without up to thirty seconds of waiting for
  // the library.
  if (path.empty() || !AssetsLibrary::videoAtPathIsCompatibleWithSavedPhotosAlbum(path)) return "";
  return waitForSave([&](AssetsLibrary::WriteDone done) {
    state_->library.writeVideoAtPathToSavedPhotosAlbum(path, std::move(done));
  });
}

// ----- the three requests -----

int PictureManager::sourceType() const { return state_->sourceType.load(); }

void PictureManager::obtainPicturesFrom(int source, photosLibraryManagerDelegate* delegate) {
  // Set before the thread starts, because obtain gets only the state and reads the source from
  // there.
  state_->sourceType = source;
  startRequest(delegate, &PictureManager::obtain);
}

void PictureManager::obtain(const std::shared_ptr<State>& state) {
  const int source = state->sourceType.load();
  switch (source) {
    case 2:
      return;
    case 1:
      if (state->hasScan) {
        sendMessageBackToMainThread(state);
      } else {
        // The library is there on every phone; whether it may be read is
        // the library's own answer (its failure block).
        obtainItemFromPhotoLibraryWithFilter(state, AssetsFilter::AllPhotos);
      }
      return;
    case 0:
      if (ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
        launchCameraOnMain();
      } else {
        // Goes through failed() like the library's own errors, so the delegate hears it on the
        // main loop and not on this thread.
        failed(state, MediaError{kPhotoSourceUnavailableDomain, kPhotoSourceUnavailableCode, ""});
      }
      return;
    default:
      failed(state, MediaError{kPhotoSourceUnknownDomain, kPhotoSourceUnknownCode, ""});
  }
}

void VideoManager::obtainVideoWithdelegate(photosLibraryManagerDelegate* delegate) {
  // The lambda captures nothing, which is what lets it pass as the function pointer startRequest
  // takes.
  startRequest(delegate, [](const std::shared_ptr<State>& state) {
    obtainItemFromPhotoLibraryWithFilter(state, AssetsFilter::AllVideos);
  });
}

void KRVAllPhotoLibraryManager::obtainAllPhotoLibraryWithdelegate(photosLibraryManagerDelegate* delegate) {
  startRequest(delegate, [](const std::shared_ptr<State>& state) {
    obtainItemFromPhotoLibraryWithFilter(state, AssetsFilter::AllAssets);
  });
}

}  // namespace fileassistant
