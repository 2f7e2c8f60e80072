#include "store/side/side_wiring.h"

#include "store/conv/conv_env.h"
#include "store/conv/conv_wiring.h"
#include "store/conv/orvix_dao.h"
#include "store/side/conv_ops.h"
#include "store/side/side_services.h"

namespace store {

// The joining itself is the conversation store's (conv_wiring.cpp); the
// side stores always reach the main database object of the moment.
void installSideStores(std::shared_ptr<OrvixDAO> dao) {
  if (!dao) return;
  installConversationStore();
}

void uninstallSideStores() {
  setConvNeighbours(nullptr);
  setConvOps(nullptr);
  setSideDirectory(nullptr);
}

}  // namespace store
