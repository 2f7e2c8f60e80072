// The office counts keeper: counts and the icon badge, read marks of the
// cached office rows (and their copies on the other page), the receive
// switches, and the reset at the local logout.
#include <map>
#include <string>

#include "NetWorks/cache/portal_store.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/providers/service_providers.h"
#include "shell_test_support.h"

namespace {

class CountingIm : public shell::ImEntry {
 public:
  int getUnReadMsgCount() override { return unread; }
  int unread = 0;
};

class OfficeCounts : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    im_ = std::make_shared<CountingIm>();
    shell::ImEntry::install(im_);
    // The office rows as their providers store them (a reduced schema here
    // would stay in force for the later suites of the process).
    { OaApproveListDataProvider approvals; }
    { OaNoticeDataProvider notices; }
    { ReportListDataProvider reports; }
    { ServiceListDataProvider services; }
    for (const char* name : {"NN_NumberOfOA", "NN_NumberOfNotice", "NN_NumberOfReport",
                             "NN_ServiceReceiveMessageStatusChange"}) {
      platform::NotificationCenter::defaultCenter().addObserver(
          this, name, [this, name](const platform::Notification&) { ++posted_[name]; });
    }
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ShellFixture::TearDown();
  }
  static networks::ObjectPtr row(const std::string& entity, nlohmann::json values) {
    auto& store = networks::PortalStore::shared();
    auto object = store.createObject(entity, std::move(values));
    store.save();
    return object;
  }
  static bool isRead(const networks::ObjectPtr& object) {
    for (const auto& o : networks::PortalStore::shared().findAll(object->entity)) {
      if (o->objectID == object->objectID) return o->valueForKey("isread") == 1;
    }
    return false;
  }
  static long badge() { return platform::ui::Application::shared().applicationIconBadgeNumber; }
  static OfficeDataManager& keeper() { return OfficeDataManager::sharedInstance(); }

  std::shared_ptr<CountingIm> im_;
  std::map<std::string, int> posted_;
};

TEST_F(OfficeCounts, IconBadgeIsImUnreadPlusApprovalsAndCountsSurviveARestart) {
  im_->unread = 5;
  keeper().setOaNumber(3);
  EXPECT_EQ(badge(), 8);
  EXPECT_EQ(posted_["NN_NumberOfOA"], 1);
  keeper().setNoticeNumber(7);
  keeper().setReportNumber(2);
  EXPECT_EQ(badge(), 8);  // notices and reports never reach the badge
  EXPECT_EQ(posted_["NN_NumberOfNotice"], 1);
  EXPECT_EQ(posted_["NN_NumberOfReport"], 1);
  im_->unread = 6;
  keeper().updateIconBadgeNumber();
  EXPECT_EQ(badge(), 9);

  OfficeDataManager::releaseInstance();
  EXPECT_EQ(keeper().oaNumber(), 3);
  EXPECT_EQ(keeper().noticeNumber(), 7);
  EXPECT_EQ(keeper().reportNumber(), 2);
  EXPECT_EQ(keeper().oaAppCode(), std::nullopt);  // codes come with the next answer

  // A count from the server below zero is kept as zero.
  keeper().setOaNumber(-4);
  EXPECT_EQ(keeper().oaNumber(), 0);
  EXPECT_EQ(badge(), 6);
  keeper().setOaAppCode(std::string("OA01"));
  keeper().setOaAppCode(std::nullopt);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("UKey_AppCodeOfOA"), "OA01");
}

TEST_F(OfficeCounts, ReadingAnApprovalMarksTheNewestCopyOnTheOtherPage) {
  auto home = row("OaApproveEntity", {{"taskid", "t1"}, {"isread", 0}, {"pageview", 2}, {"updatetime", 50}});
  auto olderDone = row("OaApproveEntity", {{"taskid", "t1"}, {"isread", 0}, {"pageview", 3}, {"updatetime", 10}});
  auto newerDone = row("OaApproveEntity", {{"taskid", "t1"}, {"isread", 0}, {"pageview", 3}, {"updatetime", 20}});
  auto otherTask = row("OaApproveEntity", {{"taskid", "t2"}, {"isread", 0}, {"pageview", 3}, {"updatetime", 30}});
  keeper().setOaNumber(4);
  keeper().readOAArrproveWithEntityPageview(home, 2);
  EXPECT_TRUE(isRead(home));
  EXPECT_TRUE(isRead(newerDone));
  EXPECT_FALSE(isRead(olderDone));
  EXPECT_FALSE(isRead(otherTask));
  EXPECT_EQ(keeper().oaNumber(), 4);

  // From the approvals done (page 3) the copy on the office home is marked.
  auto done = row("OaApproveEntity", {{"taskid", "t3"}, {"isread", 0}, {"pageview", 3}, {"updatetime", 60}});
  auto homeCopy = row("OaApproveEntity", {{"taskid", "t3"}, {"isread", 0}, {"pageview", 2}, {"updatetime", 60}});
  keeper().readOAArrproveWithEntityPageview(done, 3);
  EXPECT_TRUE(isRead(homeCopy));
  keeper().readOAArrproveWithEntityPageview(nullptr, 2);  // nothing
}

