// Schedule helper items: read states and their counts, the newest item,
// the items of a date and the day lists with their day headers, invitees,
// and the lookups by id and group.
#include "conv_fixture.h"
#include "platform/clock.h"
#include "support/time_zone.h"

using nlohmann::json;

namespace convtest {
namespace {

// 2026-01-01 00:00 UTC and the following days.
constexpr int64_t kDay0 = 1767225600;
// Day texts are one digit behind a fixed "2026-01-0", so start times must stay within nine days
// from kDay0: kDay0 + 3 * 86400 gives 1 + 3, "2026-01-04".
constexpr int64_t kDaySeconds = 86400;

class ScheduleTest : public ConvTest {
 protected:
  // The day texts below are days in UTC.
  testsupport::ScopedTimeZone zone_{"UTC"};
  void SetUp() override {
    ConvTest::SetUp();
    addEmployees();
  }
  // Each item lasts an hour and is created by employee 2001. The start and creation times are
  // given separately, so a test can make the two orders disagree. is_read is 0 for read, 1 for
  // unread and 2 for newly received.
  static json item(const std::string& id, int is_read, int64_t start, const std::string& created,
                   const std::string& group = "") {
    return {{"helper_id", id},          {"group_id", group},
            {"helper_title", "t" + id}, {"helper_detail", "d" + id},
            {"helper_create_emp_id", 2001}, {"create_time", created},
            {"start_time", std::to_string(start)}, {"end_time", std::to_string(start + 3600)},
            {"start_date", dateOf(start)}, {"warnning_type", 1},
            {"warnning_str", "ring"},   {"is_read", is_read}};
  }
  // "2026-01-0N" style day texts, as the screens store them.
  static std::string dateOf(int64_t start) { return "2026-01-0" + std::to_string(1 + (start - kDay0) / kDaySeconds); }
  // Keeps the list's order, so comparing the ids also checks the sorting.
  static std::vector<std::string> idsOf(const store::HelperList& list) {
    std::vector<std::string> out;
    for (const auto& i : list) out.push_back(i->helper_id.get());
    return out;
  }
};

TEST_F(ScheduleTest, NewestItemReadStatesAndCounts) {
  EXPECT_EQ(db_->getNewestHelperSchedule(), nullptr);
  // b is created last but is plainly unread, so d can only come out newest if state 2 ranks before
  // the creation time; c, also in state 2, was created before d (20 against 25).
  db_->addHelperSchedule(json::array({item("a", 0, kDay0 + 100, "10"), item("b", 1, kDay0 + 200, "30"),
                                      item("c", 2, kDay0 + kDaySeconds, "20"), item("d", 2, kDay0 + 300, "25")}));
  auto newest = db_->getNewestHelperSchedule();
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->helper_id.get(), "d");  // newly received first, the one created last among them
  // States 1 and 2 both count as unread: b, c and d.
  EXPECT_EQ(newest->unread.get(), 3);
  EXPECT_EQ(newest->helper_name.get(), "td");
  EXPECT_EQ(newest->create_emp_id.get(), 2001);
  // Latest start first, the reverse of the order within a date's list below.
  EXPECT_EQ(idsOf(db_->getHelperSchedule()), (std::vector<std::string>{"c", "d", "b", "a"}));

  // b and d are unread on this date, a is read; c falls on the next day.
  EXPECT_EQ(db_->getUnreadHelperNumByDate("2026-01-01"), 2);
  EXPECT_EQ(db_->getHadreadHelperNumByDate("2026-01-01"), 1);
  // year-month counts match the text anywhere in the date
  EXPECT_EQ(db_->getUnreadHelperNumByYearMonth("2026-01"), 3);
  EXPECT_EQ(db_->getUnreadHelperNumByYearMonth("01-0"), 3);
  EXPECT_EQ(db_->getHadreadHelperNumByYearMonth("2026"), 1);
  // The wildcards of LIKE are taken literally: as a pattern, "%" would match every date and
  // "2026_01" would match "2026-01".
  EXPECT_EQ(db_->getUnreadHelperNumByYearMonth("%"), 0);
  EXPECT_EQ(db_->getUnreadHelperNumByYearMonth("2026_01"), 0);

