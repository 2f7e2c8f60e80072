// Joins the side stores and the main database object: the side stores
// reach the conversation tables and the directory through the main
// database object, and the conversation store reaches the public-service
// and app-platform stores through its neighbours.
#pragma once

#include <memory>

class OrvixDAO;

namespace store {

void installSideStores(std::shared_ptr<OrvixDAO> dao);
// Removes what installSideStores installed.
void uninstallSideStores();

}  // namespace store
