// The storage warning: after each login the user's received-files folder is
// watched, and whenever its files add up to more than the stored cache limit
// "com_tormi_orvix_im_storewarm" goes to the portal.
#pragma once

namespace session {

// Replaces the watch of the previous login with one on the current user's
// folder and checks the folder once at once. Runs on the main run loop
// (a caller on another thread waits for it), whose loop then hears the
// folder's changes.
void restartReceivedFilesWatcher();
// Ends the watch (at logout); queued to the main run loop like the start.
void stopReceivedFilesWatcher();
// Adds up the folder and posts the warning when it passes the limit.
void checkReceivedFilesSize();

}  // namespace session
