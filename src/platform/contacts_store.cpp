/*
 * Keeps an address book in memory behind one mutex, together with the permission state and the
 * counts of requests and saves. A request settles an undetermined permission under the lock, then
 * hands the answer to a serial queue. Contacts are read and written without consulting the
 * permission, so that check is the caller's.
 */
#include "platform/contacts_store.h"

#include <algorithm>

#include "platform/dispatch_queue.h"

namespace platform {

bool DeviceContact::hasPhone(const std::string& number) const {
  // The numbers are compared as exact text: "+49 30" and "+4930" are different phones here.
  return std::any_of(phones.begin(), phones.end(), [&](const auto& p) { return p.second == number; });
}

ContactsStore& ContactsStore::shared() {
  static ContactsStore* store = new ContactsStore();  // lives until exit, like the device
  return *store;
}

ContactsAuthorization ContactsStore::authorizationStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

bool ContactsStore::canOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return can_open_;
}

void ContactsStore::requestAccess(std::function<void(bool granted)> completion) {
  bool granted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests are counted even when the state is already settled and no question is put.
    ++requests_;
    if (state_ == ContactsAuthorization::NotDetermined)
      state_ = grants_ ? ContactsAuthorization::Authorized : ContactsAuthorization::Denied;
    // The answer is fixed here, under the lock, so a later setAuthorization() does not alter it.
    // Restricted counts as not granted, just like Denied.
    granted = state_ == ContactsAuthorization::Authorized;
  }
  static auto* answers = new SerialQueue("contacts.access");  // outlives every request
  answers->async([completion = std::move(completion), granted] {
    if (completion) completion(granted);
  });
}

std::vector<DeviceContact> ContactsStore::contacts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Callers get a copy, so their changes reach the store only through addContact(),
  // replaceContact() or setContacts().
  return contacts_;
}

int ContactsStore::firstWithPhone(const std::string& number) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < contacts_.size(); ++i) {
    if (contacts_[i].hasPhone(number)) return static_cast<int>(i);
  }
  return -1;
}

void ContactsStore::addContact(DeviceContact contact) {
  std::lock_guard<std::mutex> lock(mutex_);
  contacts_.push_back(std::move(contact));
  ++saves_;
}

void ContactsStore::replaceContact(size_t index, DeviceContact contact) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < contacts_.size()) contacts_[index] = std::move(contact);
  ++saves_;
}

int ContactsStore::saveCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return saves_;
}

void ContactsStore::setAuthorization(ContactsAuthorization state) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = state;
}

void ContactsStore::setGrantsOnRequest(bool grants) {
  std::lock_guard<std::mutex> lock(mutex_);
  grants_ = grants;
}

void ContactsStore::setCanOpen(bool canOpen) {
  std::lock_guard<std::mutex> lock(mutex_);
  can_open_ = canOpen;
}

void ContactsStore::setContacts(std::vector<DeviceContact> contacts) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Feeding contacts replaces the whole list and leaves the save count alone, so that saveCount()
  // reflects only addContact() and replaceContact().
  contacts_ = std::move(contacts);
}

int ContactsStore::accessRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void ContactsStore::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = ContactsAuthorization::NotDetermined;
  grants_ = true;
  can_open_ = true;
  saves_ = 0;
  requests_ = 0;
  contacts_.clear();
}

}  // namespace platform
