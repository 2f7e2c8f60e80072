// Makes web addresses real pages: the page router's "HybridRootViewController"
// becomes the page host and "WebViewController" the plain web page screen,
// and every web view loads through the portal's HTTP stack. The application calls it once before the portal starts.
#pragma once

namespace hybrid {
void installHybridPages();
}
