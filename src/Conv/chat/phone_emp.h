// What the phone menu of a chat's title bar reads of the peer: his numbers
// and the permission marks that hide them.
#pragma once

#include "store/records/emp.h"
#include "store/records/permission_model.h"
#include "util/ui/UserTipsUtil.h"

namespace conv {

inline PhoneEmp phoneEmpOfPeer(const Emp& emp) {
  PhoneEmp phone;
  phone.emp_tel = emp.emp_tel();
  phone.emp_mobile = emp.emp_mobile();
  phone.emp_hometel = emp.emp_hometel();
  phone.emp_emergencytel = emp.emp_emergencytel();
  if (emp.permission) {
    phone.isHidden = emp.permission->isHidden();
    phone.isHideAllInfo = emp.permission->isHideAllInfo();
    phone.isHidePartInfo = emp.permission->isHidePartInfo();
  }
  return phone;
}

}  // namespace conv
