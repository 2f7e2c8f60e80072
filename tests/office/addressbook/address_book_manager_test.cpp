// The address-book client against the test portal: form fields, tags,
// superseded and cancelled requests, answers that are not JSON.
#include <gtest/gtest.h>

#include "office/addressbook/address_book_fixture.h"
#include "shell/portal_config.h"

namespace abooktest {
namespace {

// Sends calls through the shared AddressBookManager to the loopback portal and checks what its
// delegate is told. The fixture's tests start requests, then pump the main loop with waitFor until
// the recorder holds enough results. The recorder turns both delegate callbacks into one list,
// keeping the operation tag and the outcome but not the error code. A finished result can still
// have no object, so the two are checked separately. The icon address test needs neither server
// nor recorder.
struct Recorder : AddressBookDelegate {
  struct Result {
    std::string type;
    bool finished = false;
    std::optional<nlohmann::json> object;
  };
  std::vector<Result> results;
  void addressBookDidFinishedWithObjectAndType(const std::optional<nlohmann::json>& object,
                                               const std::string& type) override {
    results.push_back({type, true, object});
  }
  void addressBookDidFailedWithErrorCodeAndType(int, const std::string& type) override {
    results.push_back({type, false, std::nullopt});
  }
};

class AddressBookManagerTest : public AddressBookFixture {
 protected:
  void SetUp() override {
    AddressBookFixture::SetUp();
    // The base SetUp has to come first, since it starts the server and points the hosts at it.
    AddressBookManager::sharedInstance().delegate = recorder;
  }
  AddressBookManager& manager() { return AddressBookManager::sharedInstance(); }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AddressBookManagerTest, SearchPostsExactlyItsThreeFieldsAndIsNeverCached) {
  for (int i = 0; i < 2; ++i) {
    manager().searchUsersWithKeyWordsPageNumPageSize("abc", 1, 20);
    // Waiting for result i + 1 before the next call keeps the two searches apart; overlapping ones
    // would supersede each other and leave a single result.
    ASSERT_TRUE(waitFor([&] { return recorder->results.size() == static_cast<size_t>(i + 1); }));
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);  // the second call reached the server too
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/tormi3v/ehr/getContacts.html");
  // Comparing whole multimaps also fails on an extra or repeated field.
  const std::multimap<std::string, std::string> expected = {{"keywords", "abc"}, {"pageNum", "1"}, {"pageSize", "20"}};
  EXPECT_EQ(r.params, expected);
  EXPECT_EQ(recorder->results[0].type, "SearchABookByKey");
  ASSERT_TRUE(recorder->results[0].object);
  EXPECT_EQ((*recorder->results[0].object)["count"], 0);
}

TEST_F(AddressBookManagerTest, ASecondCallOfAnOperationSupersedesTheFirstWhileOthersRunBeside) {
  // Held answers keep all four calls running at once, so the second search overlaps the first.
  server.hold();
  manager().searchUsersWithKeyWordsPageNumPageSize("李", 1, 20);
  manager().searchUsersWithKeyWordsPageNumPageSize("王", 1, 20);
  manager().getSubOrgsWithOrgCode("100000");
  manager().getContactInfoWithEmployeeId("10001");
  server.release();
  // Four calls should give three results. Waiting for no running requests as well lets a wrongly
  // reported fourth one arrive and show up in the counts below.
  ASSERT_TRUE(waitFor([&] { return recorder->results.size() >= 3 && manager().runningRequests() == 0; }));
  std::map<std::string, int> byType;
  for (const auto& r : recorder->results) {
    ++byType[r.type];
    EXPECT_TRUE(r.finished);
  }
  EXPECT_EQ(byType, (std::map<std::string, int>{{"SearchABookByKey", 1}, {"SearchOrgInfo", 1}, {"SearchEDetailInfo", 1}}));
  for (const auto& r : recorder->results) {
    if (r.type == "SearchABookByKey") {
      // The match for 王 shows that the surviving answer belongs to the second search.
      EXPECT_EQ((*r.object)["contacts"][0]["employeeName"], "王芳");
    } else if (r.type == "SearchEDetailInfo") {
      EXPECT_EQ((*r.object)["mobile"], "13800138000");
    }
  }
}

TEST_F(AddressBookManagerTest, AnswersThatAreNotJsonAndFailuresReachTheDelegateWithTheirTag) {
  server.setBehavior("getSubOrgs.html", portalserver::Behavior::make(portalserver::Behavior::Kind::NotJson));
  server.setBehavior("getContactInfo.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  manager().getSubOrgsWithOrgCode("100000");
  manager().getContactInfoWithEmployeeId("10001");
  ASSERT_TRUE(waitFor([&] { return recorder->results.size() == 2; }));
  for (const auto& r : recorder->results) {
    // The two answers may come in either order, so the tag picks the expectation: a non-JSON body
    // finishes without an object, a dropped connection fails.
    if (r.type == "SearchOrgInfo") {
      EXPECT_TRUE(r.finished);
      EXPECT_FALSE(r.object);
    } else {
      EXPECT_EQ(r.type, "SearchEDetailInfo");
      EXPECT_FALSE(r.finished);
    }
  }
}

TEST_F(AddressBookManagerTest, ResetCancelsEveryRunningRequestSilently) {
  server.hold();
  manager().getSubOrgsWithOrgCode("100000");
  manager().searchUsersWithKeyWordsPageNumPageSize("李", 1, 20);
  // At least one request has reached the server before the reset, so the cancelling is tried on a
  // call under way.
  ASSERT_TRUE(server.waitForArrivals(1));
  manager().resetRequestNetWork();
  EXPECT_EQ(manager().runningRequests(), 0u);
  server.release();
  // A later request's answer shows the earlier ones had their chance to report.
  manager().getContactInfoWithEmployeeId("10002");
  ASSERT_TRUE(waitFor([&] { return !recorder->results.empty(); }));
  ASSERT_EQ(recorder->results.size(), 1u);
  // This tag differs from both cancelled operations, so the single result cannot be one of theirs.
  EXPECT_EQ(recorder->results[0].type, "SearchEDetailInfo");
}

TEST(AddressBookIcon, HeadPictureAddressIsBuiltFromThePortalBase) {
  // The expected text uses the base in force at the moment, so the test holds for any configured
  // host.
  EXPECT_EQ(AddressBookManager::getContactIconWithEmployeeId("10001"),
            REZAConfigManager::baseUrl() + "/3v/tormi_head/10001.jpg");
}

}  // namespace
}  // namespace abooktest
