/*
 * Checks an address, downloads its bytes, writes them to the destination and reports one outcome.
 * A shared set owns each fetch from start until its end or cancellation, so the caller may drop
 * the returned handle. The receiver gets the download's callbacks and leads them all to finish,
 * which takes the fetch out of the set.
 */
#include "office/tasks/file_fetch.h"

#include <set>

#include "NetWorks/transfer/download_manager.h"
#include "Utils/safe_file_name.h"
#include "platform/atomic_file.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "shell/link_policy.h"

namespace office {

namespace {
// The fetches under way hold themselves here until they end.
std::set<std::shared_ptr<FileFetch>>& running() {
  static std::set<std::shared_ptr<FileFetch>> s;
  return s;
}
}  // namespace

struct FileFetch::Receiver : DownloadApiDelegate {
  std::weak_ptr<FileFetch> owner;
  std::filesystem::path destination;
  Done done;
  Progress progress;
  // The completion is moved out and cleared first, so a second finish has nothing left to call.
  // Leaving the set may release the fetch's last owner and this receiver with it; from there on
  // only locals are used.
  void finish(Outcome o) {
    Done d = std::move(done);
    done = nullptr;
    if (auto self = owner.lock()) running().erase(self);
    if (d) d(o);
  }
  void downloadFinishResponseData(DownloadApi*, const std::string& data) override {
    std::error_code ec;
    std::filesystem::create_directories(destination.parent_path(), ec);
    const bool saved = platform::writeFileAtomically(destination, data);
    if (!saved) platform::Console::log("attachment not written: " + destination.string());
    finish(saved ? Outcome::Saved : Outcome::Failed);
  }
  void downloadFailedError(DownloadApi*, const networks::RequestError&) override { finish(Outcome::Failed); }
  void downloadNewProcess(DownloadApi*, float p) override {
    if (progress) progress(p);
  }
};

bool FileFetch::allowed(const std::string& url) { return shell::links::isAllowedWebLink(url); }

std::shared_ptr<FileFetch> FileFetch::start(const std::string& url, const std::filesystem::path& destination,
                                            Done done, Progress progress) {
  if (!allowed(url)) {
    platform::Console::log("attachment address refused by the link policy");
    return nullptr;
  }
  std::shared_ptr<FileFetch> fetch(new FileFetch());
  fetch->receiver_ = std::make_shared<Receiver>();
  // A weak link, because the fetch owns the receiver: a strong one would keep both alive for good.
  fetch->receiver_->owner = fetch;
  fetch->receiver_->destination = destination;
  fetch->receiver_->done = std::move(done);
  fetch->receiver_->progress = std::move(progress);
  fetch->api_ = std::make_shared<DownloadApi>(url);
  fetch->api_->delegate = fetch->receiver_;
  // The fetch enters the set before the download starts. An answer given during the call would
  // otherwise find nothing to remove, and the later insert would stay.
  running().insert(fetch);
  DownloadManager::sharedInstance().executeDownloadApi(fetch->api_);
  return fetch;
}

void FileFetch::cancel() {
  // Cleared before the download is cancelled, so that a failure reported by the cancelling reaches
  // nobody.
  if (receiver_) receiver_->done = nullptr;
  if (api_) DownloadManager::sharedInstance().cancelDownloadApi(*api_);
  for (auto it = running().begin(); it != running().end(); ++it) {
    if (it->get() == this) {
      running().erase(it);
      break;
    }
  }
}

FileFetch::~FileFetch() = default;

std::filesystem::path attachmentPath(const std::string& name) {
  return platform::Paths::documentsFolder() / "zip" / utils::safeFileName(name);
}

}  // namespace office
