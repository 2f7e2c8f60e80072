/*
 * Holds one process-wide forward opener behind a mutex and calls it on request.
 */
#include "FileAssistant/forward_opener.h"

#include <mutex>

namespace fileassistant {

namespace {
std::mutex& openerLock() {
  static std::mutex m;
  return m;
}
ForwardOpener& slot() {
  static ForwardOpener opener;
  return opener;
}
}  // namespace

void setForwardOpener(ForwardOpener opener) {
  std::lock_guard<std::mutex> guard(openerLock());
  slot() = std::move(opener);
}

bool hasForwardOpener() {
  std::lock_guard<std::mutex> guard(openerLock());
  return static_cast<bool>(slot());
}

bool openForwardPicker(platform::ui::ViewController& from, const std::vector<std::shared_ptr<ConvRecord>>& records) {
  // The opener is copied under the lock and called after its release; an opener that itself
  // installs or queries one would otherwise deadlock on the plain mutex.
  ForwardOpener opener;
  {
    std::lock_guard<std::mutex> guard(openerLock());
    opener = slot();
  }
  if (!opener) return false;
  opener(from, records);
  return true;
}

}  // namespace fileassistant
