/*
 * Runs the install function of each command family in a fixed order, behind a process-wide flag.
 */
#include "session/command_handlers.h"

#include <atomic>

namespace session {

void installCommandHandlers(bool again) {
  static std::atomic<bool> installed{false};
  // The exchange lets only one of several simultaneous first callers through; the others return,
  // possibly before the installation is complete.
  if (installed.exchange(true) && !again) return;
  installReceiveLoopHandlers();
  installDirectoryHandlers();
  installLoginHandlers();
  installMessageHandlers();
  installMassMessageHandlers();
  installLoginChain();
  installOfflineHandlers();
  installPresenceHandlers();
  installReadStateHandlers();
  installBroadcastHandlers();
  installSpecialListHandlers();
  installRoamingHandlers();
  installRobotHandlers();
  installAvatarHandlers();
  installGroupHandlers();
  installProfileHandlers();
}

}  // namespace session
