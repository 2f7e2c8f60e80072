/*
 * Copies id, portrait and sex into an AvatarEmp, from which ImageUtil picks the picture.
 */
#include "org/head_picture.h"

#include "store/records/emp.h"
#include "util/ui/ImageUtil.h"

namespace org {

platform::ui::ImagePtr pickerHeadPicture(const Emp& emp) {
  AvatarEmp a;
  a.emp_id = emp.emp_id();
  a.emp_logo = emp.emp_logo();
  a.emp_sex = emp.emp_sex;
  return ImageUtil::getEmpLogo(a);
}

}  // namespace org
