// Puts the portal's HTTP stack (the shared queue, with its cookies and
// trust anchors) under the platform's image downloader.
#pragma once

namespace networks {

void installImageFetcher();
void uninstallImageFetcher();

}  // namespace networks
