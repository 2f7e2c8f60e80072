// Directory search over the in-memory employees and the department rows,
// and the member list of a department grouped by presence.
#include <mutex>

#include "platform/caseless_text.h"
#include "store/conv/conv_like.h"
#include "store/directory/org_dao.h"
#include "store/directory/org_values.h"
#include "store/directory/directory_tunables.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// The length of the text in UTF-16 units, as the text classifier counts
// characters: a character outside the basic plane (an emoji) counts two.
size_t utf16Units(const std::string& text) {
  // Works on the UTF-8 bytes and counts only the byte that starts a character. "é" (C3 A9) adds 1,
  // and an emoji (F0 9F 98 80) adds 2, because a lead byte of F0 or more opens a four-byte
  // sequence.
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

// The search marks the shared records it finds with their department's
// name and level 0. Searches run on their own queues at once (the chats
// search, the directory screens), while the screens read the records: the
// name is written only when it changes (a renamed department, another IM
// language), and the searches write it one at a time.
void markFoundRecord(Emp& emp, const std::string& dept_name) {
  // Function-local and static, so one lock serves every record and every calling thread. The
  // comparison and both writes happen under it.
  static std::mutex writers;
  std::lock_guard<std::mutex> lock(writers);
  if (emp.parent_dept_list() != dept_name) emp.setParent_dept_list(dept_name);
  emp.emp_level = 0;
}

}  // namespace

// Sorts typed text by its first byte: 0 for an ASCII letter, 2 for anything else (digits,
// Chinese), 3 for text too short to search. Past the large-directory threshold a single "张" counts
// one unit against a minimum of 2 and gives 3, while a lone emoji counts two and passes. Type 1
// does not come from here.
int OrgDAO::getStringType(const std::string& text) const {
  size_t records = conn_->allEmpArray()->size();
  size_t minimum = records > store::kSearchLargeDirectoryRecords ? 2 : 1;
  if (text.empty() || utf16Units(text) < minimum) return 3;
  unsigned char first = static_cast<unsigned char>(text[0]);
  return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) ? 0 : 2;
}

// No value means the text was too short to search; an empty list means the search ran and found
// nobody. The result limit is switched off first, so the whole match list comes back, and nothing
// here switches it on again.
std::optional<OrgDAO::EmpNodes> OrgDAO::searchUserBy(const std::string& text) {
  int type = getStringType(text);
  if (type == 3) return std::nullopt;
  setLimitWhenSearchUser(false);
  return getEmpsByNameOrPinyinAndType(text, type);
}

// Maps the type to a search condition: 2 looks in names, 1 in codes ignoring case, 0 in codes with
// the text lowercased. Another type leaves all three groups empty. The groups are joined as exact,
// leading, inner, and each keeps the order of the in-memory array.
OrgDAO::EmpNodes OrgDAO::getEmpsByNameOrPinyinAndType(const std::string& text, int type) {
  EmpNodes exact, leading, inner;
  if (type == 2) {
    searchUserFromMemory(exact, leading, inner, text, 3);
  } else if (type == 1) {
    searchUserFromMemory(exact, leading, inner, text, 2);
  } else if (type == 0) {
    // Condition 0 compares case-sensitively, so the typed text is folded here: "Li" searches as
    // "li".
    searchUserFromMemory(exact, leading, inner, platform::lowercased(text), 0);
  }
  EmpNodes result = std::move(exact);
  result.insert(result.end(), leading.begin(), leading.end());
  result.insert(result.end(), inner.begin(), inner.end());
  // Cutting after the join drops the weakest matches first: inner ones go before leading ones, and
  // exact ones last.
  if (limitWhenSearchUser() && result.size() > store::kSearchResultLimit) result.resize(store::kSearchResultLimit);
  return result;
}

void OrgDAO::searchUserFromMemory(EmpNodes& exact, EmpNodes& leading, EmpNodes& inner, const std::string& text,
                                  int condition) {
  conn_->getAllEmpArray();
  // Under condition 0, finding "" gives position 0, so empty text would put every visible employee
  // with a code into leading.
  if (text.empty()) return;
  auto records = conn_->allEmpArray();  // a snapshot: a reload does not disturb the walk
  const platform::CaselessPattern caseless(text);  // folded once for the whole walk
  for (const auto& emp : *records) {
    if (!emp) continue;
    std::string field;
    bool ignore_case = true;
    if (condition == 3) {
      field = emp->emp_name();
    } else if (condition == 2 || condition == 0) {
      if (emp->empCode.empty()) continue;
      field = emp->empCode;
      ignore_case = condition == 2;
    } else {
      continue;
    }
    // A record without a permission object counts as visible.
    if (emp->permission && emp->permission->isHidden()) continue;
    EmpNodes* group = nullptr;
    // This test is case-sensitive even where ignore_case is set. Under condition 2, "li01" typed
    // for the code "LI01" is not exact; it is found at position 0 and lands in leading.
    if (field == text) {
      group = &exact;
    } else {
      // Where the text begins; only "at the start" and "later" matter.
      size_t at = ignore_case ? caseless.findIn(field) : field.find(text);
      if (at == 0) group = &leading;
      // npos is the largest size_t, so "at > 0" alone would take a miss for an inner match.
      if (at != std::string::npos && at > 0) group = &inner;
    }
    if (!group) continue;
    // Reached only for matches, so the department name is not looked up for the rest of the
    // directory. The group receives the shared record itself, not a copy.
    markFoundRecord(*emp, getParentDeptListName(emp->emp_dept));
    group->push_back(emp);
  }
}

