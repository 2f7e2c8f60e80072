// One employee-department membership as the directory, the conversation
// store and the screens use it (an employee in three departments is three
// records that differ in emp_dept), and one employee-department link as
// the organisation sync delivers it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "store/records/atomic_property.h"
#include "store/records/permission_model.h"
#include "store/records/rare_text.h"
#include "store/records/record_types.h"

class Dept;

class Emp {
 public:
  // With a permission of its own, 0 (every right).
  Emp();
  // With the given permission (the directory's bulk load gives its records
  // one shared default).
  explicit Emp(std::shared_ptr<PermissionModel> permission) : permission(std::move(permission)) {}

  int32_t emp_id() const { return emp_id_; }
  // Stores the id and asks the robot store whether it is a robot.
  void setEmp_id(int32_t id);
  // Stores the id only (the bulk loader marks robots itself).
  void setEmpId(int32_t id) { emp_id_ = id; }

  // Display name: the name in the IM language (Chinese name, or English
  // name), else the account, else the id.
  std::string emp_name() const;
  std::string getEmpName() const { return emp_name(); }
  void setEmp_name(const std::string& name) { emp_name_ = name; }
  // The stored (Chinese) name, whatever the IM language.
  const std::string& storedName() const { return emp_name_; }

  // A robot always reads as online (0) on a PC (3).
  int32_t emp_status() const { return isRobot ? 0 : emp_status_.get(); }
  void setEmp_status(int32_t status) { emp_status_ = status; }
  int32_t loginType() const { return isRobot ? 3 : login_type_.get(); }
  void setLoginType(int32_t type) { login_type_ = type; }

  // Avatars are addressed by employee id: the key always reads "0".
  std::string emp_logo() const { return "0"; }
  void setEmp_logo(const std::string& logo) { emp_logo_ = logo; }

  // Negative, zero or positive as this id is smaller, equal or larger.
  int compareByEmpId(const Emp& other) const;
  // Size estimate in bytes.
  int getLength() const;
  // Nothing: the department debug print calls it for every employee.
  std::string toString() const { return {}; }

  // The profile's texts that the directory's bulk load leaves empty, and
  // the picture and the department that only shown records get. They live
  // in one block made when the first of them is set, so that each of the
  // directory's hundred thousand records carries one null pointer instead.
  // Setting an empty text on a record without the block makes none.
  const std::string& emp_mail() const { return details_ ? details_->emp_mail.str() : noText(); }
  void setEmp_mail(std::string text) { setText(&Details::emp_mail, std::move(text)); }
  const std::string& emp_tel() const { return details_ ? details_->emp_tel.str() : noText(); }
  void setEmp_tel(std::string text) { setText(&Details::emp_tel, std::move(text)); }
  const std::string& emp_hometel() const { return details_ ? details_->emp_hometel.str() : noText(); }
  void setEmp_hometel(std::string text) { setText(&Details::emp_hometel, std::move(text)); }
  const std::string& emp_emergencytel() const { return details_ ? details_->emp_emergencytel.str() : noText(); }
  void setEmp_emergencytel(std::string text) { setText(&Details::emp_emergencytel, std::move(text)); }
  const std::string& deptName() const { return details_ ? details_->deptName.str() : noText(); }
  void setDeptName(std::string text) { setText(&Details::deptName, std::move(text)); }
  const std::string& titleName() const { return details_ ? details_->titleName.str() : noText(); }
  void setTitleName(std::string text) { setText(&Details::titleName, std::move(text)); }
  const std::string& emp_mobile() const { return details_ ? details_->emp_mobile.str() : noText(); }
  void setEmp_mobile(std::string text) { setText(&Details::emp_mobile, std::move(text)); }
  const std::string& signature() const { return details_ ? details_->signature.str() : noText(); }
  void setSignature(std::string text) { setText(&Details::signature, std::move(text)); }
  const std::string& parent_dept_list() const { return details_ ? details_->parent_dept_list.str() : noText(); }
  void setParent_dept_list(std::string text) { setText(&Details::parent_dept_list, std::move(text)); }
  const std::string& empPinyinSimple() const { return details_ ? details_->empPinyinSimple.str() : noText(); }
  void setEmpPinyinSimple(std::string text) { setText(&Details::empPinyinSimple, std::move(text)); }
  const std::string& empPinyin() const { return details_ ? details_->empPinyin.str() : noText(); }
  void setEmpPinyin(std::string text) { setText(&Details::empPinyin, std::move(text)); }
  const std::string& birthdayStr() const { return details_ ? details_->birthdayStr.str() : noText(); }
  void setBirthdayStr(std::string text) { setText(&Details::birthdayStr, std::move(text)); }
  const std::string& empFax() const { return details_ ? details_->empFax.str() : noText(); }
  void setEmpFax(std::string text) { setText(&Details::empFax, std::move(text)); }
  const std::string& empAddress() const { return details_ ? details_->empAddress.str() : noText(); }
  void setEmpAddress(std::string text) { setText(&Details::empAddress, std::move(text)); }
  const std::string& empPostCode() const { return details_ ? details_->empPostCode.str() : noText(); }
  void setEmpPostCode(std::string text) { setText(&Details::empPostCode, std::move(text)); }
  const std::shared_ptr<Dept>& parentDept() const { return details_ ? details_->parentDept : noDept(); }
  void setParentDept(std::shared_ptr<Dept> dept);
  const store::ImageRef& logoImage() const { return details_ ? details_->logoImage : noImage(); }
  void setLogoImage(store::ImageRef image);

