// The console's "link" command: opens a link through the page router of
// the portal page in front, as a module button or a push link would (a web
// address in the page host, "vivuruza://" and a class name that page).
#pragma once

namespace app {

void installLinkCommand();

}  // namespace app
