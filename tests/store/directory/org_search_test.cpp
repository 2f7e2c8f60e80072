// Directory search: match classes, limits and the member lists by presence.
#include <gtest/gtest.h>

#include "directory_fixture.h"
#include "store/directory/name_pinyin.h"

using nlohmann::json;

namespace dirtest {
namespace {

// Runs directory searches over two kinds of data: rows that loadFixture puts in the database,
// which getEmployeeList then brings into memory, and hand-built lists set straight on the
// connection. Changes made with exec reach the database alone, so a test makes them before
// getEmployeeList when a search in memory must see them. Results are compared as ordered
// "account@department" strings, so a wrong order fails just as a missing hit does. Tests that turn
// session_->chinese off to search English names turn it on again before they go on or end.
class OrgSearchTest : public DirectoryTest {
 protected:
  // The department is part of the string because one employee may appear once per membership. A
  // record whose department was not set shows as "@0", as the hand-built ones do.
  static std::vector<std::string> codes(const OrgDAO::EmpNodes& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n->empCode + "@" + std::to_string(n->emp_dept));
    return out;
  }
  // Puts n plain records in memory (ids from 1).
  void memoryOf(size_t n, const std::string& code_prefix) {
    // A later call replaces the earlier list and does not add to it: the limit test counts on
    // finding exactly 150 records after lists of 1000 and 1001.
    auto list = std::make_shared<store::EmpList>();
    for (size_t i = 0; i < n; ++i) {
      auto emp = std::make_shared<Emp>();
      emp->setEmpId(static_cast<int32_t>(i + 1));
      // The number is not padded, so one account can lead others: "ab1" also begins "ab10" and
      // "ab100".
      emp->empCode = code_prefix + std::to_string(i);
      list->push_back(emp);
    }
    dao_->conn()->setAllEmpArray(list);
  }
};

TEST_F(OrgSearchTest, AccountsAndNamesComeExactThenLeadingThenInner) {
  loadFixture();
  // Saved before getEmployeeList so that the list in memory holds this account too. Its capitals
  // are what the order and letter case checks below depend on.
  ASSERT_TRUE(dao_->saveEmpDepts({link(2007, 12, "ZhangSan", "张大")}));
  dao_->getEmployeeList();
  dao_->getAllDeptId();
  auto hits = dao_->searchUserBy("zhang");
  ASSERT_TRUE(hits);
  // "zhang" is the whole of the first account, the start of the second and the inside of the
  // third. ZhangSan is missing because this search lower-cases the text but compares it with
  // accounts as they are written.
  EXPECT_EQ(codes(*hits), (std::vector<std::string>{"zhang@12", "zhangsan@11", "lizhang@12"}));
  EXPECT_EQ((*hits)[0]->parent_dept_list(), "市场部");
  EXPECT_EQ((*hits)[0]->emp_level, 0);

  auto names = dao_->searchUserBy("张");
  ASSERT_TRUE(names);
  // Accounts sort in binary order, so capitals come first within a group.
  EXPECT_EQ(codes(*names), (std::vector<std::string>{"zhang@12", "ZhangSan@12", "zhangsan@11", "lizhang@12"}));
  // An employee in two departments is found once per membership.
  EXPECT_EQ(codes(*dao_->searchUserBy("李四")), (std::vector<std::string>{"lisi@11", "lisi@12"}));
  // Account search (type 1) ignores case for leading and inner hits.
  EXPECT_EQ(codes(dao_->getEmpsByNameOrPinyinAndType("ZHANG", 1)),
            (std::vector<std::string>{"ZhangSan@12", "zhang@12", "zhangsan@11", "lizhang@12"}));
  // In English the display names are English names or accounts.
  session_->chinese = false;
  EXPECT_TRUE(dao_->searchUserBy("张")->empty());
  session_->chinese = true;
  // An empty text gives no result object, which differs from the empty list given when nothing
  // matches. Callers must test the result before reading it.
  EXPECT_FALSE(dao_->searchUserBy(""));
  // A type the search does not know finds nothing, even for a text that matches accounts.
  EXPECT_TRUE(dao_->getEmpsByNameOrPinyinAndType("zhang", 7).empty());
}

TEST_F(OrgSearchTest, HiddenEmployeesAreNeverFoundNorListed) {
  loadFixture();
  // With is_special set, permission 1 hides the employee altogether. The presence test below uses
  // permission 4, which leaves the employee in the list.
  exec("update emp_dept set is_special = 1, permission = 1 where emp_id = 2006");
  dao_->getEmployeeList();
  EXPECT_TRUE(dao_->searchUserBy("hidden")->empty());
  for (const auto& emp : dao_->getEmpsByDeptIDAndLevel(11, 1)) EXPECT_NE(emp->emp_id(), 2006);
}

TEST_F(OrgSearchTest, MinimumLengthRisesAboveAThousandRecordsAndTheLimitCutsAtAHundred) {
  // The boundary is exact: with 1000 records one character is enough, with 1001 the same search is
  // refused.
  memoryOf(1000, "a");
  EXPECT_TRUE(dao_->searchUserBy("a"));
  memoryOf(1001, "a");
  EXPECT_FALSE(dao_->searchUserBy("a"));
  memoryOf(150, "ab");
  dao_->setLimitWhenSearchUser(true);
  // All 150 accounts match "ab", so the size of 100 comes from the limit alone.
  EXPECT_EQ(dao_->getEmpsByNameOrPinyinAndType("ab", 0).size(), 100u);
  // Here 61 accounts match: ab1, ab10 to ab19 and ab100 to ab149. The whole-account match has to
  // lead them.
  EXPECT_EQ(dao_->getEmpsByNameOrPinyinAndType("ab1", 0)[0]->empCode, "ab1");  // exact first
  // The limit was still on before this call. It returns all 150 and leaves the limit off, which
  // the next check confirms, so a caller who wants it again must set it again.
  EXPECT_EQ(dao_->searchUserBy("ab")->size(), 150u);  // searchUserBy lifts the limit
  EXPECT_FALSE(dao_->limitWhenSearchUser());
}

TEST_F(OrgSearchTest, TheMinimumLengthCountsCharactersAsTheClassifierDoes) {
  memoryOf(1001, "a");
  // Above a thousand records two characters are needed; a character outside
  // the basic plane counts two, as in the text classifier.
  EXPECT_FALSE(dao_->searchUserBy("张"));
  // Neither bytes nor whole characters are counted: 张 has three bytes and is refused, while this
  // single character of four bytes passes. The check is that a search took place, not that it
  // found something.
  EXPECT_TRUE(dao_->searchUserBy("\xF0\x9F\x98\x80"));
  EXPECT_TRUE(dao_->searchUserBy("张三"));
}

TEST_F(OrgSearchTest, NamesAndAccountsIgnoreLetterCaseBeyondAscii) {
  auto list = std::make_shared<store::EmpList>();
  struct Person {
    int32_t id;
    const char* english;
    const char* code;
  };
  // One record per case: accented capital at the start, accented capitals inside, no accent, the
  // exact name, and Cyrillic letters.
  for (const Person& p : {Person{1, "Émile Zola", "ez"}, Person{2, "Jean-ÉMILE", "je"}, Person{3, "Emile", "em"},
                          Person{4, "émile", "exact"}, Person{5, "Ольга", "olga"}}) {
    auto emp = std::make_shared<Emp>();
    emp->setEmpId(p.id);
    emp->empNameEng = p.english;
    emp->empCode = p.code;
    list->push_back(emp);
  }
  dao_->conn()->setAllEmpArray(list);
  session_->chinese = false;
  auto hits = dao_->searchUserBy("émile");
  ASSERT_TRUE(hits);
  // Person 4 equals the text, person 1 begins with it and person 2 holds it inside. Person 3,
  // "Emile", is left out, since case is folded but accents are not.
  EXPECT_EQ(codes(*hits), (std::vector<std::string>{"exact@0", "ez@0", "je@0"}));
  EXPECT_EQ(codes(*dao_->searchUserBy("ОЛЬ")), (std::vector<std::string>{"olga@0"}));
  session_->chinese = true;
}

TEST_F(OrgSearchTest, LettersAreLowerCasedByTheUnicodeRulesBeforeTheAccountSearch) {
  auto list = std::make_shared<store::EmpList>();
  // "jorg" is here to show that lower-casing keeps the umlaut and does not turn ö into o.
  for (const char* code : {"jörg", "Jörg", "jorg"}) {
    auto emp = std::make_shared<Emp>();
    emp->empCode = code;
    list->push_back(emp);
  }
  dao_->conn()->setAllEmpArray(list);
  // The text becomes "jörg": the lower-case account is an exact hit, the one
  // written with a capital is not found (accounts keep their case).
  EXPECT_EQ(codes(*dao_->searchUserBy("JÖRG")), (std::vector<std::string>{"jörg@0"}));
}

TEST_F(OrgSearchTest, DepartmentsByNamePinyinAndEnglishName) {
  // The converter is read while the fixture is stored, so it has to be set before loadFixture.
  // Only 研发中心 gets pinyin here, so a pinyin hit can only be department 11.
  store::setDirectoryPinyinConverter([](const std::string& name) {
    if (name == "研发中心") return store::NamePinyin{"yanfazhongxin", "yfzx", "yan fa zhong xin"};
    return store::NamePinyin{};
  });
  loadFixture();
  // The setting is global and would reach later tests. The pinyin is already in the rows, so the
  // searches below still find it.
  store::setDirectoryPinyinConverter(nullptr);
  exec("update department set dept_permission = 1 where dept_id = 13");
  auto ids = [](const OrgDAO::DeptNodes& nodes) {
    std::vector<int32_t> out;
    for (const auto& n : nodes) out.push_back(n->dept_id);
    return out;
  };
  EXPECT_EQ(ids(dao_->getDeptByNameOrPinyinAndType("中心", 2)), (std::vector<int32_t>{11}));
  // Type 0 also looks at pinyin: "yfz" begins the initials "yfzx", and "ZHONGXIN" below lies
  // inside "yanfazhongxin" whatever its case.
  EXPECT_EQ(ids(dao_->getDeptByNameOrPinyinAndType("yfz", 0)), (std::vector<int32_t>{11}));
  EXPECT_EQ(ids(dao_->getDeptByNameOrPinyinAndType("ZHONGXIN", 0)), (std::vector<int32_t>{11}));
  EXPECT_EQ(ids(dao_->getDeptByNameOrPinyinAndType("second", 0)), (std::vector<int32_t>{2}));
  EXPECT_TRUE(dao_->getDeptByNameOrPinyinAndType("保密", 2).empty());  // hidden
  EXPECT_TRUE(dao_->getDeptByNameOrPinyinAndType("", 2).empty());
  // Type 1 is the account search, so it gives no departments even for a name that type 2 finds.
  EXPECT_TRUE(dao_->getDeptByNameOrPinyinAndType("中心", 1).empty());
  auto found = dao_->getDeptByNameOrPinyinAndType("平台", 2);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->dept_parent, 11);
  EXPECT_EQ(found[0]->dept_tel, "010");
  // "%" and "_" in a search text stand for themselves, in names and pinyin
  exec("update department set dept_name = '达标100%', dept_pinyin_all = 'da_biao' where dept_id = 12");
  // As a LIKE wildcard "%" would match every visible department; taken as itself it is found only
  // in "达标100%".
  EXPECT_EQ(ids(dao_->getDeptByNameOrPinyinAndType("%", 2)), (std::vector<int32_t>{12}));
  EXPECT_TRUE(dao_->getDeptByNameOrPinyinAndType("_", 2).empty());
  // Type 2 looked at names and found no underscore. Type 0 reaches the pinyin "da_biao" as well.
  EXPECT_EQ(ids(dao_->getDeptByNameOrPinyinAndType("_", 0)), (std::vector<int32_t>{12}));
}

