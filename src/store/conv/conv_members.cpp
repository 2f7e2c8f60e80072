// Conversation members ("conv_emp"): a member who leaves is marked removed,
// never deleted, and made valid again when added back, so the member's
// flags survive. Membership changes come from the server's group answers
// and from the user's own actions; nothing here takes members from a
// message's sender.
#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_tunables.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"
#include "util/ui/ImageUtil.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

int32_t countOf(const json& rows) { return rows.empty() ? 0 : rowInt(rows[0], "n"); }

// Online from a computer, away, online from a phone, then the rest.
int displayGroup(const Emp& e) {
  if (e.emp_status() == 0 && e.loginType() == 3) return 0;
  if (e.emp_status() == 1) return 1;
  if (e.emp_status() == 0) return 2;
  return 3;
}

}  // namespace

json ConvDAO::addConvEmp(const json& members) {
  json added = json::object();
  if (!members.is_array()) return added;
  const auto start = store::convConn()->getCurrentTime();
  std::vector<SqlStatement> planned;
  for (const json& m : members) {
    if (!m.is_object()) continue;
    const std::string conv_id = rowText(m, "conv_id");
    const int32_t emp_id = rowInt(m, "emp_id");
    json rows = querySql({"select is_valid from conv_emp where conv_id = ? and emp_id = ?", {conv_id, emp_id}});
    std::string key = rowText(m, "emp_id");
    if (rows.empty()) {
      planned.push_back({"insert into conv_emp(conv_id, emp_id) values(?,?)", {conv_id, emp_id}});
      added[key] = "1";
    } else if (rowInt(rows[0], "is_valid") != 0) {
      planned.push_back({"update conv_emp set is_valid = 0 where conv_id = ? and emp_id = ?", {conv_id, emp_id}});
      added[key] = "1";
    }
  }
  if (!planned.empty()) {
    TransactionScope transaction(*this);
    if (transaction.begun()) {
      for (const SqlStatement& sql : planned) run(sql);
      commitTransaction();
    }
  }
  store::storeLog("end - start is " + std::to_string(store::convConn()->getCurrentTime() - start));
  return added;
}

void ConvDAO::deleteConvEmp(const json& members) {
  if (!members.is_array()) return;
  for (const json& m : members) {
    if (!m.is_object()) continue;
    run({"update conv_emp set is_valid = 1 where conv_id = ? and emp_id = ?",
         {rowText(m, "conv_id"), rowInt(m, "emp_id")}});
  }
}

int32_t ConvDAO::getOnlineEmpNumByConvId(const std::string& conv_id) {
  return countOf(querySql({"select count(*) as n from conv_emp a, employee b where a.conv_id = ? and "
                           "a.emp_id = b.emp_id and (b.emp_status = 0 or b.emp_status = 1)",
                           {conv_id}}));
}

int32_t ConvDAO::getAllConvEmpNumByConvId(const std::string& conv_id) {
  return countOf(querySql({"select count(distinct a.emp_id) as n from conv_emp a, employee b, emp_dept c "
                           "where a.conv_id = ? and a.is_valid = 0 and a.emp_id = b.emp_id and b.emp_id = c.emp_id",
                           {conv_id}}));
}

store::MemberList ConvDAO::getAllConvEmpBy(const std::string& conv_id) {
  json rows = querySql({"select distinct b.*, a.is_admin, a.rcv_msg_flag, c.emp_sort from conv_emp a, employee b, "
                        "emp_dept c where a.conv_id = ? and a.is_valid = 0 and a.emp_id = b.emp_id and "
                        "b.emp_id = c.emp_id order by c.emp_sort desc, b.emp_code",
                        {conv_id}});
  store::MemberList groups[4];
  for (const json& row : rows) {
    auto emp = getEmpByDicData(row);
    emp->isAdmin = rowInt(row, "is_admin") == 1;
    emp->isNotRcvMsg = rowInt(row, "rcv_msg_flag") == 1;
    groups[displayGroup(*emp)].push_back(emp);
  }
  store::MemberList list;
  for (auto& g : groups) list.insert(list.end(), g.begin(), g.end());
  return list;
}

store::MemberList ConvDAO::getGroupLogoEmpArrayBy(const std::string& conv_id) {
  json rows = querySql({"select distinct b.emp_id, b.emp_logo, b.emp_sex, c.emp_sort, b.emp_code from conv_emp a, "
                        "employee b, emp_dept c where a.conv_id = ? and a.is_valid = 0 and a.emp_id = b.emp_id and "
                        "b.emp_id = c.emp_id order by c.emp_sort desc, b.emp_code",
                        {conv_id}});
  store::MemberList with;
  std::vector<std::pair<std::shared_ptr<Emp>, std::string>> without;  // with the avatar key
  std::vector<int32_t> seen;
  for (const json& row : rows) {
    int32_t id = rowInt(row, "emp_id");
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;  // one face per member
    seen.push_back(id);
    auto emp = std::make_shared<Emp>();
    emp->setEmpId(id);
    emp->setEmp_logo(rowText(row, "emp_logo"));
    emp->emp_sex = rowInt(row, "emp_sex");
    AvatarEmp avatar{id, rowText(row, "emp_logo"), emp->emp_sex, false};
    if (auto image = ImageUtil::getEmpLogoWithoutDownload(avatar)) {
      emp->setLogoImage(image);
      emp->isUserLogo = true;
      with.push_back(emp);
      if (with.size() >= store::kGroupLogoMembers) return with;
    } else {
      emp->isUserLogo = false;
      without.emplace_back(emp, rowText(row, "emp_logo"));
    }
  }
  for (auto& [emp, logo] : without) {
    if (with.size() >= store::kGroupLogoMembers) break;
    emp->setLogoImage(ImageUtil::getDefaultLogo(AvatarEmp{emp->emp_id(), logo, emp->emp_sex, false}));
    with.push_back(emp);
    conn()->downloadUserLogo(std::to_string(emp->emp_id()), logo);
  }
  return with;
}

store::MemberList ConvDAO::getChooseTipEmp(const std::string& conv_id) {
  const int32_t me = store::idValue(store::convConn()->userId());
  store::MemberList list;
  for (const char* statuses : {"(b.emp_status = 0 or b.emp_status = 1)", "(b.emp_status = 3 or b.emp_status = 2)"}) {
    json rows = querySql({std::string("select b.* from conv_emp a, employee b where a.conv_id = ? and a.is_valid = 0 "
                                      "and a.emp_id = b.emp_id and a.emp_id != ? and ") +
                              statuses + " order by b.emp_code",
                          {conv_id, me}});
    for (const json& row : rows) list.push_back(getEmpByDicData(row));
  }
  return list;
}

json ConvDAO::getRecentContact() {
  return querySql({"select conv_id, conv_type from conversation where conv_type = 0 or conv_type = 1 "
                   "order by last_msg_time desc limit ?",
                   {store::kRecentContactRows}});
}

bool ConvDAO::isFirstSndMsgToConvAndEmpId(const std::string& conv_id, int32_t emp_id) {
  return querySql({"select id from conv_records where conv_id = ? and emp_id = ? limit 1", {conv_id, emp_id}})
      .empty();
}
