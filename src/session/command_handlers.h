// The install functions of the command families; installCommandHandlers
// runs each once when the connection object is created. A new family adds
// its declaration here and one call in command_handlers.cpp.
#pragma once

namespace session {

// Runs every install function below (once per process; later calls do
// nothing unless `again` is set, which tests use after clearing the table).
void installCommandHandlers(bool again = false);

// Codes the receive loop answers itself: logout answer, heartbeat, the
// check-time answer, the offline count, the receive-flag answer, the
// directory-clean push, schedule pushes and the answers that are only
// logged (receive_loop_handlers.cpp).
void installReceiveLoopHandlers();
// The directory answers: department, link and employee-change pages, the
// sync-mode answer and the rank, profession and area lists
// (directory/org_side_steps.cpp).
void installDirectoryHandlers();
// The login answer (login_conn.cpp).
void installLoginHandlers();
// Chat messages: the send answer and the incoming message (msg_handlers.cpp);
// also installs the connection's answers to the conversation store.
void installMessageHandlers();
// The mass-message send answer (70) (mass_send.cpp).
void installMassMessageHandlers();
// The post-login chain as LoginConn's accepted-login handler (login_chain.cpp).
void installLoginChain();
// The offline phase as the connection's offline hooks (offline/offline_messages.cpp).
void installOfflineHandlers();
// Presence lists and status notices (presence/presence_handlers.cpp).
void installPresenceHandlers();
// Read notices, their answer and the read-state sync (receipts/read_notices.cpp).
void installReadStateHandlers();
void installBroadcastHandlers();
// The special list and its notice (permissions/black_list_conn.cpp).
void installSpecialListHandlers();
// Roaming data, system groups (roaming/system_groups.cpp), robots
// (robots/robot_conn.cpp) and avatar changes (avatars/emp_logo_conn.cpp).
void installRoamingHandlers();
void installRobotHandlers();
void installAvatarHandlers();
// Group answers and pushes (groups/group_answers.cpp) and the profile
// answers and notices (groups/profile_answers.cpp).
void installGroupHandlers();
void installProfileHandlers();

}  // namespace session
