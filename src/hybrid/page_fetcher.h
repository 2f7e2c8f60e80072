// Web pages load through the portal's HTTP stack: the shared queue, its
// cookie store and its certificate checks, one redirect hop at a time so
// that the web view can ask about each.
#pragma once

namespace hybrid {

// Installs the fetcher of every web view (nothing to undo: a test that
// wants another one sets its own).
void installPageFetcher();
void uninstallPageFetcher();

}  // namespace hybrid