// Type 2 searches the department name, type 0 the two pinyin columns and the English name. Empty
// text or another type returns no rows without a query.
OrgDAO::DeptNodes OrgDAO::getDeptByNameOrPinyinAndType(const std::string& text, int type) {
  DeptNodes nodes;
  if (text.empty()) return nodes;
  std::string where;
  if (type == 2) {
    where = std::string("dept_name like ?1") + store::kLikeEscape;
  } else if (type == 0) {
    // The parameter is numbered so that all three tests share the single value bound below; with a
    // plain "?" SQLite would expect three values.
    const std::string like = std::string(" like ?1") + store::kLikeEscape;
    where = "(dept_pinyin_simple" + like + " or dept_pinyin_all" + like + " or dept_name_eng" + like + ")";
  } else {
    return nodes;
  }
  // ifnull keeps departments whose permission is null: "null <> 1" is itself null in SQL and would
  // drop the row.
  json rows = querySql({"select dept_id, dept_name, dept_tel, dept_parent, emp_count from department where " +
                            where + " and ifnull(dept_permission, 0) <> 1 order by dept_id asc",
                        {store::containsPattern(text)}});
  for (const json& row : rows) {
    auto dept = std::make_shared<Dept>();
    dept->dept_id = rowInt(row, "dept_id");
    dept->setDept_name(rowText(row, "dept_name"));
    dept->dept_tel = rowText(row, "dept_tel");
    dept->dept_parent = rowInt(row, "dept_parent");
    dept->totalNum = rowInt(row, "emp_count");
    dept->onlineNum = conn_->getOnlineEmpCountByDeptId(dept->dept_id);
    nodes.push_back(dept);
  }
  return nodes;
}

// Takes the members from memory or from the database, then sorts them into four groups that are
// joined in order. Within a group the source order stays.
OrgDAO::EmpNodes OrgDAO::getEmpsByDeptIDAndLevel(int32_t dept_id, int32_t level) {
  conn_->getAllEmpArray();
  EmpNodes members;
  auto records = conn_->allEmpArray();
  // With no more than one record in memory the members are read from the database instead.
  if (records->size() > 1) {
    for (const auto& emp : *records) {
      if (emp && emp->emp_dept == dept_id) members.push_back(emp);
    }
  } else {
    json rows = querySql({"select b.emp_id, b.emp_status, b.emp_name, b.emp_name_eng, b.emp_sex, a.dept_id, "
                          "b.emp_code, b.emp_login_type, a.permission, a.is_special from emp_dept a join employee b "
                          "on a.emp_id = b.emp_id where a.dept_id = ? order by a.emp_sort desc, b.emp_code",
                          {dept_id}});
    for (const json& row : rows) {
      auto emp = std::make_shared<Emp>();
      emp->setEmp_id(rowInt(row, "emp_id"));
      emp->setEmp_name(rowText(row, "emp_name"));
      emp->empNameEng = rowText(row, "emp_name_eng");
      emp->empCode = rowText(row, "emp_code");
      emp->setEmp_status(rowInt(row, "emp_status"));
      emp->emp_sex = rowInt(row, "emp_sex");
      emp->emp_dept = rowInt(row, "dept_id");
      emp->setLoginType(rowInt(row, "emp_login_type"));
      emp->isSpecial = rowInt(row, "is_special") == 1;
      auto permission = std::make_shared<PermissionModel>();
      // The permission column counts only for rows marked special; the others get 0.
      permission->setPermission(emp->isSpecial ? rowInt(row, "permission") : 0);
      emp->permission = permission;
      members.push_back(emp);
    }
  }
  EmpNodes groups[4];
  for (const auto& emp : members) {
    if (emp->permission && emp->permission->isHidden()) {
      storeLog("-[OrgDAO getEmpsByDeptID:andLevel:],隐藏成员，不显示 " + emp->emp_name());
      continue;
    }
    emp->emp_level = level;
    // Group 3 is the default: it takes members whose state is hidden, whatever their status, and
    // any status other than 0 or 1. The test for status 0 with login type 3 must stay ahead of the
    // plain status 0 test, or group 0 would stay empty.
    int group = 3;
    if (emp->permission && emp->permission->hideState()) {
      storeLog("-[OrgDAO getEmpsByDeptID:andLevel:]，状态隐藏 " + emp->emp_name());
    } else if (emp->emp_status() == 0 && emp->loginType() == 3) {
      group = 0;
    } else if (emp->emp_status() == 1) {
      group = 1;
    } else if (emp->emp_status() == 0) {
      group = 2;
    }
    groups[group].push_back(emp);
  }
  EmpNodes result;
  for (auto& g : groups) result.insert(result.end(), g.begin(), g.end());
  return result;
}
