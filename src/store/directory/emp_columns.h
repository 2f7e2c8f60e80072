// The columns of an employee row that every reader of it fills the same
// way: sex, state, login, contact numbers, picture, title, code, signature
// and whether the details may be shown. The id, the name and the rest are
// each reader's own.
#pragma once

#include "store/records/emp.h"
#include "store/records/record_fields.h"

namespace store {

// Row: a row dictionary or a statement row read in place.
template <class Row>
void fillEmpCommonColumns(const Row& row, Emp& emp) {
  emp.emp_sex = rowInt(row, "emp_sex");
  emp.setEmp_status(rowInt(row, "emp_status"));
  emp.comp_id = rowInt(row, "emp_comp_id");
  emp.setLoginType(rowInt(row, "emp_login_type"));
  emp.setEmp_mail(rowText(row, "emp_mail"));
  emp.setEmp_tel(rowText(row, "emp_tel"));
  emp.setEmp_mobile(rowText(row, "emp_mobile"));
  emp.setEmp_logo(rowText(row, "emp_logo"));
  emp.setEmp_hometel(rowText(row, "emp_hometel"));
  emp.setEmp_emergencytel(rowText(row, "emp_emergencytel"));
  emp.setTitleName(rowText(row, "emp_title"));
  emp.empCode = rowText(row, "emp_code");
  emp.setSignature(rowText(row, "emp_signature"));
  emp.info_flag = !row.contains("emp_info_flag") || rowText(row, "emp_info_flag") == "Y";
}

}  // namespace store
