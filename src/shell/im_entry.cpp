/*
 * Gives the messaging entry its unconnected behaviour: calls that would act are written to the
 * call log, and questions get fixed answers such as zero unread messages or no screen. Callers
 * reach one process-wide entry through current(), and install() replaces it, so later calls go to
 * whichever entry was installed last. Both take the same mutex around the slot.
 */
#include "shell/im_entry.h"

#include <mutex>

#include "shell/call_log.h"
#include "shell/shell_texts.h"

namespace shell {
namespace {
std::mutex g_im_entry_mutex;
// Created on first use and already filled with a default entry, so current() can dereference it
// without a null check. Call it only with the mutex held.
std::shared_ptr<ImEntry>& imEntrySlot() {
  static std::shared_ptr<ImEntry> entry = std::make_shared<ImEntry>();
  return entry;
}
}  // namespace

void ImEntry::initAppTypeAsAppStoreApp() { CallLog::add("im.initAppTypeAsAppStoreApp"); }
void ImEntry::initAppTypeAsEnterpriseApp() { CallLog::add("im.initAppTypeAsEnterpriseApp"); }
void ImEntry::callWhenAppLaunch() { CallLog::add("im.callWhenAppLaunch"); }
void ImEntry::initServerAndPort(const std::string& host, int port) {
  CallLog::add("im.initServerAndPort " + host + ":" + std::to_string(port));
}
// Only the name reaches the log; the password is left out here and at login, as is the token in
// saveToken.
void ImEntry::initUserAndPasswd(const std::string& name, const std::string& /*password*/) {
  CallLog::add("im.initUserAndPasswd " + name);
}
void ImEntry::initNetWork() { CallLog::add("im.initNetWork"); }
void ImEntry::saveToken(const std::string& /*token*/) { CallLog::add("im.saveToken"); }
void ImEntry::callWhenAppEnterBackground() { CallLog::add("im.callWhenAppEnterBackground"); }
void ImEntry::callWhenAppActive() { CallLog::add("im.callWhenAppActive"); }
void ImEntry::imLoginWithNameAndPasswordCompletionHandler(const std::string& name, const std::string& /*password*/,
                                                          std::function<void(int)> /*completion*/) {
  CallLog::add("im.imLogin " + name);
}
void ImEntry::imLogoutWithNameAndExitType(const std::string& name, int exitType) {
  CallLog::add("im.imLogout " + name + " " + std::to_string(exitType));
}
// Answers with no path, and does so before returning, so the caller's state must be ready when it
// makes the call. An empty completion is skipped, since invoking an empty std::function throws.
void ImEntry::getPortraitPathCompletionHandler(const std::string& account,
                                               std::function<void(const std::optional<std::string>&)> completion) {
  CallLog::add("im.getPortraitPath " + account);
  if (completion) completion(std::nullopt);
}
void ImEntry::setPortraitCompletionHandler(const std::shared_ptr<const platform::ui::Image>& /*image*/,
                                           std::function<void(int, const std::string&)> completion) {
  CallLog::add("im.setPortrait");
  // Not connected: the upload fails at once.
  if (completion) completion(-1, "");
}
int ImEntry::getUnReadMsgCount() { return 0; }
// Logout is always allowed and the message is left unwritten, so the caller's text stays as it
// was.
bool ImEntry::canLogoutWithMessage(std::string* /*message*/) { return true; }
std::string ImEntry::getIMBufferSize(int /*kind*/) { return "0"; }
// Nothing is removed, but the completion still runs, so a waiting caller moves on. Pictures
// without files logs "im.cleanIMBuffer 1 0".
void ImEntry::cleanIMBufferCompletionHandler(bool pictures, bool files, std::function<void()> completion) {
  CallLog::add(std::string("im.cleanIMBuffer ") + (pictures ? "1" : "0") + " " + (files ? "1" : "0"));
  if (completion) completion();
}
void ImEntry::setLanguage(int language) { CallLog::add("im.setLanguage " + std::to_string(language)); }
// Callers must handle a null screen whatever class name they pass.
std::shared_ptr<platform::ui::ViewController> ImEntry::makeImScreen(const std::string& className) {
  CallLog::add("im.makeImScreen " + className);
  return nullptr;
}
std::string ImEntry::getTips() { return shell::localizedText("portal_im_not_connected"); }

ImEntry& ImEntry::current() {
  std::lock_guard<std::mutex> lock(g_im_entry_mutex);
  return *imEntrySlot();
}

// Passing null restores a fresh default entry, which keeps the slot filled. A replaced entry with
// no other owner is destroyed while the lock is held, so its destructor must not call current() or
// install().
void ImEntry::install(std::shared_ptr<ImEntry> entry) {
  std::lock_guard<std::mutex> lock(g_im_entry_mutex);
  imEntrySlot() = entry ? std::move(entry) : std::make_shared<ImEntry>();
}

}  // namespace shell
