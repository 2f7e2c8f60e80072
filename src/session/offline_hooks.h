// Where the login chain hands over to the offline-message phase. The
// offline-message store installs its own subclass; until then the defaults
// below end the phase at once: offline finished, state 4, and the
// check-time probe thread started.
#pragma once

#include <memory>

class conn;

namespace session {

class OfflineHooks {
 public:
  virtual ~OfflineHooks() = default;
  // The offline count was not 0 (message thread, through the main thread):
  // wait up to `seconds` for the messages.
  virtual void processRcvOfflineMsgTimeout(conn& c, int seconds);
  // The offline phase ends (count 0, count time-out, or every message in).
  // Default: offline finished, state 4, the check-time probe, and the own
  // messages still sending go out again.
  virtual void sendRcvOfflineMsgFinishNotify(conn& c);
  // The count request had no answer in time (main thread).
  virtual void offlineCountTimeout(conn& c) { sendRcvOfflineMsgFinishNotify(c); }
};

// The offline messages are all in: the in-memory directory may load now.
void loadDirectoryIntoMemory();

std::shared_ptr<OfflineHooks> offlineHooks();
// nullptr restores the defaults.
void setOfflineHooks(std::shared_ptr<OfflineHooks> hooks);

}  // namespace session
