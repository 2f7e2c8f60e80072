/*
 * Answers three address-book requests from fixed in-memory tables: the children of a department,
 * one person's details, and a paged keyword search. The path's ending selects the request, and
 * missing or malformed parameters fall back to defaults rather than failing. The tables are built
 * on first use and stay constant, so pointers into them remain valid.
 */
#include "portal-server/address_book.h"

#include <cstdio>
#include <vector>

namespace portalserver {
namespace {

// The tree exists only through parent codes. Short names repeat in the demo data, so code is the
// key to join on.
struct DemoOrg {
  std::string code, parent, shortName;
};
struct DemoPerson {
  std::string id, name, user, job, orgCode, orgName, mobile, officeTel, fax, address, postCode, email;
};

const std::vector<DemoOrg>& demoOrgs() {
  static const std::vector<DemoOrg> orgs = {
      {"100100", "100000", "总部"},        {"100200", "100000", "研发中心"}, {"100300", "100000", "市场部"},
      {"100210", "100200", "软件部"},      {"100220", "100200", "市场部"},   {"100230", "100200", "筹备中的新部门"},
      {"100211", "100210", "测试组"},      {"100110", "100100", "总部"},
  };
  return orgs;
}

const std::vector<DemoPerson>& demoPeople() {
  static const std::vector<DemoPerson> people = [] {
    std::vector<DemoPerson> p = {
        {"10001", "李明", "liming", "总经理", "100100", "总部", "13800138000", "010-66660001", "010-66660009",
         "北京市海淀区中关村大街1号", "100080", "liming@example.com"},
        {"10002", "王芳", "wangfang", "软件工程师", "100210", "软件部", "13900139000", "", "", "", "",
         "wangfang@example.com"},
        {"10004", "钱进", "qianjin", "行政助理", "100110", "总部", "13600136000", "", "", "", "", ""},
        {"10003", "赵雷", "zhaolei", "产品经理", "100210", "软件部", "", "010-66660003", "", "上海市浦东新区", "",
         ""},
    };
    // Enough testers for a search over several pages.
    for (int i = 1; i <= 45; ++i) {
      // Padded to two digits so that ids keep five characters: 7 gives "07", id 20007 and account
      // tester07.
      const std::string two = (i < 10 ? "0" : "") + std::to_string(i);
      const std::string id = "200" + two, name = "测试员" + two, user = "tester" + two;
      // The id without its first digit completes an eleven-digit number: 20007 gives 1370000
      // followed by 0007.
      p.push_back({id, name, user, "测试工程师", "100211", "测试组", "1370000" + std::string(id).substr(1), "", "",
                   "", "", std::string(user) + "@example.com"});
    }
    return p;
  }();
  return people;
}

// An absent parameter and an empty one look the same to the caller.
std::string param(const std::multimap<std::string, std::string>& params, const std::string& name) {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

// The whole text must be consumed: "12x" stops after two characters and yields the fallback, as do
// empty text and values too large for stoul, which throw.
unsigned number(const std::string& text, unsigned fallback) {
  try {
    size_t used = 0;
    const unsigned long v = std::stoul(text, &used);
    return used == text.size() ? static_cast<unsigned>(v) : fallback;
  } catch (...) {
    return fallback;
  }
}

// The short form shared by department lists, search results and the start of the detail answer, so
// a key added here appears in all three.
nlohmann::json row(const DemoPerson& p) {
  return {{"employeeID", p.id}, {"employeeName", p.name}, {"jobName", p.job}, {"orgName", p.orgName},
          {"userName", p.user}};
}

}  // namespace

std::optional<nlohmann::json> addressBookAnswer(const std::string& path,
                                                const std::multimap<std::string, std::string>& params) {
  // Matching the ending lets any prefix stand before "/ehr/". The size test comes first because
  // the subtraction would wrap for a shorter path.
  auto endsWith = [&](const std::string& s) {
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (endsWith("/ehr/getSubOrgs.html")) {
    const std::string code = param(params, "orgCode");
    nlohmann::json orgs = nlohmann::json::array(), employees = nlohmann::json::array();
    for (const auto& o : demoOrgs()) {
      // Direct children only: 100200 lists 100210, 100220 and 100230 but not 100211, which lies
      // under 100210. An unknown code gives two empty arrays.
      if (o.parent == code) orgs.push_back({{"shortName", o.shortName}, {"orgCode", o.code}});
    }
    for (const auto& p : demoPeople()) {
      if (p.orgCode == code) employees.push_back(row(p));
    }
    return nlohmann::json{{"organizations", orgs}, {"employees", employees}};
  }
  if (endsWith("/ehr/getContactInfo.html")) {
    const std::string id = param(params, "employeeId");
    for (const auto& p : demoPeople()) {
      if (p.id != id) continue;
      nlohmann::json j = row(p);
      j.update({{"mobile", p.mobile}, {"officeTel", p.officeTel}, {"fax", p.fax}, {"address", p.address},
                {"postCode", p.postCode}, {"officeEmail", p.email}, {"photo", ""}});
      return j;
    }
    // An unknown id still counts as a handled path, so it gets an empty object; nullopt is kept
    // for paths that are not the address book's.
    return nlohmann::json::object();
  }
  if (endsWith("/ehr/getContacts.html")) {
    const std::string key = param(params, "keywords");
    // Pages count from 1. Raising 0 to 1 keeps page - 1 from wrapping, and does the same for a
    // page size that would return nothing.
    const unsigned page = std::max(1u, number(param(params, "pageNum"), 1));
    const unsigned size = std::max(1u, number(param(params, "pageSize"), 20));
    std::vector<const DemoPerson*> found;
    for (const auto& p : demoPeople()) {
      // An empty keyword must be excluded explicitly, since find("") matches every string. The
      // match is a case-sensitive substring of name or account.
      if (!key.empty() && (p.name.find(key) != std::string::npos || p.user.find(key) != std::string::npos)) {
        found.push_back(&p);
      }
    }
    nlohmann::json contacts = nlohmann::json::array();
    // For "tester" with 45 matches and size 20, page 3 starts at index 40 and returns five rows;
    // page 4 starts at 60 and returns none, while count stays 45.
    for (size_t i = static_cast<size_t>(page - 1) * size; i < found.size() && contacts.size() < size; ++i) {
      contacts.push_back(row(*found[i]));
    }
    return nlohmann::json{{"contacts", contacts}, {"count", found.size()}};
  }
  return std::nullopt;
}

}  // namespace portalserver
