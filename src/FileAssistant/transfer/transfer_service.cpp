/*
 * Holds one process-wide factory behind a mutex and builds a screen's transfers from it.
 */
#include "FileAssistant/transfer/transfer_service.h"

#include <mutex>

namespace fileassistant {

namespace {
std::mutex g_mutex;
TransferServiceFactory& factory() {
  static TransferServiceFactory f;
  return f;
}
}  // namespace

void setTransferServiceFactory(TransferServiceFactory f) {
  std::lock_guard<std::mutex> lock(g_mutex);
  factory() = std::move(f);
}

std::unique_ptr<TransferService> makeTransferService(TransferScreen& screen) {
  TransferServiceFactory f;
  {
    // Only the copy is made under the lock, so a factory that calls setTransferServiceFactory
    // itself does not deadlock.
    std::lock_guard<std::mutex> lock(g_mutex);
    f = factory();
  }
  return f ? f(screen) : nullptr;
}

}  // namespace fileassistant
