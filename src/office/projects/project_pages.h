// Registers the project and member pages with the page router, under the
// names the project module opens them by.
#pragma once

namespace office {
void registerProjectPages();
}  // namespace office
