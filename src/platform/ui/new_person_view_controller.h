// The system's new-contact screen: it shows the contact the application
// prepared; "完成" stores it in the device's address book, "取消" drops it.
// Either way the delegate hears that the screen is done (with the stored
// contact, or none) and closes it.
#pragma once

#include "platform/contacts_store.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class NewPersonViewController;

class NewPersonViewControllerDelegate {
 public:
  virtual ~NewPersonViewControllerDelegate() = default;
  virtual void newPersonViewControllerDidCompleteWithNewPerson(NewPersonViewController& screen,
                                                               const DeviceContact* person) = 0;
};

class NewPersonViewController : public ViewController {
 public:
  explicit NewPersonViewController(DeviceContact person) : person_(std::move(person)) {}
  NewPersonViewControllerDelegate* newPersonViewDelegate = nullptr;  // not owned
  const DeviceContact& displayedPerson() const { return person_; }

  void viewDidLoad() override;
  void done();
  void cancel();

 private:
  DeviceContact person_;
};

}  // namespace platform::ui
