// The figures of the project screens: risk and progress from time against
// tasks, the member counts, and the project record the forms send.
#include <gtest/gtest.h>

#include "office/projects/project_figures.h"

namespace {

// Checks the calculations behind the project screens with plain values, without a page or a
// portal. Times become a share of the project's span, which is set against the share of tasks done
// to give risk, percent text and bar length. The other tests cover the underway count, the member
// list and the record sent to the server, including when a draft is refused.
struct RiskCase {
  const char* what;
  double begin, end, now;  // milliseconds
  double completed, total;
  bool high;
  const char* percent;
  double bar;
};

TEST(ProjectRisk, TimeProgressAgainstTaskProgress) {
  const RiskCase cases[] = {
      {"half the time gone is not yet a risk", 0, 100, 50, 0, 10, false, "50%", 0.5},
      {"more time than tasks past the half is", 0, 100, 51, 3, 10, true, "51%", 0.51},
      {"equal shares stay low", 0, 100, 80, 8, 10, false, "80%", 0.8},
      {"ahead of time stays low", 0, 100, 90, 10, 10, false, "90%", 0.9},
      {"no tasks: high once past the half", 0, 100, 60, 0, 0, true, "60%", 0.6},
      {"overdue shows 100 and a full bar", 0, 100, 130, 5, 10, true, "100%", 1},
      {"before the start nothing has passed", 100, 200, 50, 0, 4, false, "0%", 0},
      {"a span without length: before its end", 100, 100, 99, 0, 4, false, "0%", 0},
      {"a span without length: from its end on", 100, 100, 100, 0, 4, true, "100%", 1},
      {"real dates keep their precision", 1772323200000, 1782835200000, 1781000000000, 1, 5, true, "83%", 0.83},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double time = office::timeProgress(c.begin, c.end, c.now);
    const double task = office::taskProgress(c.completed, c.total);
    EXPECT_EQ(office::isHighRisk(time, task), c.high);
    EXPECT_EQ(office::progressPercentText(time), c.percent);
    // The bar uses the rounded and capped share, so it agrees with the text; the risk is judged on
    // the raw share.
    EXPECT_DOUBLE_EQ(office::progressBarValue(time), c.bar);
  }
  EXPECT_DOUBLE_EQ(office::timeProgress(0, 100, 130), 1.3) << "the share itself is not capped";
}

TEST(MemberCounts, UnderwayIsUnfinishedMinusOverdueNeverBelowZero) {
  EXPECT_EQ(office::underwayCount(5, 2), 3);
  EXPECT_EQ(office::underwayCount(2, 2), 0);
  EXPECT_EQ(office::underwayCount(1, 3), 0);
  EXPECT_EQ(office::underwayCount(0, 0), 0);
}

TEST(ProjectMembers, RepeatsGoAndTheOrderStays) {
  const std::vector<office::ProjectMember> chosen = {
      {"wangwu", "王五"}, {"lisi", "李四"}, {"wangwu", "王五"}, {"zhaoliu", "赵六"}, {"lisi", "李四"}};
  const auto kept = office::withoutRepeats(chosen);
  ASSERT_EQ(kept.size(), 3u);
  // The first place of each member counts, and the joined text holds account names, not display
  // names.
  EXPECT_EQ(office::memberNames(kept), "wangwu,lisi,zhaoliu");
  EXPECT_EQ(office::memberNames({{"lisi", "李四"}}), "lisi");
  EXPECT_EQ(office::memberNames({}), "");
}

TEST(ProjectRecord, CarriesTheFormAsTheServerReadsIt) {
  office::ProjectDraft d;
  d.name = "机房改造";
  d.type = 3;
  d.priority = 2;
  d.members = {{"lisi", "李四"}, {"wangwu", "王五"}};
  d.endDayMillis = 1409846400000;  // 2014-09-05 00:00 in Shanghai
  const nlohmann::json j = office::projectJson(d);
  EXPECT_EQ(j["TaskName"], "机房改造");
  EXPECT_EQ(j["type"], 3);
  EXPECT_EQ(j["personliable"], "lisi,wangwu");
  EXPECT_EQ(j["endtime"], "2014-9-5");
  EXPECT_EQ(j["tasklevel"], 2);
  EXPECT_EQ(j["Flag"], 0);
  EXPECT_EQ(j["ShowFlag"], 0);
  EXPECT_EQ(j["Bz"], "");
  EXPECT_EQ(j["TaskList"], nlohmann::json::array());
  EXPECT_FALSE(j.contains("ID"));
  EXPECT_FALSE(j.contains("begintime")) << "no start day, none sent";
  // Set only now, so that the record above could show a missing start day leaving its key out.
  d.startDayMillis = 1409500800000;  // 2014-09-01 00:00 in Shanghai
  EXPECT_EQ(office::projectJson(d)["begintime"], "2014-9-1");
  d.id = "p2";
  EXPECT_EQ(office::projectJson(d)["ID"], "p2");

  EXPECT_EQ(office::draftRefusal(d), "");
  // Members are emptied before the name, so the last check has both missing and shows that the
  // name is reported first.
  d.members.clear();
  EXPECT_EQ(office::draftRefusal(d), "责任人不能为空！");
  d.name.clear();
  EXPECT_EQ(office::draftRefusal(d), "项目名称不能为空！");
}

}  // namespace
