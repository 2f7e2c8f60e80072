// Bounds of the directory steps, with their units in their names.
#pragma once

#include <cstddef>

namespace session {

// A directory step (sync mode, departments, links, employee changes, an
// attribute list) that hears nothing for this long is closed and the chain
// goes on; each page that arrives gives the step this long again.
inline constexpr int kDirectoryStepTimeoutSeconds = 60;
// The largest zipped directory file or database archive taken from the
// file service.
inline constexpr size_t kDirectoryDownloadMaxBytes = 512u * 1024u * 1024u;
// How many times a whole-database download that stalled is tried again.
inline constexpr int kOrgDbDownloadRetries = 3;

}  // namespace session