TEST_F(OrgSearchTest, MemberListGroupsByPresenceFromMemoryAndFromTheDatabase) {
  loadFixture();
  // Department 12: lisi, zhang, lizhang; add three more.
  ASSERT_TRUE(dao_->saveEmpDepts({link(2011, 12, "pc", "电脑"), link(2012, 12, "away", "离开"),
                                  link(2013, 12, "phone", "手机", 5), link(2014, 12, "ghost", "状态隐藏")}));
  dao_->updateEmpStatus(json::array({{{"emp_id", 2011}, {"emp_status", 0}, {"emp_login_type", 3}},
                                     {{"emp_id", 2012}, {"emp_status", 1}, {"emp_login_type", 3}},
                                     {{"emp_id", 2013}, {"emp_status", 0}, {"emp_login_type", 2}},
                                     {{"emp_id", 2014}, {"emp_status", 0}, {"emp_login_type", 3}},
                                     {{"emp_id", 2005}, {"emp_status", 3}, {"emp_login_type", 3}}}));
  exec("update emp_dept set is_special = 1, permission = 4 where emp_id = 2014");
  // Status 0 with login type 3 comes first, then status 1, then status 0 with login type 2, then
  // the absent. The ghost has status 0 too, but permission 4 puts it among the absent, who are
  // sorted by account.
  const std::vector<std::string> expected = {"pc@12",     "away@12",  "phone@12",  "ghost@12",
                                             "lisi@12",   "lizhang@12", "zhang@12"};
  // This call must come before getEmployeeList, or the database path would not be tested.
  auto from_db = dao_->getEmpsByDeptIDAndLevel(12, 3);  // not loaded yet: the database answers
  EXPECT_EQ(codes(from_db), expected);
  ASSERT_FALSE(from_db.empty());
  EXPECT_EQ(from_db[0]->emp_level, 3);
  dao_->getEmployeeList();
  // The same order is required from memory, so a change to the sorting has to be made on both
  // paths.
  EXPECT_EQ(codes(dao_->getEmpsByDeptIDAndLevel(12, 3)), expected);
}

}  // namespace
}  // namespace dirtest

namespace dirtest {
namespace {

// No converter is set here, so the built-in one fills three forms: joined syllables, initials, and
// syllables with spaces. The test relies on earlier ones having cleared their own converter.
TEST_F(OrgSearchTest, SyncStoresTheUtilitiesPinyinOfEveryName) {
  loadFixture();
  EXPECT_EQ(scalar("select dept_pinyin_all || '|' || dept_pinyin_simple from department where dept_id = 12"),
            "shichangbu|scb");
  EXPECT_EQ(scalar("select emp_pinyin_all || '|' || emp_pinyin_simple || '|' || emp_pinyin from employee "
                   "where emp_id = 2001"),
            "zhangsan|zs|zhang san");
  EXPECT_EQ(dao_->getDeptByNameOrPinyinAndType("scb", 0).size(), 1u);
}

}  // namespace
}  // namespace dirtest
