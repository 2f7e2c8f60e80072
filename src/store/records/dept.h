// The directory's department records: a node of the department tree as the
// screens show it, a department of the in-memory table, the nodes of the
// member pickers' recent tree, and the answer of the organisation sync-type
// request.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Emp;

class Dept {
 public:
  int32_t dept_id = 0;
  // The display name: Chinese, else the English name when there is one.
  std::string dept_name() const;
  void setDept_name(const std::string& name) { dept_name_ = name; }
  std::string fdept_name;
  int32_t dept_parent = 0;
  int32_t dept_comp_id = 0;
  std::vector<std::shared_ptr<Dept>> child_Depts;
  std::optional<std::vector<std::shared_ptr<Emp>>> dept_emps;
  bool isChecked = false;
  bool isExtended = false;
  int32_t dept_level = 0;
  bool display = false;
  bool firstExend = false;
  int32_t totalNum = 0;
  int32_t onlineNum = 0;
  std::string subDeptsStr;
  std::string dept_tel;
  int32_t dept_type = 0;  // 0 real; 1 common contacts; 2 common departments; 3 custom groups; 4 system groups
  std::string deptNameEng;

  // Writes the debug tree (this name, then employees and children) to the
  // log and answers the display name.
  std::string toString() const;

 private:
  std::string dept_name_;
};

class DeptInMemory {
 public:
  bool isChecked = false;
  int32_t deptId = 0;
  int32_t onlineEmpCount = 0;
  // The department's own name in the IM language, never its parents'.
  std::string deptNameContainParent() const;
  void setDeptNameContainParent(const std::string& text) { dept_name_contain_parent_ = text; }
  std::string deptNameContainParentEng;
  std::string deptParentDept;
  std::string subDept;
  std::string deptName;
  std::optional<std::string> deptNameEng;

 private:
  std::string dept_name_contain_parent_;
};

struct RecentMember {
  int32_t type_id = 0;  // 1, 2 the headers; 11 a group conversation
  std::string type_name;
  std::string ftype_name;
  int32_t type_parent = 0;
  int32_t type_comp_id = 0;
  bool isChecked = false;
  bool isExtended = false;
  int32_t type_level = 0;
  bool display = false;
  bool firstExend = false;
  int32_t totalNum = 0;
  int32_t onlineNum = 0;
  std::string type_tel;
};

struct RecentGroup : RecentMember {
  std::string conv_id;
};

// How departments and employee-department links are fetched: 0 from a
// zipped file, 1 by packets. The file passwords live in memory only.
struct OrgSyncTypeAck {
  int32_t syncTypeDept = 0;
  int32_t syncTypeEmpDept = 0;
  int32_t fileTypeDept = 0;
  int32_t fileTypeEmpDept = 0;
  std::string filePathDept;
  std::string filePasswordDept;
  std::string filePasswordEmpDept;
  std::string filePathEmpDept;
  int32_t updateTimeDept = 0;
  int32_t updateTimeEmpDept = 0;

  // Takes the answer for one kind: the file fields only when the file was
  // chosen with both a URL and a password, else packets.
  void chooseDept(int32_t sync_type, int32_t file_type, const std::string& url, const std::string& password,
                  int32_t update_time);
  void chooseEmpDept(int32_t sync_type, int32_t file_type, const std::string& url, const std::string& password,
                     int32_t update_time);
};
