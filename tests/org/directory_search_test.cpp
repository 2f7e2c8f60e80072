// The directory search ranks by the best match (whole field, start, inside)
// in directory order, over pinyin initials, full pinyin and account for
// letters and over the name otherwise; hidden people never match; a person
// of two departments is listed once; the first rows of a search are always
// the first rows of the full result.
#include <gtest/gtest.h>

#include "org/directory_search.h"
#include "store/records/emp.h"
#include "store/records/permission_model.h"

namespace {

std::shared_ptr<Emp> emp(int id, const std::string& name, const std::string& account, int dept = 1,
                         bool hidden = false) {
  auto e = std::make_shared<Emp>();
  e->setEmpId(id);
  e->setEmp_name(name);
  e->empCode = account;
  e->emp_dept = dept;
  if (hidden) {
    e->permission = std::make_shared<PermissionModel>();
    e->permission->setPermission(1);  // the last of the eight digits: hidden
  }
  return e;
}

std::vector<int> ids(const org::SearchAnswer& a) {
  std::vector<int> out;
  for (const auto& e : a.emps) out.push_back(e->emp_id());
  return out;
}

std::shared_ptr<const store::EmpList> demoList() {
  return std::make_shared<const store::EmpList>(store::EmpList{
      emp(1, "李张", "lizhang"),       // initials lz, inner "zhang"
      emp(2, "张丽", "alice"),         // zl, zhangli
      emp(3, "张力伟", "zlw"),         // zlw (account leads "zl" too)
      emp(4, "王波", "bob"),
      emp(2, "张丽", "alice", 3),      // the same person in a second department
      emp(5, "赵磊", "zhaolei", 1, true),  // hidden: zl as well
      emp(6, "周林", "ZL"),            // account "ZL": exact, whatever the case
  });
}

TEST(DirectorySearch, RanksBestMatchThenDirectoryOrder) {
  auto list = demoList();
  struct Case {
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {"zl", {2, 6, 3}},        // exact initials 张丽, exact account 周林; then leading zlw
      {"ZL", {2, 6, 3}},        // letters ignore case
      {"zhang", {2, 3, 1}},     // full pinyin: leading zhangli, zhangliwei; inner lizhang
      {"alice", {2}},
      {"张", {2, 3, 1}},        // one Chinese character: the small directory allows it
      {"丽", {2}},
      {"nobody", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(org::DirectorySearch::shared().allRowsIn(list, c.text)), c.expected) << c.text;
    EXPECT_EQ(ids(org::DirectorySearch::shared().firstRowsIn(list, c.text, 100)), c.expected) << c.text;
  }
}

TEST(DirectorySearch, FirstRowsAreTheFullResultsFirstRows) {
  store::EmpList big;
  const char* surnames[] = {"张", "李", "王", "赵", "周", "郑"};
  const char* given[] = {"丽", "力", "林", "磊", "伟", "波", "军"};
  int id = 1;
  for (const char* s : surnames) {
    for (const char* g : given) {
      for (int n = 0; n < 30; ++n) {
        big.push_back(emp(id, std::string(s) + g, "u" + std::to_string(id), 1, id % 17 == 0));
        ++id;
      }
    }
  }
  auto list = std::make_shared<const store::EmpList>(big);
  for (const char* text : {"zh", "zl", "ll", "li", "u1", "u10", "张丽", "丽", "wei"}) {
    const auto all = ids(org::DirectorySearch::shared().allRowsIn(list, text));
    ASSERT_FALSE(all.empty() && std::string(text) != "丽") << text;
    for (size_t k : {size_t{1}, size_t{12}, size_t{100}}) {
      const auto first = ids(org::DirectorySearch::shared().firstRowsIn(list, text, k));
      const std::vector<int> want(all.begin(), all.begin() + static_cast<long>(std::min(k, all.size())));
      EXPECT_EQ(first, want) << text << " first " << k;
    }
  }
}

// A new snapshot takes the pinyin of the names the last one knew: a person
// renamed in it (here the very record the last one held) is found by his new
// name's pinyin only, the others as before.
TEST(DirectorySearch, ANewSnapshotSearchesTheNamesItHolds) {
  auto renamed = emp(1, "张丽", "u1");
  auto kept = emp(2, "王波", "u2");
  auto first = std::make_shared<const store::EmpList>(store::EmpList{renamed, kept});
  EXPECT_EQ(ids(org::DirectorySearch::shared().firstRowsIn(first, "zhangli", 10)), (std::vector<int>{1}));
  renamed->setEmp_name("李伟");
  auto second = std::make_shared<const store::EmpList>(store::EmpList{renamed, kept});
  EXPECT_EQ(ids(org::DirectorySearch::shared().firstRowsIn(second, "zhangli", 10)), (std::vector<int>{}));
  EXPECT_EQ(ids(org::DirectorySearch::shared().firstRowsIn(second, "liwei", 10)), (std::vector<int>{1}));
  EXPECT_EQ(ids(org::DirectorySearch::shared().firstRowsIn(second, "wb", 10)), (std::vector<int>{2}));
  EXPECT_EQ(ids(org::DirectorySearch::shared().allRowsIn(second, "wangbo")), (std::vector<int>{2}));
}

TEST(DirectorySearch, MinimumLengthGrowsWithTheDirectory) {
  struct Case {
    const char* text;
    size_t records;
    int type;
  } cases[] = {{"", 10, 3},   {"z", 10, 0},     {"张", 10, 2},   {"z", 1001, 3},
               {"张", 1001, 3}, {"zl", 1001, 0}, {"张丽", 1001, 2}, {"1a", 10, 2}};
  for (const auto& c : cases) EXPECT_EQ(org::DirectorySearch::searchType(c.text, c.records), c.type) << c.text;
}

}  // namespace