  // reading a date marks its unread items read; newly received ones stay
  auto day = db_->getTheDateSchedule("2026-01-01");
  EXPECT_EQ(idsOf(day), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(day[0]->create_emp_name.get(), "张三");
  EXPECT_EQ(day[0]->ring_str.get(), "ring");
  // Only b changes, from 1 to 0. The inner select sorts the rows so that the joined text comes out
  // in id order.
  EXPECT_EQ(scalar("select group_concat(s, ',') from (select helper_id || is_read as s from datehelper_new "
                   "order by helper_id)"),
            "a0,b0,c2,d2");
  EXPECT_TRUE(db_->isTheDateHasSchedule("2026-01-02"));
  EXPECT_FALSE(db_->isTheDateHasSchedule("2026-01-05"));

  // c goes straight from newly received to read, which leaves d as the one unread item.
  db_->setHadReadedByHelperID("c");
  EXPECT_EQ(db_->getUnreadHelperNum(), 1);
  // Moves d from 2 to 1: it is no longer listed as newly received but stays unread.
  db_->setNewestBeUnread();
  EXPECT_TRUE(db_->getNewestGetSchedule().empty());
  EXPECT_EQ(scalar("select is_read from datehelper_new where helper_id = 'd'"), "1");

  db_->updateHelperRingTypeByIDTypeTypeName("d", 3, "loud");
  EXPECT_EQ(scalar("select warnning_type || warnning_str from datehelper_new where helper_id = 'd'"), "3loud");
  db_->deleteHelperSchedule("d");
  EXPECT_EQ(db_->getTheDateScheduleByID("d"), nullptr);
}

TEST_F(ScheduleTest, DayListsInviteesAndLookups) {
  // The manual clock counts in milliseconds and stands at 00:00:05, before c starts at 00:01:40
  // that day.
  platform::ScopedManualClock clock((kDay0 + kDaySeconds + 5) * 1000);  // on 2026-01-02
  db_->addHelperSchedule(json::array({item("a", 2, kDay0 + 3600, "1", "g1"), item("b", 2, kDay0 + 7200, "2", "g1"),
                                      item("c", 1, kDay0 + kDaySeconds + 100, "3"),
                                      item("e", 0, kDay0 + 3 * kDaySeconds, "4")}));
  // The repeated invitation of 2001 to a is stored once, so four entries give three rows.
  db_->addHelperEmp(json::array({{{"helper_id", "a"}, {"emp_id", 2002}},
                                 {{"helper_id", "a"}, {"emp_id", 2001}},
                                 {{"helper_id", "a"}, {"emp_id", 2001}},
                                 {{"helper_id", "b"}, {"emp_id", 2003}}}));
  EXPECT_EQ(scalar("select count(*) from helper_emp"), "3");
  EXPECT_TRUE(logged("end - start is"));
  // In the directory's order, whatever order they were invited in.
  EXPECT_EQ(convtest::idsOf(db_->getEmpByhelperid("a")), (std::vector<int32_t>{2001, 2002}));

  auto list = db_->getTheDateAndFollowingSchedule("2026-01-02");
  EXPECT_EQ(idsOf(list), (std::vector<std::string>{"c", "e"}));
  list = db_->getTheDateAndFollowingSchedule("2026-01-01");
  ASSERT_EQ(idsOf(list), (std::vector<std::string>{"a", "b", "c", "e"}));
  std::vector<bool> show_week, is_group, is_now;
  for (const auto& i : list) {
    show_week.push_back(i->show_week.get());
    is_group.push_back(i->is_group.get());
    is_now.push_back(i->is_now.get());
  }
  // The first item of each day carries the day header: b shares its day with a, so it has none.
  EXPECT_EQ(show_week, (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(is_group, (std::vector<bool>{true, false, false, false}));  // one invitee is no group
  // c is marked although it starts 95 seconds after the clock's time; it is the one item on the
  // clock's date.
  EXPECT_EQ(is_now, (std::vector<bool>{false, false, true, false}));
  // Listing from a date on leaves newly received items in state 2, so a and b are still found as
  // such below.
  EXPECT_EQ(list[0]->is_read.get(), 2);

  auto newest = db_->getNewestGetSchedule();
  ASSERT_EQ(idsOf(newest), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(newest[0]->show_week.get());
  EXPECT_FALSE(newest[1]->show_week.get());

  auto by_group = db_->getTheDateScheduleByGroupID("g1");
  ASSERT_NE(by_group, nullptr);
  // b both starts and was created after a, so either order makes it the last.
  EXPECT_EQ(by_group->helper_id.get(), "b");  // the last of several
  EXPECT_EQ(by_group->group_id.get(), "g1");
  EXPECT_EQ(db_->getGroupIdByHelperID("a"), std::optional<std::string>("g1"));
  EXPECT_EQ(db_->getGroupIdByHelperID("zz"), std::nullopt);
  db_->deleteHelperScheduleMember("a");
  EXPECT_TRUE(db_->getEmpByhelperid("a").empty());
}

}  // namespace
}  // namespace convtest
