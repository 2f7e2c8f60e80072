// The storage warning: after each login the user's received-files folder is
// watched, and at the start and at each change it is measured by class
// (folderSizeAndList: the totals "pic_storage" and "file_storage" the cache
// page shows); whenever they add up to more than the stored cache limit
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
// Measures the folder, stores both totals and posts the warning when their
// sum passes the limit.
void checkReceivedFilesSize();

}  // namespace session
