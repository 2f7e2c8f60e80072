// The device's address book. The user's permission state, what the user
// answers when asked for access, and whether an address book can be opened
// at all are fed by a test or the console; the contacts live in memory and
// each save is counted, so that a test can see what the application wrote.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class ContactsAuthorization { NotDetermined, Restricted, Denied, Authorized };

struct DeviceContact {
  std::string firstName;
  std::string lastName;
  std::string organization;
  std::string department;
  std::string jobTitle;
  std::string imageJpeg;  // empty: no picture
  std::string imagePng;   // the picture as PNG; empty: none
  std::vector<std::pair<std::string, std::string>> phones;  // label, number
  std::vector<std::pair<std::string, std::string>> emails;  // label, address
  struct PostalAddress {
    std::string label, street, postalCode;
  };
  std::vector<PostalAddress> addresses;

  bool hasPhone(const std::string& number) const;
};

class ContactsStore {
 public:
  static ContactsStore& shared();

  ContactsAuthorization authorizationStatus() const;
  // Whether an address book can be created (false: the device refuses).
  bool canOpen() const;
  // Asks the user for access while the state is not determined; the
  // answer turns the state to authorised or denied. Like the device, the
  // completion runs on a thread of its own, never on the caller's.
  void requestAccess(std::function<void(bool granted)> completion);

  std::vector<DeviceContact> contacts() const;
  // The index of the first contact with that phone value; -1 for none.
  int firstWithPhone(const std::string& number) const;
  // Adds the contact, or replaces the one at `index`, and saves.
  void addContact(DeviceContact contact);
  void replaceContact(size_t index, DeviceContact contact);
  int saveCount() const;

  // What the device is fed.
  void setAuthorization(ContactsAuthorization state);
  void setGrantsOnRequest(bool grants);
  void setCanOpen(bool canOpen);
  void setContacts(std::vector<DeviceContact> contacts);
  int accessRequests() const;
  // Back to a device never asked, with no contacts.
  void reset();

 private:
  mutable std::mutex mutex_;
  ContactsAuthorization state_ = ContactsAuthorization::NotDetermined;
  bool grants_ = true;
  bool can_open_ = true;
  int saves_ = 0;
  int requests_ = 0;
  std::vector<DeviceContact> contacts_;
};

}  // namespace platform
