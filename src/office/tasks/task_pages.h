// The project module's pages in the router: the tab container, the task
// board and the task details.
#pragma once

namespace office {

// Registers the pages now and again whenever the shell registers its own
// (which puts stand-ins under every name it knows).
void installTaskPages();

}  // namespace office
