// The text of the local notification that a stored message raises while
// the application is in the background, and the tests that decide whether
// one is raised at all.
#pragma once

#include <cstdint>
#include <string>

#include "store/records/msg_notice.h"

namespace session {

// Why no local notification is raised (None: raise one, if the mute rule
// lets it), in the order the tests run.
enum class LocalAlertBlock { None, AlertsOff, AppActive, Offline, MassReply, DesktopSync, OwnMessage };
LocalAlertBlock localAlertBlock(const MsgNotice& notice, int32_t ownUserId, bool alertsAllowed, bool appActive);

struct LocalAlert {
  bool raise = false;
  std::string body;  // sender name, then the alert text
};
// The notification of a message that passed the tests: in a group a text
// (or long message head) that holds "@" and the user's name alerts even
// when the group is muted, with the localised "someone_at_you" text;
// otherwise a muted group raises nothing, and the text is ":" and the
// first 30 characters of a text, or the kind's own line.
LocalAlert localAlertOf(const MsgNotice& notice, const std::string& senderName, const std::string& userName,
                        bool groupMuted);

}  // namespace session
