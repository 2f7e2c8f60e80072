// The office pages: the service hall and its service accounts, the service
// introduction and the partner services, feedback, the approval list and
// the me page with settings, cache clearing, the language page and the
// person information page. The application installs them once before the
// portal starts; the router then makes them by name.
#pragma once

namespace office {
void installOfficePages();
}
