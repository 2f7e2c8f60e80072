/*
 * Implements the employee record's naming, ordering and size estimate, and the setters of its
 * optional details block. The getters in the header read that block or, while there is none, the
 * shared empty values defined here.
 */
#include "store/records/emp.h"

#include "store/store_env.h"
#include "store/store_log.h"

Emp::Emp() : permission(std::make_shared<PermissionModel>()) { permission->setPermission(0); }

void Emp::setEmp_id(int32_t id) {
  emp_id_ = id;
  // While this flag is set, emp_status and loginType ignore the stored presence, so it must follow
  // the id.
  isRobot = store::session().isRobotUser(id);
  if (isRobot) store::storeLog(std::to_string(id) + " 是机器人");
}

std::string Emp::emp_name() const {
  // An empty English name falls back to the account, not to the Chinese name.
  const std::string& name = store::session().isChinese() ? emp_name_ : empNameEng;
  if (!name.empty()) return name;
  if (!empCode.empty()) return empCode;
  return std::to_string(emp_id_);
}

int Emp::compareByEmpId(const Emp& other) const {
  // Comparing instead of subtracting avoids overflow for ids far apart.
  if (emp_id_ < other.emp_id_) return -1;
  return emp_id_ > other.emp_id_ ? 1 : 0;
}

// A new record gives 38: one byte for the name "0", one for the logo key "0", plus 36.
int Emp::getLength() const {
  size_t total = emp_name().size() + emp_logo().size();
  for (const std::string* text : {&emp_hometel(), &emp_emergencytel(), &deptName(), &emp_mail(), &emp_mobile(),
                                  &emp_tel(), &empCode, &signature(), &titleName(), &empPinyinSimple(),
                                  &empPinyin()}) {
    total += text->size();
  }
  return static_cast<int>(total) + 36;
}

// The getters return references, so the empty value must outlive the call.
const std::string& Emp::noText() {
  static const std::string none;
  return none;
}

const std::shared_ptr<Dept>& Emp::noDept() {
  static const std::shared_ptr<Dept> none;
  return none;
}

const store::ImageRef& Emp::noImage() {
  static const store::ImageRef none;
  return none;
}

void Emp::setText(store::RareText Details::*field, std::string text) {
  // Once the block exists, an empty text is stored, which clears the old one.
  if (!details_ && text.empty()) return;
  details_.made().*field = std::move(text);
}

void Emp::setParentDept(std::shared_ptr<Dept> dept) {
  if (!details_ && !dept) return;
  details_.made().parentDept = std::move(dept);
}

void Emp::setLogoImage(store::ImageRef image) {
  if (!details_ && !image) return;
  details_.made().logoImage = std::move(image);
}