TEST_F(OfficeCounts, ReadingNoticesAndReportsCountsDownButNeverBelowZero) {
  auto notice = row("OaNoticeEntity", {{"onid", "n1"}, {"isread", 0}, {"pageview", 2}});
  auto copy = row("OaNoticeEntity", {{"onid", "n1"}, {"isread", 0}, {"pageview", 5}});
  keeper().setNoticeNumber(4);
  posted_.clear();
  keeper().readOANoticeWithEntityPageview(notice, 2);
  EXPECT_EQ(keeper().noticeNumber(), 3);
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("UKey_NumberOfNotice"), 3);
  EXPECT_EQ(posted_["NN_NumberOfNotice"], 1);
  EXPECT_TRUE(isRead(copy));
  keeper().readOANoticeWithEntityPageview(notice, 2);  // already read
  EXPECT_EQ(keeper().noticeNumber(), 3);

  keeper().setNoticeNumber(0);
  keeper().readOANoticeWithEntityPageview(row("OaNoticeEntity", {{"onid", "n2"}, {"isread", 0}, {"pageview", 5}}), 5);
  EXPECT_EQ(keeper().noticeNumber(), 0);

  auto report = row("ReportEntity", {{"reportid", "r1"}, {"isread", 0}});
  keeper().setReportNumber(1);
  keeper().readReportWithEntityPageview(report, 7);
  EXPECT_EQ(keeper().reportNumber(), 0);
  keeper().readReportWithEntityPageview(row("ReportEntity", {{"reportid", "r2"}, {"isread", 0}}), 7);
  EXPECT_EQ(keeper().reportNumber(), 0);
}

TEST_F(OfficeCounts, LocalLogoutClearsCountsBadgeAndCachedRowsButThePortalHomeServices) {
  REZAAccountManager::sharedInstance();  // installs the shell's context into the network client
  im_->unread = 2;
  keeper().setOaNumber(3);
  keeper().setNoticeNumber(4);
  keeper().setReportNumber(5);
  row("OaApproveEntity", {{"taskid", "t1"}, {"isread", 0}, {"pageview", 2}});
  row("OaNoticeEntity", {{"onid", "n1"}, {"isread", 0}, {"pageview", 2}});
  row("ReportEntity", {{"reportid", "r1"}, {"isread", 0}});
  row("ServiceListEntity", {{"appcode", "a"}, {"containercode", "APPHOME"}});
  row("ServiceListEntity", {{"appcode", "b"}, {"containercode", "OFFICE"}});
  EXPECT_EQ(badge(), 5);

  ServerQZInfo::sharedInstance().userLocalLogout();
  EXPECT_EQ(badge(), 2);
  EXPECT_EQ(keeper().oaNumber(), 0);
  EXPECT_EQ(keeper().noticeNumber(), 0);
  for (const char* key : {"UKey_NumberOfOA", "UKey_NumberOfNotice", "UKey_NumberOfReport"}) {
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(key), 0) << key;
  }
  auto& store = networks::PortalStore::shared();
  EXPECT_EQ(store.count("OaApproveEntity"), 0u);
  EXPECT_EQ(store.count("OaNoticeEntity"), 0u);
  EXPECT_EQ(store.count("ReportEntity"), 0u);
  auto services = store.findAll("ServiceListEntity");
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0]->valueForKey("containercode"), "APPHOME");
  OfficeDataManager::releaseInstance();
  EXPECT_EQ(keeper().reportNumber(), 0);
}

TEST_F(OfficeCounts, ReceiveSwitchesArePerLoginNameAndService) {
  account().loginName = "zhang";
  EXPECT_TRUE(keeper().isReceiveMessage("svc1"));
  EXPECT_EQ(keeper().getReceiveMessageKey("svc1"), "zhang-svc1-isclose");
  keeper().setRerviceResIdIsReceiveMessage("svc1", false);
  EXPECT_FALSE(keeper().isReceiveMessage("svc1"));
  EXPECT_EQ(posted_["NN_ServiceReceiveMessageStatusChange"], 1);
  account().loginName = "li";
  EXPECT_TRUE(keeper().isReceiveMessage("svc1"));
  account().loginName = "zhang";
  keeper().setRerviceResIdIsReceiveMessage("svc1", true);
  EXPECT_TRUE(keeper().isReceiveMessage("svc1"));
}

}  // namespace
