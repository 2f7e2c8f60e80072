// The profile screens. For now they carry what the session manager sets
// before the portal shows them: the employee of another employee's card,
// the kind of the user's own profile screen.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/view_controller.h"

class Emp;

// The profile card of another employee.
class UserInfoViewController : public platform::ui::ViewController {
 public:
  void setEmp(std::shared_ptr<Emp> emp) { emp_ = std::move(emp); }
  const std::shared_ptr<Emp>& emp() const { return emp_; }

 private:
  std::shared_ptr<Emp> emp_;
};

// The user's own profile; tag type 1 when the portal opens it.
class CurrentUserInfoViewController : public platform::ui::ViewController {
 public:
  void setTagType(int32_t type) { tag_type_ = type; }
  int32_t tagType() const { return tag_type_; }

 private:
  int32_t tag_type_ = 0;
};