  // Texts first, then the references, the numbers and the flags: the
  // directory holds one record per membership, so the padding counts.
  std::string empCode;
  std::string empNameEng;
  // Replaced when it changes, never changed in place: records may share one.
  std::shared_ptr<PermissionModel> permission;
  int32_t emp_sex = 0;
  int32_t emp_dept = 0;
  // The level a list last showed the record at: the directory lists and
  // searches set it on their own queues while the screens read it.
  store::AtomicProperty<int32_t> emp_level{0};
  int32_t comp_id = 0;
  int32_t msgReadTime = 0;
  int32_t unread = 0;
  int32_t birthday = 0;
  bool isSelected = false;
  bool info_flag = false;
  bool display = false;
  bool isDefaultCommonEmp = false;
  bool isSpecial = false;
  bool isNotRcvMsg = false;
  bool isAdmin = false;
  bool isUserLogo = false;
  bool isRobot = false;

 private:
  struct Details {
    store::RareText emp_mail;
    store::RareText emp_tel;
    store::RareText emp_hometel;
    store::RareText emp_emergencytel;
    store::RareText deptName;
    store::RareText titleName;
    store::RareText emp_mobile;
    store::RareText signature;
    store::RareText parent_dept_list;
    store::RareText empPinyinSimple;
    store::RareText empPinyin;
    store::RareText birthdayStr;
    store::RareText empFax;
    store::RareText empAddress;
    store::RareText empPostCode;
    std::shared_ptr<Dept> parentDept;
    store::ImageRef logoImage;
  };
  static const std::string& noText();
  static const std::shared_ptr<Dept>& noDept();
  static const store::ImageRef& noImage();
  void setText(store::RareText Details::*field, std::string text);

  store::CopiedBox<Details> details_;
  int32_t emp_id_ = 0;
  // The presence: the message thread and the directory queue write it
  // while the screens read it on the main thread.
  store::AtomicProperty<int32_t> emp_status_{0};
  store::AtomicProperty<int32_t> login_type_{0};
  std::string emp_name_;
  store::RareText emp_logo_;
};

struct EmpDeptDL {
  int32_t empId = 0;
  int32_t deptId = 0;
  std::string empCode;
  std::string empName;
  std::string empLogo;
  int32_t empSex = 0;
  int32_t rankId = 0;
  int32_t profId = 0;
  int32_t areaId = 0;
  int32_t empSort = 0;
  std::string empNameEng;
  int32_t updateType = 0;  // 3 delete, else add or change
};
