#include "store/records/emp.h"

#include "store/store_env.h"
#include "store/store_log.h"

Emp::Emp() : permission(std::make_shared<PermissionModel>()) { permission->setPermission(0); }

void Emp::setEmp_id(int32_t id) {
  emp_id_ = id;
  isRobot = store::session().isRobotUser(id);
  if (isRobot) store::storeLog(std::to_string(id) + " 是机器人");
}

std::string Emp::emp_name() const {
  const std::string& name = store::session().isChinese() ? emp_name_ : empNameEng;
  if (!name.empty()) return name;
  if (!empCode.empty()) return empCode;
  return std::to_string(emp_id_);
}

int Emp::compareByEmpId(const Emp& other) const {
  if (emp_id_ < other.emp_id_) return -1;
  return emp_id_ > other.emp_id_ ? 1 : 0;
}

int Emp::getLength() const {
  size_t total = emp_name().size() + emp_logo().size();
  for (const std::string* text : {&emp_hometel.str(), &emp_emergencytel.str(), &deptName.str(), &emp_mail.str(),
                                  &emp_mobile.str(), &emp_tel.str(), &empCode, &signature.str(), &titleName.str(),
                                  &empPinyinSimple.str(), &empPinyin.str()}) {
    total += text->size();
  }
  return static_cast<int>(total) + 36;
}
