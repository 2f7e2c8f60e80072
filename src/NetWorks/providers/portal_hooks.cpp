/*
 * Holds the office counts receiver and the account profile receiver in use, each in a static slot
 * that starts with the plain class and is replaced by install().
 */
#include "NetWorks/providers/portal_hooks.h"

namespace networks {
namespace {
std::shared_ptr<OfficeCountsReceiver>& countsSlot() {
  static std::shared_ptr<OfficeCountsReceiver> slot = std::make_shared<OfficeCountsReceiver>();
  return slot;
}
std::shared_ptr<AccountProfileReceiver>& profileSlot() {
  static std::shared_ptr<AccountProfileReceiver> slot = std::make_shared<AccountProfileReceiver>();
  return slot;
}
}  // namespace

OfficeCountsReceiver& OfficeCountsReceiver::current() { return *countsSlot(); }
void OfficeCountsReceiver::install(std::shared_ptr<OfficeCountsReceiver> receiver) {
  // The slot is never left empty, so current() can dereference it. A reference from current() must
  // not be held across an install, which may destroy the old receiver.
  countsSlot() = receiver ? std::move(receiver) : std::make_shared<OfficeCountsReceiver>();
}

AccountProfileReceiver& AccountProfileReceiver::current() { return *profileSlot(); }
void AccountProfileReceiver::install(std::shared_ptr<AccountProfileReceiver> receiver) {
  profileSlot() = receiver ? std::move(receiver) : std::make_shared<AccountProfileReceiver>();
}

}  // namespace networks
